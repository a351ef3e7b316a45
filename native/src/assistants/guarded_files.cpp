/*
 * Puts the connector's file rules on top of the platform file kit. Reading, replacing and removing
 * refuse a path without a parent folder, and hand the kit their options together with one function
 * that turns its faults into the connector's sentences. What a read returns, bytes or nothing, is
 * also what a replacement takes as its expectation, so a change made between the two is noticed.
 * No state is kept between calls.
 */
#include "assistants/guarded_files.h"

#include <sys/stat.h>

#include <cerrno>

#include "assistants/connector_messages.h"
#include "platform/file_kit.h"

namespace qm::assistants {
namespace {

namespace fs = std::filesystem;
using platform::FileFault;

// Exists counts as a change: a file has turned up where the caller expected none. A fault not
// listed here falls to the unsafe sentence.
const char* sentence(FileFault fault) {
  switch (fault) {
    case FileFault::Grew:
    case FileFault::SizeChanged:
    case FileFault::Changed:
    case FileFault::Exists:
      return msg::kChanged;
    case FileFault::WriteFailed:
    case FileFault::RenameFailed:
    case FileFault::RemoveFailed:
    case FileFault::ReadOnly:
      return msg::kNotSaved;
    default:
      return msg::kUnsafe;
  }
}

// Shared by the first read and by the recheck before the rename, so both judge the file by the
// same limit and the same idea of "missing".
platform::ReadOptions guarded_read() {
  platform::ReadOptions o;
  o.sentence = sentence;
  o.limit = kGuardedFileLimit;
  o.missing_is_absent = true;
  o.exact_size = true;
  return o;
}

// A file path whose folder is a real folder: not the root, not relative.
bool has_parent(const fs::path& path) {
  // "/home/u/a.json" passes; "a.json" is relative, and "/home/u/" has no file name.
  return path.is_absolute() && path.has_filename() && path.parent_path() != path;
}

// Makes each missing folder down to `folder` with mode 0700.
bool make_folders(const fs::path& folder) {
  fs::path so_far;
  for (const auto& part : folder) {
    so_far /= part;
    // For "/a/b" this tries "/", "/a" and "/a/b". EEXIST is also the answer for a file or a link
    // at that name, which is why the caller checks the chain again afterwards.
    if (::mkdir(so_far.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return true;
}

}  // namespace

Result<Done> check_safe_ancestors(const fs::path& folder) { return platform::check_plain_folders(folder, sentence); }

Result<std::optional<std::string>> read_guarded_file(const fs::path& path) {
  using R = Result<std::optional<std::string>>;
  if (!has_parent(path)) return R::fail(msg::kUnsafe);
  auto safe = check_safe_ancestors(path.parent_path());
  if (!safe) return R::fail(safe.error());
  auto read = platform::read_file(path.string(), guarded_read());
  if (!read) return R::fail(read.error());
  if (read.value().absent) return std::optional<std::string>();
  return std::optional<std::string>(std::move(read.value().bytes));
}

Result<Done> replace_file_atomically(const fs::path& path, const std::optional<std::string>& expected,
                                     std::string_view content) {
  using R = Result<Done>;
  if (!has_parent(path)) return R::fail(msg::kNotSaved);
  const fs::path folder = path.parent_path();
  auto safe = check_safe_ancestors(folder);
  if (!safe) return safe;
  if (!make_folders(folder)) return R::fail(msg::kNotSaved);
  // The folders just made must still be plain folders when the file goes in.
  safe = check_safe_ancestors(folder);
  if (!safe) return safe;

  platform::ReplaceOptions o;
  o.sentence = sentence;
  o.new_mode = 0600;
  o.keep = platform::Keep::Mode;
  // With nothing expected, a file that appears in the meantime must not be overwritten.
  o.overwrite = expected ? platform::Overwrite::Replace : platform::Overwrite::Never;
  o.recheck = guarded_read();
  // An empty file and a missing one differ: an expected "" matches only an existing file of no
  // bytes, nullopt only absence.
  o.still_expected = [&expected](const platform::FileRead& current) {
    if (!expected) return current.absent;
    return !current.absent && current.bytes == *expected;
  };
  return platform::replace_file(path.string(), content, o);
}

Result<Done> write_file_if_changed(const fs::path& path, std::string_view content) {
  auto current = read_guarded_file(path);
  if (!current) return Result<Done>::fail(current.error());
  if (current.value() && *current.value() == content) return Done{};
  // Passing on what was just read makes a write by someone else after that read fail instead of
  // being lost.
  return replace_file_atomically(path, current.value(), content);
}

Result<Done> remove_guarded_file(const fs::path& path) {
  if (!has_parent(path)) return Result<Done>::fail(msg::kNotSaved);
  return platform::remove_file(path, {.sentence = sentence, .plain_folders = true});
}

}  // namespace qm::assistants
