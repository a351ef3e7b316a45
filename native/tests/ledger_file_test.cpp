/*
 * Tests the layer that checks, reads and replaces a ledger CSV on disk, using real files, links,
 * pipes, permissions and threads. A write checks the text's framing first, then takes a lock file
 * beside the CSV, and goes ahead only if the stored bytes still have the expected fingerprint;
 * with std::nullopt in its place it creates a file and never replaces one. Reads return the exact
 * bytes or refuse. Most tests end by listing the folder, since a lock or temporary file left
 * behind would be a failure too.
 */
#include <poll.h>
#include <sys/fanotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <barrier>
#include <thread>
#include <vector>

#include "ledger/ledger_file.h"
#include "ledger/ledger_messages.h"
#include "ledger_test_support.h"

namespace qm::ledger {
namespace {

using namespace qm::testing;

// On success the value is the file name, on failure the error sentence. Two sentences are in play:
// one for a path that is not an absolute path to a usable .csv name, the other for a path with no
// file name at all or with bytes that cannot be used.
TEST(CheckCsvPath, AcceptsAndRefusesPaths) {
  struct Case {
    std::string path;
    std::string name_or_error;
    bool ok;
  };
  // The lock name puts a dot before the name and ".quillmoor.lock" after it, 1 + 15 bytes. With
  // 235 letters that is 235 + 4 + 16 = 255, which just fits; 236 letters give 256. The 251-letter
  // name is a valid file name of 255 bytes and is refused all the same. The path with a zero byte
  // needs its explicit length of 15, or the string would end at that byte.
  const std::vector<Case> cases = {
      {"/data/Home.CSV", "Home.CSV", true},
      {"/data/home.csv", "home.csv", true},
      {"/.csv", ".csv", true},
      {"/data/Budget \xC3\xA9t\xC3\xA9.csv", "Budget \xC3\xA9t\xC3\xA9.csv", true},
      {"Home.csv", msg::kNotCsvPath, false},
      {"data/Home.csv", msg::kNotCsvPath, false},
      {"/data/Home.csv.txt", msg::kNotCsvPath, false},
      {"/data/Home.cs", msg::kNotCsvPath, false},
      {"/data/csv", msg::kNotCsvPath, false},
      {"/data/Home.\xEF\xBD\x83\xEF\xBD\x93\xEF\xBD\x96", msg::kNotCsvPath, false},  // full-width letters
      {"/data/", msg::kAccess, false},
      {"/", msg::kAccess, false},
      {"/data/..", msg::kAccess, false},
      {"/data/.", msg::kAccess, false},
      {"", msg::kAccess, false},
      {"/data/Home\xFF.csv", msg::kAccess, false},
      {std::string("/data/Ho\0me.csv", 15), msg::kAccess, false},
      // The lock file's name is the CSV's name and 16 bytes more; it must fit
      // in 255 bytes, or the file could be linked but never written.
      {"/data/" + std::string(235, 'a') + ".csv", std::string(235, 'a') + ".csv", true},
      {"/data/" + std::string(236, 'a') + ".csv", msg::kNotCsvPath, false},
      {"/data/" + std::string(251, 'a') + ".csv", msg::kNotCsvPath, false},
  };
  for (const auto& c : cases) {
    auto r = check_csv_path(c.path);
    ASSERT_EQ(r.ok(), c.ok) << c.path;
    EXPECT_EQ(c.ok ? r.value() : r.error(), c.name_or_error) << c.path;
  }
}

TEST(Fingerprint, LowerCaseHexOfTheExactBytes) {
  EXPECT_EQ(ledger_fingerprint(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(ledger_fingerprint("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // A byte order mark changes the fingerprint. The literal is split because a, b and c are hex
  // digits and would otherwise be read as part of the last escape.
  EXPECT_NE(ledger_fingerprint("\xEF\xBB\xBF" "abc"), ledger_fingerprint("abc"));
}

class LedgerFolder : public ::testing::Test {
 protected:
  TempDir dir;
  std::string csv = dir / "Home.csv";
};

TEST_F(LedgerFolder, ReadsTheFileExactlyAsStored) {
  // The explicit length carries the text past the zero byte in the middle. The literal has 20
  // bytes, so 21 takes in its terminator as well and the text also ends in a zero byte.
  const std::string text = std::string("\xEF\xBB\xBFrecord,id\r\nx,\0y\r\n", 21);
  write_file(csv, text);
  auto r = read_ledger_csv(csv);
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(r.value(), text);
  EXPECT_EQ(ledger_fingerprint(r.value()), ledger_fingerprint(read_file(csv)));
}

TEST_F(LedgerFolder, ReadSizeLimit) {
  // The limit is inclusive: a file of exactly this size is read in full, one byte more is refused.
  write_file(csv, std::string(kLedgerSizeLimit, 'a'));
  auto at_limit = read_ledger_csv(csv);
  ASSERT_TRUE(at_limit.ok());
  EXPECT_EQ(at_limit.value().size(), kLedgerSizeLimit);
  write_file(csv, std::string(kLedgerSizeLimit + 1, 'a'));
  EXPECT_EQ(read_ledger_csv(csv).error(), msg::kNotRegular);
}

TEST_F(LedgerFolder, ReadRefusesWhatIsNotARegularTextFile) {
  write_file(dir / "real.csv", ledger_text());
  fs::create_symlink(dir / "real.csv", dir / "link.csv");
  fs::create_directory(dir / "folder.csv");
  // Opening a pipe for reading normally blocks until a writer appears, so the reader has to avoid
  // a plain blocking open.
  ASSERT_EQ(::mkfifo((dir / "pipe.csv").c_str(), 0644), 0);
  // 0xC3 starts a two-byte UTF-8 character and "(" cannot continue it, so the file is regular but
  // not valid text.
  write_file(dir / "bad.csv", "record,\xC3(\r\n");

  EXPECT_EQ(read_ledger_csv(dir / "link.csv").error(), msg::kNotRegular);
  EXPECT_EQ(read_ledger_csv(dir / "folder.csv").error(), msg::kNotRegular);
  EXPECT_EQ(read_ledger_csv(dir / "pipe.csv").error(), msg::kNotRegular);  // and does not hang
  EXPECT_EQ(read_ledger_csv(dir / "bad.csv").error(), msg::kAccess);
  EXPECT_EQ(read_ledger_csv(dir / "missing.csv").error(), msg::kAccess);
  EXPECT_EQ(read_ledger_csv(dir / "nofolder/x.csv").error(), msg::kAccess);
}

// A file that passes the size check and then grows past the limit before it
// is read. The growth is made deterministic by a permission watch on the
// file: its open waits until the watcher has appended to it and allowed it.
TEST_F(LedgerFolder, AFileThatGrowsWhileBeingReadExceedsTheLimit) {
  struct Case {
    std::string growth_unit;  // appended until the file is past the read limit
    std::string label;
  };
  // The second case cuts a character in half at the read limit. The reader has to report the size,
  // not mistake the cut for invalid UTF-8, which would give the access error.
  const std::vector<Case> cases = {
      {"a", "plain bytes"},
      {"\xE2\x82\xAC", "a character cut by the read limit"},
  };
  for (const auto& c : cases) {
    const std::string start = ledger_text();
    write_file(csv, start);
    // Permission events need a content class group. O_RDWR makes the descriptor delivered with
    // each event writable, and the watcher appends through it.
    int group = ::fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC, O_RDWR | O_LARGEFILE);
    if (group >= 0 && ::fanotify_mark(group, FAN_MARK_ADD, FAN_OPEN_PERM, AT_FDCWD, csv.c_str()) != 0) {
      ::close(group);
      group = -1;
    }
    if (group < 0) GTEST_SKIP() << "no permission watch here (it needs CAP_SYS_ADMIN); growth not tested";

    // Stops at the first total above the read limit, so the overshoot is between one byte and one
    // whole unit.
    std::string growth;
    while (start.size() + growth.size() <= kLedgerReadLimit) growth += c.growth_unit;
    if (c.growth_unit.size() > 1) {
      // With three-byte units an overshoot of 3 would put the limit exactly between two characters
      // and test nothing new. Only 1 or 2 bytes over means that a character is cut.
      ASSERT_NE((start.size() + growth.size() - kLedgerReadLimit) % c.growth_unit.size(), 0u);
    }
    std::thread watcher([&] {
      pollfd p{group, POLLIN, 0};
      // Gives up after ten seconds, so that a reader that never opens the file cannot hang the
      // join below.
      if (::poll(&p, 1, 10'000) != 1) return;
      alignas(fanotify_event_metadata) char buf[4096];
      ssize_t n = ::read(group, buf, sizeof buf);
      for (auto* e = reinterpret_cast<fanotify_event_metadata*>(buf); FAN_EVENT_OK(e, n); e = FAN_EVENT_NEXT(e, n)) {
        if (e->fd < 0) continue;
        // Written at the old end of the file, through the event's own descriptor. Opening the path
        // again would raise another permission event that nobody is there to answer.
        if (::pwrite(e->fd, growth.data(), growth.size(), static_cast<off_t>(start.size())) < 0) ADD_FAILURE();
        // The reader's open stays blocked until this answer is written. Answering before the
        // append would let the read run against the small file.
        fanotify_response allow{e->fd, FAN_ALLOW};
        if (::write(group, &allow, sizeof allow) != static_cast<ssize_t>(sizeof allow)) ADD_FAILURE();
        ::close(e->fd);
      }
    });
    auto r = read_ledger_csv(csv);
    watcher.join();
    ::close(group);
    EXPECT_EQ(r.ok() ? std::string("ok") : r.error(), msg::kTooLarge) << c.label;
    // Proves that the growth took place, so the error above cannot come from some other cause.
    EXPECT_EQ(fs::file_size(csv), start.size() + growth.size()) << c.label;
  }
}

// Only the last part of the path must not be a link; links among the folders above it are
// followed.
TEST_F(LedgerFolder, ReadFollowsALinkedFolderAboveTheFile) {
  fs::create_directory(dir / "real");
  write_file(dir / "real/Home.csv", "abc");
  fs::create_directory_symlink(dir / "real", dir / "via");
  auto r = read_ledger_csv(dir / "via/Home.csv");
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(r.value(), "abc");
}

TEST_F(LedgerFolder, RefusedTextsTouchNothing) {
  const std::string eol_lf = "record,id,date,type,amount,\nend,quillmoor.v1,\n";
  // Each text breaks one rule: empty, one byte short of the header, over the size limit, a byte
  // order mark in front, columns swapped, LF in place of CRLF, and another version in the end
  // mark.
  const std::vector<std::string> refused = {
      "",
      "record,id,date,type,amount",  // 26 bytes
      ledger_text_of_size(kLedgerSizeLimit + 1),
      "\xEF\xBB\xBF" + ledger_text(),
      "id,record,date,type,amount,\r\nend,quillmoor.v1,\r\n",
      eol_lf,
      "record,id,date,type,amount,\r\nend,quillmoor.v2,\r\n",
  };
  write_file(csv, ledger_text());
  // The fingerprint matches the stored file, so the text is the only thing left to refuse.
  const std::string fp = ledger_fingerprint(ledger_text());
  for (const auto& text : refused) {
    EXPECT_EQ(write_ledger_csv(csv, text, fp).error(), msg::kNotFullLedger) << text.substr(0, 40);
    EXPECT_EQ(write_ledger_csv(dir / "New.csv", text, std::nullopt).error(), msg::kNotFullLedger);
  }
  // The framing is checked before the path's folder is even opened.
  EXPECT_EQ(write_ledger_csv(dir / "nofolder/x.csv", "", fp).error(), msg::kNotFullLedger);
  EXPECT_EQ(entries(dir.path()), (std::set<std::string>{"Home.csv"}));
  EXPECT_EQ(read_file(csv), ledger_text());
}

TEST_F(LedgerFolder, AcceptsTheLargestTextAndAnEndMarkInTheMiddle) {
  write_file(csv, ledger_text());
  const std::string big = ledger_text_of_size(kLedgerSizeLimit);
  auto r = write_ledger_csv(csv, big, ledger_fingerprint(ledger_text()));
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(read_file(csv), big);

  // The end mark has to be present but need not come last, and the rows after it may end in a bare
  // LF.
  const std::string middle = "record,id,date,type,amount,\r\nend,quillmoor.v1,\r\nmore,rows\n";
  // The file now holds the big text, so its fingerprint is the one expected here.
  r = write_ledger_csv(csv, middle, ledger_fingerprint(big));
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(read_file(csv), middle);
}

TEST_F(LedgerFolder, ReplacesTheFileAndKeepsItsMode) {
  write_file(csv, ledger_text("old"));
  ::chmod(csv.c_str(), 0640);
  const std::string next = ledger_text("new");
  auto r = write_ledger_csv(csv, next, ledger_fingerprint(ledger_text("old")));
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(read_file(csv), next);
  struct stat st {};
  ::stat(csv.c_str(), &st);
  // The mask drops the file type bits and keeps the permission bits.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(entries(dir.path()), (std::set<std::string>{"Home.csv"}));

  // The same text again is rewritten and the bytes stay equal.
  ASSERT_TRUE(write_ledger_csv(csv, next, ledger_fingerprint(next)).ok());
  EXPECT_EQ(read_file(csv), next);
}

// Fingerprints are compared as exact strings. The upper-case form names the same hash and still
// counts as a change, and an empty string is a wrong fingerprint, not a request to create.
TEST_F(LedgerFolder, RefusesAChangedFileWhateverTheCaseOfTheFingerprint) {
  const std::string text = ledger_text("old");
  write_file(csv, text);
  std::string upper = ledger_fingerprint(text);
  // The cast matters because toupper is undefined for negative values, which a plain char can
  // hold.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const std::string& expected : {std::string(), upper, ledger_fingerprint("something else")}) {
    EXPECT_EQ(write_ledger_csv(csv, ledger_text("new"), expected).error(), msg::kChanged) << expected;
  }
  EXPECT_EQ(read_file(csv), text);
  EXPECT_EQ(entries(dir.path()), (std::set<std::string>{"Home.csv"}));
}

// The existence of the lock file is what refuses the write, even with the right fingerprint. A
// writer must remove only a lock it made itself, so this one stays as it was.
TEST_F(LedgerFolder, AForeignLockFileRefusesEveryWriteAndStays) {
  write_file(csv, ledger_text());
  write_file(dir / ".Home.csv.quillmoor.lock", "someone else");
  EXPECT_EQ(write_ledger_csv(csv, ledger_text("new"), ledger_fingerprint(ledger_text())).error(), msg::kLocked);
  EXPECT_EQ(read_file(dir / ".Home.csv.quillmoor.lock"), "someone else");
  EXPECT_EQ(read_file(csv), ledger_text());
  EXPECT_EQ(entries(dir.path()), (std::set<std::string>{"Home.csv", ".Home.csv.quillmoor.lock"}));
}

// The lock name is built from the name as given, without folding its case. The lock file here is
// empty and blocks the write just the same, so its content plays no part.
TEST_F(LedgerFolder, LockNameKeepsTheCaseOfThePath) {
  EXPECT_EQ(lock_file_name("Home.CSV"), ".Home.CSV.quillmoor.lock");
  write_file(dir / "Home.CSV", ledger_text());
  write_file(dir / ".Home.CSV.quillmoor.lock", "");
  EXPECT_EQ(write_ledger_csv(dir / "Home.CSV", ledger_text(), ledger_fingerprint(ledger_text())).error(),
            msg::kLocked);
}

// This test does not drop privileges, and root can open a read-only file for writing. For it to
// pass as root, the refusal has to come from the mode bits and not from a failed open.
TEST_F(LedgerFolder, AReadOnlyCsvIsRefusedWithTheAccessSentence) {
  write_file(csv, ledger_text());
  ::chmod(csv.c_str(), 0444);
  EXPECT_EQ(write_ledger_csv(csv, ledger_text("new"), ledger_fingerprint(ledger_text())).error(), msg::kAccess);
  EXPECT_EQ(read_file(csv), ledger_text());
  EXPECT_EQ(entries(dir.path()), (std::set<std::string>{"Home.csv"}));
}

TEST_F(LedgerFolder, UnprivilegedUserCannotLockAFolderWithoutWriteAccess) {
  write_file(csv, ledger_text());
  ::chmod(dir.path().c_str(), 0555);
  if (::geteuid() == 0) std::cout << "[ note ] running as root: this step runs as the user nobody\n";
  // Root ignores folder permissions, so the write has to run as another user. The lock file cannot
  // be created in a 0555 folder, which is reported as locked and not as an access error.
  std::string got = as_unprivileged([&] {
    auto r = write_ledger_csv(csv, ledger_text("new"), ledger_fingerprint(ledger_text()));
    return r.ok() ? std::string("ok") : r.error();
  });
  EXPECT_EQ(got, msg::kLocked);
  EXPECT_EQ(read_file(csv), ledger_text());
}

// The folder is open to everyone, so the lock can be taken and a rename over the CSV would work.
// The writer therefore has to check that it may write the file itself, and drop its lock when it
// may not.
TEST_F(LedgerFolder, UnprivilegedUserCannotReplaceAFileItMayNotWrite) {
  write_file(csv, ledger_text());
  ::chmod(csv.c_str(), 0644);
  ::chmod(dir.path().c_str(), 0777);
  if (::geteuid() == 0) {
    std::cout << "[ note ] running as root: this step runs as the user nobody\n";
  } else {
    ::chmod(csv.c_str(), 0444);
  }
  std::string got = as_unprivileged([&] {
    auto r = write_ledger_csv(csv, ledger_text("new"), ledger_fingerprint(ledger_text()));
    return r.ok() ? std::string("ok") : r.error();
  });
  EXPECT_EQ(got, msg::kAccess);
  EXPECT_EQ(read_file(csv), ledger_text());
  EXPECT_EQ(entries(dir.path()), (std::set<std::string>{"Home.csv"}));
}

TEST_F(LedgerFolder, AVanishedOrSwappedFileIsNeverReplaced) {
  const std::string fp = ledger_fingerprint(ledger_text());
  // A fingerprint means that a file is expected there. With none present the write fails and
  // creates nothing, not even a lasting lock file.
  EXPECT_EQ(write_ledger_csv(csv, ledger_text("new"), fp).error(), msg::kAccess);
  EXPECT_EQ(entries(dir.path()), std::set<std::string>{});

  write_file(dir / "other.csv", ledger_text());
  // The target holds exactly the expected text. Following the link would find a matching
  // fingerprint, so the refusal has to come from the link itself.
  fs::create_symlink(dir / "other.csv", csv);
  EXPECT_EQ(write_ledger_csv(csv, ledger_text("new"), fp).error(), msg::kNotRegular);
  EXPECT_TRUE(fs::is_symlink(csv));
  EXPECT_EQ(read_file(dir / "other.csv"), ledger_text());
  EXPECT_EQ(entries(dir.path()), (std::set<std::string>{"Home.csv", "other.csv"}));
}

// Without a fingerprint the write may only create. Anything that already has the name blocks it.
TEST_F(LedgerFolder, CreatesANewFileButNeverReplacesOne) {
  auto r = write_ledger_csv(csv, ledger_text(), std::nullopt);
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(read_file(csv), ledger_text());
  EXPECT_EQ(entries(dir.path()), (std::set<std::string>{"Home.csv"}));

  EXPECT_EQ(write_ledger_csv(csv, ledger_text("other"), std::nullopt).error(), msg::kNameTaken);
  EXPECT_EQ(read_file(csv), ledger_text());

  // A dangling link looks absent to a check that follows links, yet its name is taken. Creating
  // through it would make nowhere.csv appear.
  fs::create_symlink(dir / "nowhere.csv", dir / "dangling.csv");
  EXPECT_EQ(write_ledger_csv(dir / "dangling.csv", ledger_text(), std::nullopt).error(), msg::kNameTaken);
  EXPECT_TRUE(fs::is_symlink(dir / "dangling.csv"));
  EXPECT_FALSE(fs::exists(dir / "nowhere.csv"));
  EXPECT_EQ(entries(dir.path()), (std::set<std::string>{"Home.csv", "dangling.csv"}));
}

// 235 + 4 bytes of name and 16 more for the lock make 255, the longest file name common Linux file
// systems allow. This shows that the limit in the path check holds for a real write.
TEST_F(LedgerFolder, TheLongestNameAcceptedCanBeWritten) {
  const std::string longest = dir / (std::string(235, 'b') + ".csv");
  write_file(longest, ledger_text());
  auto r = write_ledger_csv(longest, ledger_text("new"), ledger_fingerprint(ledger_text()));
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(read_file(longest), ledger_text("new"));
}

// A read beside a writer's renames sees the whole old or the whole new text;
// a link renamed in is refused, never read through.
TEST_F(LedgerFolder, AReadBesideRenamesSeesAWholeText) {
  struct Case {
    const char* name;
    bool link;
  };
  for (const Case c : {Case{"regular files", false}, Case{"a link among them", true}}) {
    SCOPED_TRACE(c.name);
    // The two texts differ greatly in length, so a mix of old and new bytes would equal neither of
    // them.
    const std::string a = ledger_text("a"), b = ledger_text(std::string(5000, 'b'));
    write_file(csv, a);
    write_file(dir / "target.csv", a);
    std::atomic<bool> stop{false};
    std::thread writer([&] {
      for (int i = 0; !stop; ++i) {
        // Each version is completed under another name and then renamed over the CSV, which swaps
        // it in one step. Writing the CSV directly would expose half-written text to the reader.
        const fs::path next = dir / ".next";
        // Every second turn puts a link in place. Its target holds text a, so reading through it
        // would look like a good read; the reader may answer only with a refusal or with a regular
        // file's text.
        if (c.link && i % 2 == 1) {
          fs::create_symlink(dir / "target.csv", next);
        } else {
          write_file(next, i % 2 == 0 ? b : a);
        }
        fs::rename(next, csv);
      }
    });
    int reads = 0, refused = 0;
    for (; reads < 5000; ++reads) {
      auto r = read_ledger_csv(csv);
      if (r.ok()) {
        // The link's refusal is the only error allowed, and only in the case that uses links; a
        // missing file would also count as a failure, since a rename leaves no gap.
        ASSERT_TRUE(r.value() == a || r.value() == b);
      } else if (c.link && r.error() == msg::kNotRegular) {
        ++refused;
      } else {
        ADD_FAILURE() << r.error() << " after " << reads << " reads";
        break;
      }
    }
    stop = true;
    writer.join();
    // The last rename may have left a link here. Removing it takes away the link and not
    // target.csv.
    fs::remove(csv);
  }
}

TEST_F(LedgerFolder, TwoWritersAtOnceExactlyOneWins) {
  const std::string start = ledger_text();
  write_file(csv, start);
  const std::string fp = ledger_fingerprint(start);
  constexpr int kWriters = 8;
  // The results are sized in advance and every thread writes only its own element, so they need no
  // lock.
  std::vector<std::string> texts, results(kWriters);
  // Each text repeats a different letter, from a to h, and is large enough to keep a write busy
  // while the others arrive.
  for (int i = 0; i < kWriters; ++i) texts.push_back(ledger_text(std::string(2'000'000, 'a' + i)));
  // Releases all the threads together once the last one arrives, so that the writes really
  // overlap.
  std::barrier go(kWriters);
  std::vector<std::thread> threads;
  for (int i = 0; i < kWriters; ++i) {
    threads.emplace_back([&, i] {
      go.arrive_and_wait();
      auto r = write_ledger_csv(csv, texts[i], fp);
      results[i] = r.ok() ? "ok" : r.error();
    });
  }
  for (auto& t : threads) t.join();
  int winners = 0;
  for (int i = 0; i < kWriters; ++i) {
    if (results[i] == "ok") {
      ++winners;
      // Read after all the threads have ended, so a later writer that replaced the winner's text
      // would be noticed.
      EXPECT_EQ(read_file(csv), texts[i]);
    } else {
      // A loser either met the lock of another writer, or got the lock after the winner had
      // finished and found that the shared fingerprint no longer matched.
      EXPECT_TRUE(results[i] == msg::kLocked || results[i] == msg::kChanged) << results[i];
    }
  }
  EXPECT_EQ(winners, 1);
  EXPECT_EQ(entries(dir.path()), (std::set<std::string>{"Home.csv"}));
}

}  // namespace
}  // namespace qm::ledger
