/*
 * Exercises the saved link to a ledger CSV: a JSON string with one absolute path, kept as a file
 * named kLinkRecordName in the app's private folder. The LinkRecord fixture supplies a FakeContext
 * for that folder; its tests write, read and unlink through the context, then compare the bytes
 * and names left on disk. Records in other forms are placed there by hand, so that the reader is
 * tried on more than the writer's own output.
 */
#include "ledger/ledger_file.h"
#include "ledger/ledger_messages.h"
#include "ledger/link_record.h"
#include "ledger_test_support.h"

namespace qm::ledger {
namespace {

using namespace qm::testing;

// The fixture names app but does not create it, so tests can see which calls make the folder. ctx
// is built from app and app from dir, so the members must keep this order.
class LinkRecord : public ::testing::Test {
 protected:
  TempDir dir;
  fs::path app = dir.path() / "app";
  FakeContext ctx{app};
  std::string record() const { return (app / kLinkRecordName).string(); }
};

TEST(LinkRecordText, ExactBytes) {
  struct Case {
    std::string path;
    std::string stored;
  };
  const std::vector<Case> cases = {
      {"/data/Home.csv", "\"/data/Home.csv\""},
      {"/d/a\\b\"c.csv", "\"/d/a\\\\b\\\"c.csv\""},
      {"/d/\x01\b\t\n\f\r\x1f.csv", "\"/d/\\u0001\\b\\t\\n\\f\\r\\u001f.csv\""},
      {"/d/Caf\xC3\xA9 \xE2\x82\xAC.csv", "\"/d/Caf\xC3\xA9 \xE2\x82\xAC.csv\""},
  };
  for (const auto& c : cases) {
    auto r = link_record_text(c.path);
    ASSERT_TRUE(r.ok()) << c.path;
    EXPECT_EQ(r.value(), c.stored);
  }
  EXPECT_EQ(link_record_text("/d/\xFF.csv").error(), msg::kAccess);
  // The explicit length keeps the bytes after the NUL: 3 for "/d/", 1 for the NUL and 4 for ".csv"
  // make 8.
  EXPECT_EQ(link_record_text(std::string("/d/\0.csv", 8)).error(), msg::kAccess);
}

TEST_F(LinkRecord, WriteThenReadBackCreatingThePrivateFolder) {
  const std::string path = "/data/Caf\xC3\xA9/Home.CSV";
  ASSERT_TRUE(write_ledger_link(ctx, path).ok());
  EXPECT_EQ(read_file(record()), "\"" + path + "\"");
  EXPECT_EQ(entries(app), (std::set<std::string>{kLinkRecordName}));
  struct stat st {};
  ::stat(app.c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  auto back = read_ledger_link(ctx);
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_EQ(back.value(), path);

  ASSERT_TRUE(write_ledger_link(ctx, "/other/Next.csv").ok());
  EXPECT_EQ(read_ledger_link(ctx).value(), "/other/Next.csv");
}

TEST_F(LinkRecord, ReadsTheWiderFormAndRefusesEverythingElse) {
  struct Case {
    std::string stored;
    std::string result;  // the path, or the sentence
  };
  // A relative path or a wrong extension gives kNotCsvPath; the other refusals give kAccess. The
  // last record is 9 bytes over the limit: 4 before the run of a's and 5 after it.
  const std::vector<Case> cases = {
      {"\"/d/Home.csv\"\r\n", "/d/Home.csv"},
      {" \t\"/d/Home.csv\" ", "/d/Home.csv"},
      {"\"\\/d\\/H\\u00e9.csv\"", "/d/H\xC3\xA9.csv"},
      {"/d/Home.csv", msg::kAccess},
      {"{\"path\":\"/d/Home.csv\"}", msg::kAccess},
      {"null", msg::kAccess},
      {"42", msg::kAccess},
      {"\"/d/a.csv\" \"/d/b.csv\"", msg::kAccess},
      {"\xEF\xBB\xBF\"/d/Home.csv\"", msg::kAccess},
      {"\"/d/Ho\\u0000me.csv\"", msg::kAccess},
      {"\"/d/\xFF.csv\"", msg::kAccess},
      {"\"/d/Home.csv", msg::kAccess},
      {"", msg::kAccess},
      {"\"Home.csv\"", msg::kNotCsvPath},
      {"\"/d/Home.txt\"", msg::kNotCsvPath},
      {"\"/d/\"", msg::kAccess},
      {"\"/d/" + std::string(kLinkRecordLimit, 'a') + ".csv\"", msg::kAccess},
  };
  fs::create_directories(app);
  for (const auto& c : cases) {
    write_file(record(), c.stored);
    auto r = read_ledger_link(ctx);
    EXPECT_EQ(r.ok() ? r.value() : r.error(), c.result) << c.stored.substr(0, 60);
  }
  // Exactly 16,384 bytes are still read.
  // (Deep folders: a file name itself is short enough for its lock file.)
  std::string deep = "/";
  while (deep.size() + 101 + 110 < kLinkRecordLimit) deep += std::string(100, 'a') + "/";
  // The 6 stands for two quotes and ".csv". With a limit of 16,384 the loop ends with deep at
  // 16,262 bytes, which leaves 116 b's and so a file name of 120 bytes.
  std::string longest = "\"" + deep + std::string(kLinkRecordLimit - deep.size() - 6, 'b') + ".csv\"";
  ASSERT_EQ(longest.size(), kLinkRecordLimit);
  write_file(record(), longest);
  EXPECT_TRUE(read_ledger_link(ctx).ok());
}

TEST_F(LinkRecord, ARecordNamingAMissingCsvStillReads) {
  ASSERT_TRUE(write_ledger_link(ctx, (dir / "gone.csv")).ok());
  EXPECT_EQ(read_ledger_link(ctx).value(), dir / "gone.csv");
  EXPECT_EQ(read_ledger_csv(dir / "gone.csv").error(), msg::kAccess);
}

TEST_F(LinkRecord, MissingRecordAndUnusableAppData) {
  EXPECT_EQ(read_ledger_link(ctx).error(), msg::kAccess);
  EXPECT_TRUE(fs::is_directory(app));  // resolving the record's place makes the folder

  FakeContext nowhere(std::nullopt);
  EXPECT_EQ(read_ledger_link(nowhere).error(), msg::kAccess);
  EXPECT_EQ(unlink_ledger(nowhere).error(), msg::kAccess);
  EXPECT_EQ(write_ledger_link(nowhere, "/d/Home.csv").error(), msg::kAccess);

  write_file(dir / "file", "");
  FakeContext blocked(dir.path() / "file" / "app");
  EXPECT_EQ(read_ledger_link(blocked).error(), msg::kAccess);
  EXPECT_EQ(write_ledger_link(blocked, "/d/Home.csv").error(), msg::kAccess);
}

TEST_F(LinkRecord, UnlinkRemovesOnlyTheRecord) {
  EXPECT_TRUE(unlink_ledger(ctx).ok());  // no record, and the folder did not exist
  EXPECT_TRUE(fs::is_directory(app));
  ASSERT_TRUE(write_ledger_link(ctx, "/d/Home.csv").ok());
  write_file((app / "other").string(), "x");
  EXPECT_TRUE(unlink_ledger(ctx).ok());
  EXPECT_EQ(entries(app), (std::set<std::string>{"other"}));
  EXPECT_EQ(read_ledger_link(ctx).error(), msg::kAccess);

  // A folder under the record's name is an error, unlike a missing record, which unlinks
  // successfully.
  fs::create_directory(record());
  EXPECT_EQ(unlink_ledger(ctx).error(), msg::kAccess);
}

TEST_F(LinkRecord, AFailedWriteLeavesTheEarlierRecord) {
  ASSERT_TRUE(write_ledger_link(ctx, "/d/Home.csv").ok());
  EXPECT_EQ(write_ledger_link(ctx, "/d/\xFF.csv").error(), msg::kAccess);
  EXPECT_EQ(read_ledger_link(ctx).value(), "/d/Home.csv");
  EXPECT_EQ(entries(app), (std::set<std::string>{kLinkRecordName}));

  ::chmod(app.c_str(), 0500);
  // Root ignores the folder's 0500 mode, so the write has to run without root's rights. The step
  // may run in a child process, so its outcome comes back as text and is checked out here.
  std::string got = as_unprivileged([&] {
    FakeContext other(app);
    auto r = write_ledger_link(other, "/d/Next.csv");
    return r.ok() ? std::string("ok") : r.error();
  });
  EXPECT_EQ(got, msg::kAccess);
  ::chmod(app.c_str(), 0700);
  EXPECT_EQ(read_ledger_link(ctx).value(), "/d/Home.csv");
  EXPECT_EQ(entries(app), (std::set<std::string>{kLinkRecordName}));
}

}  // namespace
}  // namespace qm::ledger
