#pragma once
// The native code's one way to read, replace and remove files: an owning
// descriptor, capped and guarded reads, an atomic replace through an
// exclusive temporary file, and guarded removal. Every caller passes its own
// rules as options and its own sentences as a FaultSentence, so each keeps
// the fixed messages it shows.
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace qm::platform {

class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  UniqueFd(UniqueFd&& o) noexcept : fd_(o.release()) {}
  UniqueFd& operator=(UniqueFd&& o) noexcept;
  ~UniqueFd() { reset(); }

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  int release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }
  // Closes the descriptor; false when close reported an error.
  bool reset();

 private:
  int fd_ = -1;
};

// Why a file step failed. The kit never shows these: each caller turns them
// into its own sentence.
enum class FileFault {
  Missing,       // no entry at the name, or a folder on the way is missing
  Access,        // the entry could not be examined, opened or read
  Link,          // the entry is a symbolic link and links are not followed
  NotRegular,    // a folder, FIFO, socket or device
  TooLarge,      // larger than the limit when looked up
  Grew,          // more than the limit was read: the file grew meanwhile
  SizeChanged,   // fewer or more bytes read than the size looked up
  Swapped,       // the opened file is not the one looked up
  NotUtf8,       // the bytes are not strict UTF-8
  UnsafeFolder,  // the folder or one above it is not a plain folder
  WriteFailed,   // a folder or the temporary file could not be made, written or flushed
  ReadOnly,      // the file to replace may not be written
  Changed,       // the file to replace no longer holds what the caller expects
  Exists,        // a replace that must not overwrite found the name taken
  RenameFailed,  // the replacing rename failed
  RemoveFailed,  // the entry could not be removed
};

// A caller's sentence for each fault.
using FaultSentence = const char* (*)(FileFault);

enum class Encoding { Bytes, Utf8 };

struct ReadOptions {
  FaultSentence sentence = nullptr;
  std::size_t limit = 0;           // the largest size accepted, in bytes
  bool follow_links = false;       // false: a link at the name is refused (Link)
  bool missing_is_absent = false;  // no entry gives an absent FileRead, not Missing
  bool exact_size = false;         // the bytes read must number the size looked up
  Encoding encoding = Encoding::Bytes;
  int swap_retries = 0;            // looks again this often when the name was replaced meanwhile
};

struct FileRead {
  bool absent = false;
  std::string bytes;
  struct stat st {};  // the attributes of the file that was read
};

// Reads the whole regular file `name` of the open folder `dir` (AT_FDCWD for
// a path): looked up, opened without blocking (a FIFO never hangs), checked
// to be the file looked up, and read through one byte over the limit.
Result<FileRead> read_file_at(int dir, const std::string& name, const ReadOptions& options);
Result<FileRead> read_file(const std::string& path, const ReadOptions& options);

// Every existing folder from `folder` up to the root must be a plain folder,
// not a link; missing folders are fine. UnsafeFolder otherwise, also for a
// relative folder.
Result<Done> check_plain_folders(const std::filesystem::path& folder, FaultSentence sentence);

// What making a folder does with a link at the folder's own name.
enum class FolderLink {
  Follow,  // a link to a folder counts as the folder
  Refuse,  // only a plain folder counts; a link at the name fails the step
};

// Makes `dir` and every missing folder above it. A folder made here is
// exactly 0700 whatever the creation mask, the ones above it get the default
// mode, and an existing folder is kept as it is. False when the folder
// cannot be made or its name holds something else (a file, a dangling link,
// or under Refuse any link).
bool make_private_folder(const std::filesystem::path& dir, FolderLink link);

// `folder` with the real path of its parent: the links that the system puts
// above a per-user folder (such as /home -> /var/home) are resolved, and the
// folder itself, with everything below it, stays as written, for
// check_plain_folders to examine. Unchanged when the folder has no parent
// name or its parent cannot be resolved.
std::filesystem::path with_real_parent(const std::filesystem::path& folder);

enum class Overwrite { Replace, Never };
enum class Keep { Nothing, Mode, ModeAndOwner };

struct ReplaceOptions {
  FaultSentence sentence = nullptr;
  mode_t new_mode = 0666;              // a new file's mode, less the creation mask
  Keep keep = Keep::Nothing;           // what a replaced file passes to its successor
  Overwrite overwrite = Overwrite::Replace;
  bool refuse_read_only = false;       // ReadOnly where the file to replace may not be written
  std::optional<mode_t> exact_mode;    // when set, the new file gets exactly this mode
  // When set, the target is read again with these rules once the new bytes
  // are on disk, `still_expected` must accept what it holds, and its identity
  // (device, inode, size, modification time) must be unchanged just before
  // the rename. The re-read's own failure is the result.
  std::optional<ReadOptions> recheck;
  std::function<bool(const FileRead& current)> still_expected;
};

// Gives `name` in the open folder `dir` exactly `bytes`: they go to an
// exclusive temporary file (".tmp" and six random letters or digits) in the
// same folder, are written whole and flushed, and take the name by one
// rename, after which the folder is flushed. On any failure the temporary
// file is removed and the target holds what it held.
Result<Done> replace_file_at(int dir, const std::string& name, std::string_view bytes, const ReplaceOptions& options);
Result<Done> replace_file(const std::string& path, std::string_view bytes, const ReplaceOptions& options);

struct RemoveOptions {
  FaultSentence sentence = nullptr;
  bool plain_folders = false;  // the file's folders must pass check_plain_folders
};

// Removes the entry (a link itself, never its target). An entry that is not
// there counts as removed.
Result<Done> remove_file(const std::filesystem::path& path, const RemoveOptions& options);

// Opens a folder for the *_at steps; an invalid descriptor on failure.
UniqueFd open_folder(const std::string& path);

// Creates `name` in `dir` as a new file (never through a link, never an
// existing one); an invalid descriptor with errno set on failure.
UniqueFd create_exclusive_at(int dir, const std::string& name, int access, mode_t mode);

// An entry of this call in an open folder, removed when this goes out of
// scope unless disarmed; a failed removal is ignored.
class ScopedEntry {
 public:
  ScopedEntry(int dir, std::string name) : dir_(dir), name_(std::move(name)) {}
  ~ScopedEntry();
  ScopedEntry(const ScopedEntry&) = delete;
  ScopedEntry& operator=(const ScopedEntry&) = delete;
  void disarm() { armed_ = false; }
  const std::string& name() const { return name_; }

 private:
  int dir_;
  std::string name_;
  bool armed_ = true;
};

// Splits an absolute or relative path at its last slash. The folder of
// "/x.csv" is "/"; a path without a slash has the folder ".".
void split_path(const std::string& path, std::string& folder, std::string& name);

}  // namespace qm::platform
