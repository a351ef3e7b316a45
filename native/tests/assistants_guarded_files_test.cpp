// The connector's file rules: only regular files without a link on the way,
// the 8 MiB limit, and replacement only over what the caller last read.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "assistants/connector_messages.h"
#include "assistants/guarded_files.h"
#include "temp_dir.h"

namespace qm::assistants {
namespace {

using namespace qm::testing;

std::string read_outcome(const fs::path& p) {
  auto r = read_guarded_file(p);
  if (!r) return r.error();
  return r.value() ? "bytes:" + *r.value() : "absent";
}

std::string done(const Result<Done>& r) { return r ? "ok" : r.error(); }

bool no_temp_files(const fs::path& dir) {
  for (const auto& name : entries(dir)) {
    if (name.rfind(".tmp", 0) == 0) return false;
  }
  return true;
}

mode_t mode_of(const fs::path& p) {
  struct stat st {};
  ::lstat(p.c_str(), &st);
  return st.st_mode & 07777;
}

TEST(GuardedFiles, ReadRefusesWhatIsNotAPlainFile) {
  TempDir dir;
  const fs::path d = dir.path();
  write_file(dir / "plain.json", "{}");
  write_file(dir / "limit.json", std::string(kGuardedFileLimit, 'a'));
  write_file(dir / "over.json", std::string(kGuardedFileLimit + 1, 'a'));
  fs::create_symlink(d / "plain.json", d / "link.json");
  fs::create_directory(d / "folder.json");
  ASSERT_EQ(::mkfifo((d / "fifo.json").c_str(), 0600), 0);
  fs::create_directory(d / "real");
  write_file(dir / "real/inner.json", "{}");
  fs::create_directory_symlink(d / "real", d / "linked");

  struct Case {
    const char* name;
    std::string result;
  };
  const std::vector<Case> cases = {
      {"plain.json", "bytes:{}"},
      {"missing.json", "absent"},
      {"missing/below.json", "absent"},
      {"link.json", msg::kUnsafe},
      {"folder.json", msg::kUnsafe},
      {"fifo.json", msg::kUnsafe},  // refused without blocking
      {"over.json", msg::kUnsafe},
      {"linked/inner.json", msg::kUnsafe},
      {"linked/missing/x.json", msg::kUnsafe},
      {"plain.json/below", msg::kUnsafe},  // a file where a folder should be
  };
  for (const auto& c : cases) EXPECT_EQ(read_outcome(d / c.name), c.result) << c.name;
  EXPECT_EQ(read_outcome(d / "limit.json").size(), 6 + kGuardedFileLimit);
  EXPECT_EQ(read_outcome("relative.json"), msg::kUnsafe);
}

TEST(GuardedFiles, ReplaceOnlyOverWhatWasRead) {
  TempDir dir;
  const fs::path file = dir.path() / "a/b/settings.json";
  // A new file: its folders are made private and the file is 0600.
  EXPECT_EQ(done(replace_file_atomically(file, std::nullopt, "one")), "ok");
  EXPECT_EQ(read_file(file.string()), "one");
  EXPECT_EQ(mode_of(file), 0600u);
  EXPECT_EQ(mode_of(dir.path() / "a"), 0700u);
  EXPECT_EQ(mode_of(dir.path() / "a/b"), 0700u);

  // Expected none while a file exists, stale expected content, expected
  // content for a file that is gone: the changed sentence and no change.
  EXPECT_EQ(done(replace_file_atomically(file, std::nullopt, "two")), msg::kChanged);
  EXPECT_EQ(done(replace_file_atomically(file, std::string("stale"), "two")), msg::kChanged);
  EXPECT_EQ(read_file(file.string()), "one");
  EXPECT_EQ(done(replace_file_atomically(dir.path() / "a/gone.json", std::string("x"), "two")), msg::kChanged);
  EXPECT_FALSE(fs::exists(dir.path() / "a/gone.json"));

  // A replaced file keeps its mode.
  ::chmod(file.c_str(), 0640);
  EXPECT_EQ(done(replace_file_atomically(file, std::string("one"), "two")), "ok");
  EXPECT_EQ(read_file(file.string()), "two");
  EXPECT_EQ(mode_of(file), 0640u);
  // An empty file with expected empty content is replaced.
  write_file(dir / "empty.json", "");
  EXPECT_EQ(done(replace_file_atomically(dir.path() / "empty.json", std::string(), "x")), "ok");
  EXPECT_TRUE(no_temp_files(dir.path() / "a/b"));
  EXPECT_TRUE(no_temp_files(dir.path()));
}

TEST(GuardedFiles, LinksAreNeverReplacedOrFollowed) {
  TempDir dir;
  write_file(dir / "target.json", "{}");
  fs::create_symlink(dir.path() / "target.json", dir.path() / "settings.json");
  EXPECT_EQ(done(replace_file_atomically(dir.path() / "settings.json", std::string("{}"), "x")), msg::kUnsafe);
  EXPECT_EQ(done(write_file_if_changed(dir.path() / "settings.json", "x")), msg::kUnsafe);
  EXPECT_TRUE(fs::is_symlink(dir.path() / "settings.json"));
  EXPECT_EQ(read_file(dir / "target.json"), "{}");

  fs::create_directory(dir.path() / "real");
  fs::create_directory_symlink(dir.path() / "real", dir.path() / "via");
  EXPECT_EQ(done(replace_file_atomically(dir.path() / "via/new.json", std::nullopt, "x")), msg::kUnsafe);
  EXPECT_EQ(done(remove_guarded_file(dir.path() / "via/new.json")), msg::kUnsafe);
  EXPECT_TRUE(fs::is_empty(dir.path() / "real"));
  EXPECT_TRUE(no_temp_files(dir.path()));

  // Removing a link removes the link, never its target.
  EXPECT_EQ(done(remove_guarded_file(dir.path() / "settings.json")), "ok");
  EXPECT_EQ(read_file(dir / "target.json"), "{}");
  EXPECT_EQ(done(remove_guarded_file(dir.path() / "settings.json")), "ok");  // already gone
  EXPECT_EQ(done(remove_guarded_file(dir.path() / "real")), msg::kNotSaved);
}

TEST(GuardedFiles, WriteIfChangedLeavesEqualContentAlone) {
  TempDir dir;
  const fs::path file = dir.path() / "access.json";
  ASSERT_EQ(done(write_file_if_changed(file, "grant")), "ok");
  struct stat before {};
  ::stat(file.c_str(), &before);
  EXPECT_EQ(done(write_file_if_changed(file, "grant")), "ok");
  struct stat after {};
  ::stat(file.c_str(), &after);
  EXPECT_EQ(before.st_ino, after.st_ino);  // not replaced
  EXPECT_EQ(done(write_file_if_changed(file, "other")), "ok");
  EXPECT_EQ(read_file(file.string()), "other");
}

}  // namespace
}  // namespace qm::assistants
