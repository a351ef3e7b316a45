// The file kit: guarded reads, the UTF-8 check, atomic replace and guarded
// removal, each as a table of cases on a real temporary folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/file_kit.h"
#include "platform/utf8.h"
#include "temp_dir.h"

namespace qm::platform {
namespace {

namespace fs = std::filesystem;
using namespace qm::testing;

// Each fault reads as its own name, so a case states which one it expects.
const char* fault_name(FileFault f) {
  // There is no default case, so a compiler that checks switches over enums can point out an
  // enumerator added later. The tests pass this function as the sentence option, which makes
  // error() return these short names.
  switch (f) {
    case FileFault::Missing: return "missing";
    case FileFault::Access: return "access";
    case FileFault::Link: return "link";
    case FileFault::NotRegular: return "not regular";
    case FileFault::TooLarge: return "too large";
    case FileFault::Grew: return "grew";
    case FileFault::SizeChanged: return "size changed";
    case FileFault::Swapped: return "swapped";
    case FileFault::NotUtf8: return "not utf-8";
    case FileFault::UnsafeFolder: return "unsafe folder";
    case FileFault::WriteFailed: return "write failed";
    case FileFault::ReadOnly: return "read-only";
    case FileFault::Changed: return "changed";
    case FileFault::Exists: return "exists";
    case FileFault::RenameFailed: return "rename failed";
    case FileFault::RemoveFailed: return "remove failed";
  }
  return "?";
}

// Uses lstat, so a link reports its own mode and not that of its target. The mask 07777 keeps the
// set-id and sticky bits as well, so a stray one would fail a comparison.
mode_t mode_of(const fs::path& p) {
  struct stat st {};
  ::lstat(p.c_str(), &st);
  return st.st_mode & 07777;
}

TEST(Utf8, StrictValidation) {
  struct Case {
    std::string bytes;
    bool valid;
  };
  // The accepted rows cover sequences of one to four bytes, a leading byte order mark and the
  // highest code point, U+10FFFF (F4 8F BF BF). The next value up, F4 90 80 80, would be U+110000
  // and is refused.
  const std::vector<Case> cases = {
      {"", true},
      {std::string("a\0b", 3), true},
      {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x92\xB0", true},
      {"\xEF\xBB\xBFrecord", true},
      {"\xF4\x8F\xBF\xBF", true},
      {"\xC0\x80", false},          // overlong NUL
      {"\xC1\xBF", false},          // overlong
      {"\xE0\x80\x80", false},      // overlong
      {"\xF0\x80\x80\x80", false},  // overlong
      {"\xED\xA0\x80", false},      // encoded surrogate
      {"\xF4\x90\x80\x80", false},  // above U+10FFFF
      {"\xF5\x80\x80\x80", false},
      {"\x80", false},
      {"abc\xC3", false},  // cut at the end
      {"\xC3(", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_valid_utf8(c.bytes), c.valid) << ::testing::PrintToString(c.bytes);
  // The second argument tolerates a sequence cut off by the end of the input: E2 82 is the start
  // of a three-byte character. It does not excuse a wrong byte, so E2 followed by "(" still fails.
  EXPECT_TRUE(is_valid_utf8("abc\xE2\x82", true));
  EXPECT_FALSE(is_valid_utf8("abc\xE2(", true));
}

TEST(Utf8, TextForThePageAlsoRefusesNul) {
  // The page's text files once used a check of their own that differed from
  // the strict rule above only in refusing NUL; that rule is kept for them.
  EXPECT_TRUE(is_utf8_text("caf\xC3\xA9"));
  EXPECT_FALSE(is_utf8_text(std::string("a\0b", 3)));
  EXPECT_FALSE(is_utf8_text("caf\xE9"));
  EXPECT_FALSE(is_utf8_text("\xED\xA0\x80"));
}

class Folder : public ::testing::Test {
 protected:
  TempDir dir;
  fs::path at(const std::string& name) const { return dir.path() / name; }
};

// One folder holds every kind of entry a read can meet, and each case picks an entry and the
// options to read it with. The limit is 10 bytes in the table, so the 11 bytes of "big" are one
// too many.
TEST_F(Folder, ReadsOnlyRegularFilesWithinTheLimit) {
  write_file(at("plain"), "hello");
  write_file(at("big"), std::string(11, 'a'));
  write_file(at("latin1"), "caf\xE9");
  fs::create_symlink(at("plain"), at("link"));
  fs::create_symlink(at("nowhere"), at("dangling"));
  fs::create_directory(at("folder"));
  // Opening a pipe for reading normally waits for a writer, and none ever comes here. A read that
  // opened it the plain way would hang the whole test run.
  ASSERT_EQ(::mkfifo(at("pipe").c_str(), 0644), 0);
  struct Case {
    std::string name;
    bool follow_links;
    bool missing_is_absent;
    Encoding encoding;
    std::string expected;  // the bytes, "(absent)", or the fault's name
  };
  // Without follow_links a dangling link is reported as a link; with it, the lookup goes on to the
  // target and finds it missing. missing_is_absent turns that outcome into a success marked
  // absent, also when a folder on the way is missing or is really a file ("plain/x"). It does not
  // soften the other faults.
  const std::vector<Case> cases = {
      {"plain", false, false, Encoding::Utf8, "hello"},
      {"plain", true, false, Encoding::Utf8, "hello"},
      {"link", false, false, Encoding::Bytes, "link"},
      {"link", true, false, Encoding::Bytes, "hello"},
      {"dangling", false, false, Encoding::Bytes, "link"},
      {"dangling", true, false, Encoding::Bytes, "missing"},
      {"dangling", true, true, Encoding::Bytes, "(absent)"},
      {"folder", false, false, Encoding::Bytes, "not regular"},
      {"folder", true, false, Encoding::Bytes, "not regular"},
      {"pipe", false, false, Encoding::Bytes, "not regular"},  // and does not hang
      {"pipe", true, false, Encoding::Bytes, "not regular"},   // opened without blocking
      {"missing", false, false, Encoding::Bytes, "missing"},
      {"missing", false, true, Encoding::Bytes, "(absent)"},
      {"nofolder/x", false, true, Encoding::Bytes, "(absent)"},
      {"plain/x", false, true, Encoding::Bytes, "(absent)"},
      {"big", false, false, Encoding::Bytes, "too large"},
      {"big", true, false, Encoding::Bytes, "too large"},
      {"latin1", false, false, Encoding::Utf8, "not utf-8"},
      {"latin1", false, false, Encoding::Bytes, "caf\xE9"},
  };
  for (const auto& c : cases) {
    ReadOptions o;
    o.sentence = fault_name;
    o.limit = 10;
    o.follow_links = c.follow_links;
    o.missing_is_absent = c.missing_is_absent;
    o.encoding = c.encoding;
    auto r = read_file(at(c.name).string(), o);
    // Folds the three outcomes into one string: the fault's name, "(absent)" for a success without
    // a file, or the bytes read.
    const std::string got = !r ? r.error() : r.value().absent ? "(absent)" : r.value().bytes;
    EXPECT_EQ(got, c.expected) << c.name << (c.follow_links ? " following links" : "");
  }
  // Exactly at the limit is read; the read is relative to an open folder.
  ReadOptions o{.sentence = fault_name, .limit = 11};
  UniqueFd folder = open_folder(dir.path().string());
  ASSERT_TRUE(folder.valid());
  auto at_limit = read_file_at(folder.get(), "big", o);
  ASSERT_TRUE(at_limit.ok()) << at_limit.error();
  // The result also carries the file's status, whose size must agree with the bytes returned.
  EXPECT_EQ(at_limit.value().st.st_size, 11);
  EXPECT_EQ(at_limit.value().bytes, std::string(11, 'a'));
}

TEST_F(Folder, PlainFoldersRefuseALinkAnywhereAbove) {
  fs::create_directory(at("real"));
  fs::create_directory_symlink(at("real"), at("via"));
  write_file(at("file"), "x");
  struct Case {
    fs::path folder;
    bool ok;
  };
  // Folders that do not exist yet pass, as there is no link among them. A link is refused both as
  // the last part and further up, and so are a regular file used as a folder and a relative path.
  const std::vector<Case> cases = {
      {dir.path(), true},
      {at("real") / "missing" / "deeper", true},
      {at("via"), false},
      {at("via") / "sub", false},
      {at("file") / "sub", false},
      {"relative/folder", false},
  };
  for (const auto& c : cases) {
    auto r = check_plain_folders(c.folder, fault_name);
    EXPECT_EQ(r.ok() ? "ok" : r.error(), std::string(c.ok ? "ok" : "unsafe folder")) << c.folder;
  }
}

TEST_F(Folder, MakePrivateFolderFollowsOrRefusesALinkAtTheName) {
  fs::create_directory(at("plain"));
  ::chmod(at("plain").c_str(), 0755);
  fs::create_directory(at("real"));
  fs::create_directory_symlink(at("real"), at("linked"));
  fs::create_symlink(at("nowhere"), at("dangling"));
  write_file(at("file"), "x");
  struct Case {
    std::string name;
    bool follow, refuse;  // the result under each option
  };
  // The option matters only for "linked", a link to a real folder. A dangling link fails even
  // under Follow, and a regular file fails whether it is the name itself or lies above it.
  const std::vector<Case> cases = {
      {"plain", true, true}, {"linked", true, false}, {"dangling", false, false},
      {"file", false, false}, {"file/below", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(make_private_folder(at(c.name), FolderLink::Follow), c.follow) << c.name;
    EXPECT_EQ(make_private_folder(at(c.name), FolderLink::Refuse), c.refuse) << c.name;
  }
  // An existing folder keeps its mode; a new one is 0700 whatever the mask.
  struct stat st {};
  ::stat(at("plain").c_str(), &st);
  EXPECT_EQ(st.st_mode & 07777, 0755u);
  fs::create_directory(at("new"));
  // This mask would cut a plain mkdir with 0700 down to 0500, so finding 0700 afterwards shows
  // that the mode does not depend on it. The mask belongs to the whole process, so it is put back
  // before the result is checked.
  const mode_t mask = ::umask(0277);
  const bool made = make_private_folder(at("new/deeper"), FolderLink::Refuse);
  ::umask(mask);
  EXPECT_TRUE(made);
  ::stat(at("new/deeper").c_str(), &st);
  EXPECT_EQ(st.st_mode & 07777, 0700u);
}

TEST_F(Folder, WithRealParentResolvesOnlyTheFoldersAbove) {
  fs::create_directories(at("real/home/ann"));
  fs::create_directory_symlink(at("real/home"), at("home"));
  fs::create_directory_symlink(at("real/home/ann"), at("real/home/bo"));
  // The temporary folder's own path may run through a link, so the expected paths start from its
  // canonical form.
  const fs::path real = fs::canonical(dir.path()) / "real/home";
  struct Case {
    fs::path folder, settled;
  };
  // Links above the last part are resolved and a trailing slash is dropped. If the parent cannot
  // be resolved, as with "home/missing", the path comes back unchanged, with its "home" link still
  // in it. The root and relative paths are also returned as given.
  const std::vector<Case> cases = {
      {at("home") / "ann", real / "ann"},
      {at("home") / "ann/", real / "ann"},
      {at("home") / "bo", real / "bo"},  // the folder's own link is kept
      {at("home") / "missing/ann", at("home") / "missing/ann"},
      {"/", "/"},
      {"relative/ann", "relative/ann"},
  };
  for (const auto& c : cases) EXPECT_EQ(with_real_parent(c.folder), c.settled) << c.folder;
  // The two functions work as a pair: resolving the parent removes the "home" link, so "ann"
  // passes the strict check. "bo" is itself a link, survives the resolving and is still refused.
  EXPECT_TRUE(check_plain_folders(with_real_parent(at("home") / "ann"), fault_name));
  EXPECT_FALSE(check_plain_folders(with_real_parent(at("home") / "bo"), fault_name));
}

// One replace per case, each in a fresh folder holding "old" at "target".
TEST(Replace, WritesWholeFilesByOneRename) {
  enum class Target { Absent, File, ReadOnlyFile, Folder, DanglingLink };
  struct Case {
    std::string label;
    Target target;
    Overwrite overwrite;
    Keep keep;
    bool recheck;
    bool accept;           // what still_expected answers
    std::string expected;  // "ok" or the fault's name
  };
  // A read-only file can be replaced because a rename needs write permission on the folder, not on
  // the file. A folder as target is found out early when its mode is to be kept ("not regular"),
  // and otherwise by the rename itself. For Overwrite::Never a dangling link counts as a taken
  // name, although nothing exists behind it.
  const std::vector<Case> cases = {
      {"new file", Target::Absent, Overwrite::Replace, Keep::Nothing, false, true, "ok"},
      {"new file, never overwrite", Target::Absent, Overwrite::Never, Keep::Nothing, false, true, "ok"},
      {"replace", Target::File, Overwrite::Replace, Keep::Nothing, false, true, "ok"},
      {"replace keeping the mode", Target::File, Overwrite::Replace, Keep::Mode, false, true, "ok"},
      {"replace a read-only file", Target::ReadOnlyFile, Overwrite::Replace, Keep::Mode, false, true, "ok"},
      {"name taken", Target::File, Overwrite::Never, Keep::Nothing, false, true, "exists"},
      {"a dangling link takes the name", Target::DanglingLink, Overwrite::Never, Keep::Nothing, false, true, "exists"},
      {"a folder is not replaced", Target::Folder, Overwrite::Replace, Keep::Mode, false, true, "not regular"},
      {"a folder refuses the rename", Target::Folder, Overwrite::Replace, Keep::Nothing, false, true, "rename failed"},
      {"checked and still expected", Target::File, Overwrite::Replace, Keep::ModeAndOwner, true, true, "ok"},
      {"checked and changed", Target::File, Overwrite::Replace, Keep::ModeAndOwner, true, false, "changed"},
      {"checked and gone", Target::Absent, Overwrite::Replace, Keep::Nothing, true, true, "missing"},
      {"checked link", Target::DanglingLink, Overwrite::Replace, Keep::Nothing, true, true, "link"},
      {"read-only refused", Target::ReadOnlyFile, Overwrite::Replace, Keep::Mode, true, true, "read-only"},
  };
  // A fixed mask makes the mode of new files predictable whatever the environment of the test run.
  const mode_t mask = ::umask(022);
  for (const auto& c : cases) {
    TempDir dir;
    const fs::path target = dir.path() / "target";
    switch (c.target) {
      case Target::Absent: break;
      // 0600 differs from the 0640 that a new file gets, so the mode check below can tell a kept
      // mode from a fresh one.
      case Target::File: write_file(target, "old"); ::chmod(target.c_str(), 0600); break;
      case Target::ReadOnlyFile: write_file(target, "old"); ::chmod(target.c_str(), 0444); break;
      case Target::Folder: fs::create_directory(target); break;
      case Target::DanglingLink: fs::create_symlink(dir.path() / "nowhere", target); break;
    }
    const auto before = entries(dir.path());
    ReplaceOptions o;
    o.sentence = fault_name;
    o.new_mode = 0660;
    o.keep = c.keep;
    o.overwrite = c.overwrite;
    // The option is switched on by the label's text, so the label in the table and this string
    // must change together. Without it the case would no longer ask for the refusal.
    o.refuse_read_only = c.label == "read-only refused";
    std::string seen;
    if (c.recheck) {
      o.recheck = ReadOptions{.sentence = fault_name, .limit = 100};
      // Receives the re-read file and decides whether the replace may go on. It captures locals by
      // reference, which is fine because replace_file is called within the same loop pass.
      o.still_expected = [&](const FileRead& current) {
        seen = current.bytes;
        return c.accept;
      };
    }
    auto r = replace_file(target.string(), "new", o);
    EXPECT_EQ(r.ok() ? "ok" : r.error(), c.expected) << c.label;
    // Never a temporary file left behind, whatever the outcome.
    auto after = entries(dir.path());
    // "target" is added to both sets because a case may create it. Any other new or lost name
    // still makes them differ.
    after.insert("target");
    auto expected_names = before;
    expected_names.insert("target");
    EXPECT_EQ(after, expected_names) << c.label;
    if (c.recheck && c.target == Target::File) EXPECT_EQ(seen, "old") << c.label;
    if (r.ok()) {
      // The name is qualified because plain read_file would find the one in qm::platform first.
      EXPECT_EQ(qm::testing::read_file(target), "new") << c.label;
      // The old mode is expected only if the case asked to keep it and there was a file to take it
      // from. "replace" starts from 0600 and keeps nothing, so it ends with 0640 like a new file.
      const bool kept = c.keep != Keep::Nothing && c.target != Target::Absent;
      const mode_t old_mode = c.target == Target::ReadOnlyFile ? 0444 : 0600;
      EXPECT_EQ(mode_of(target), kept ? old_mode : 0640u) << c.label;  // 0660 less the mask 022
    } else if (c.target == Target::File || c.target == Target::ReadOnlyFile) {
      EXPECT_EQ(qm::testing::read_file(target), "old") << c.label;
    } else if (c.target == Target::DanglingLink) {
      EXPECT_TRUE(fs::is_symlink(target)) << c.label;
    } else if (c.target == Target::Folder) {
      EXPECT_TRUE(fs::is_directory(target)) << c.label;
    }
  }
  ::umask(mask);
}

TEST(Replace, AFileChangedAfterTheReReadIsNotReplaced) {
  TempDir dir;
  const fs::path target = dir.path() / "target";
  write_file(target, "old");
  ReplaceOptions o;
  o.sentence = fault_name;
  o.recheck = ReadOptions{.sentence = fault_name, .limit = 100};
  // Another program rewrites the file in place right after the re-read: the
  // same inode, another size, so only the identity check before the rename
  // can notice.
  o.still_expected = [&](const FileRead&) {
    // The text grows from 3 to 23 bytes, and returning true means that the callback itself raises
    // no objection.
    write_file(target, "changed by someone else");
    return true;
  };
  EXPECT_EQ(replace_file(target.string(), "new", o).error(), std::string("changed"));
  EXPECT_EQ(qm::testing::read_file(target), "changed by someone else");
  EXPECT_EQ(entries(dir.path()), std::set<std::string>{"target"});
}

TEST(Replace, AMissingFolderFailsBeforeAnythingIsWritten) {
  TempDir dir;
  ReplaceOptions o{.sentence = fault_name};
  // The missing folder is reported as a failed write and is not created on the way.
  EXPECT_EQ(replace_file((dir.path() / "nofolder" / "x").string(), "new", o).error(), std::string("write failed"));
  EXPECT_TRUE(entries(dir.path()).empty());
}

TEST_F(Folder, RemovesEntriesButNeverThroughALinkedFolder) {
  write_file(at("file"), "x");
  write_file(at("target"), "kept");
  fs::create_symlink(at("target"), at("link"));
  fs::create_directory(at("folder"));
  fs::create_directory(at("real"));
  write_file(at("real") / "inner", "x");
  fs::create_directory_symlink(at("real"), at("via"));
  struct Case {
    fs::path path;
    bool plain_folders;
    std::string expected;
  };
  // The order matters: the first case needs "file" to be there still, and the second removes it.
  // An entry that is already gone counts as removed. plain_folders looks at the folders above the
  // entry, so the link itself may go, while "via/inner" is refused because "via" is a link.
  const std::vector<Case> cases = {
      {at("file") / "below-a-file", false, "ok"},
      {at("file"), false, "ok"},
      {at("missing"), false, "ok"},
      {at("link"), true, "ok"},  // the link goes, its target stays
      {at("folder"), false, "remove failed"},
      {at("via") / "inner", true, "unsafe folder"},
  };
  for (const auto& c : cases) {
    auto r = remove_file(c.path, {.sentence = fault_name, .plain_folders = c.plain_folders});
    EXPECT_EQ(r.ok() ? "ok" : r.error(), c.expected) << c.path;
  }
  EXPECT_EQ(entries(dir.path()), (std::set<std::string>{"target", "folder", "real", "via"}));
  EXPECT_EQ(qm::testing::read_file(at("target")), "kept");
  // The file behind the linked folder must have survived the refused removal.
  EXPECT_TRUE(fs::exists(at("real") / "inner"));
}

}  // namespace
}  // namespace qm::platform
