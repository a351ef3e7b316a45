#include "platform/file_kit.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <sys/random.h>
#include <unistd.h>

#include "platform/utf8.h"

namespace qm::platform {
namespace {

// Writes every byte, retrying short writes and interrupted calls.
bool write_all(int fd, std::string_view data) {
  const char* p = data.data();
  std::size_t left = data.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

// Reads from the current position to the end, but never more than `cap`
// bytes. False on a read error.
bool read_capped(int fd, std::size_t cap, std::string& out) {
  out.clear();
  std::size_t chunk = 1 << 16;
  while (out.size() < cap) {
    std::size_t want = std::min(chunk, cap - out.size());
    std::size_t old = out.size();
    out.resize(old + want);
    ssize_t n = ::read(fd, out.data() + old, want);
    if (n < 0) {
      out.resize(old);
      if (errno == EINTR) continue;
      return false;
    }
    out.resize(old + static_cast<std::size_t>(n));
    if (n == 0) break;
    if (chunk < (1 << 22)) chunk *= 2;
  }
  return true;
}

// ".tmp" followed by six characters drawn from A-Z, a-z and 0-9.
std::string random_temp_name() {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char raw[6];
  if (::getrandom(raw, sizeof raw, 0) != static_cast<ssize_t>(sizeof raw)) {
    std::random_device rd;
    for (auto& b : raw) b = static_cast<unsigned char>(rd());
  }
  std::string name = ".tmp";
  // 62 does not divide 256 evenly; the slight bias does not matter for a name
  // that is always created exclusively.
  for (unsigned char b : raw) name += kAlphabet[b % 62];
  return name;
}

// Creates a new file of a random temporary name in the open folder `dir`,
// trying other names while one is taken. `name` receives the name.
UniqueFd create_temp_at(int dir, int access, mode_t mode, std::string& name) {
  constexpr int kAttempts = 64;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    name = random_temp_name();
    UniqueFd fd = create_exclusive_at(dir, name, access, mode);
    if (fd.valid() || errno != EEXIST) return fd;
  }
  return UniqueFd();
}

bool read_only(int dir, const std::string& name, const struct stat& st) {
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return true;
  return ::faccessat(dir, name.c_str(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0;
}

bool same_file_state(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// Puts the temporary file at the target's name only where no entry of that
// name exists (a dangling link counts as existing).
bool rename_no_replace(int dir, const std::string& from, const std::string& to) {
  if (::renameat2(dir, from.c_str(), dir, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return false;
  // File systems without the flag: a hard link also fails on any existing name.
  if (::linkat(dir, from.c_str(), dir, to.c_str(), 0) != 0) return false;
  ::unlinkat(dir, from.c_str(), 0);
  return true;
}

}  // namespace

UniqueFd& UniqueFd::operator=(UniqueFd&& o) noexcept {
  if (this != &o) {
    reset();
    fd_ = o.release();
  }
  return *this;
}

bool UniqueFd::reset() {
  if (fd_ < 0) return true;
  int rc = ::close(fd_);
  fd_ = -1;
  return rc == 0;
}

ScopedEntry::~ScopedEntry() {
  if (armed_) ::unlinkat(dir_, name_.c_str(), 0);
}

UniqueFd open_folder(const std::string& path) {
  return UniqueFd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

UniqueFd create_exclusive_at(int dir, const std::string& name, int access, mode_t mode) {
  return UniqueFd(::openat(dir, name.c_str(), access | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
}

namespace {

// One look-up, open and read; the fault, or nothing with `out` filled.
std::optional<FileFault> read_once(int dir, const std::string& name, const ReadOptions& o, FileRead& out) {
  auto missing = [&]() -> std::optional<FileFault> {
    if (!o.missing_is_absent) return FileFault::Missing;
    out.absent = true;
    return std::nullopt;
  };
  struct stat looked {};
  if (!o.follow_links) {
    // Look first, so that a link, a folder or a file over the limit is
    // refused before anything is opened.
    if (::fstatat(dir, name.c_str(), &looked, AT_SYMLINK_NOFOLLOW) != 0) {
      return errno == ENOENT || errno == ENOTDIR ? missing() : FileFault::Access;
    }
    if (S_ISLNK(looked.st_mode)) return FileFault::Link;
    if (!S_ISREG(looked.st_mode)) return FileFault::NotRegular;
    if (static_cast<std::size_t>(looked.st_size) > o.limit) return FileFault::TooLarge;
  }
  // Never blocks on a FIFO, even one swapped in after the look.
  const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | (o.follow_links ? 0 : O_NOFOLLOW);
  UniqueFd fd(::openat(dir, name.c_str(), flags));
  if (!fd.valid()) {
    if (!o.follow_links && errno == ELOOP) return FileFault::Link;
    if (errno == ENOENT || errno == ENOTDIR) return o.follow_links ? missing() : FileFault::Swapped;
    return FileFault::Access;
  }
  if (::fstat(fd.get(), &out.st) != 0) return FileFault::Access;
  if (!S_ISREG(out.st.st_mode)) return FileFault::NotRegular;
  if (o.follow_links) {
    if (static_cast<std::size_t>(out.st.st_size) > o.limit) return FileFault::TooLarge;
  } else if (out.st.st_dev != looked.st_dev || out.st.st_ino != looked.st_ino) {
    // The entry was swapped for another file between the look and the open.
    return FileFault::Swapped;
  }
  // One byte past the limit tells a file that grew after the size check.
  if (!read_capped(fd.get(), o.limit + 1, out.bytes)) return FileFault::Access;
  const bool grew = out.bytes.size() > o.limit;
  // A read cut at its limit may split the last character; that is growth,
  // not bad text.
  if (o.encoding == Encoding::Utf8 && !is_valid_utf8(out.bytes, grew)) return FileFault::NotUtf8;
  if (grew) return FileFault::Grew;
  const off_t size_looked_up = o.follow_links ? out.st.st_size : looked.st_size;
  if (o.exact_size && out.bytes.size() != static_cast<std::size_t>(size_looked_up)) {
    return FileFault::SizeChanged;
  }
  return std::nullopt;
}

}  // namespace

Result<FileRead> read_file_at(int dir, const std::string& name, const ReadOptions& o) {
  for (int attempt = 0;; ++attempt) {
    FileRead out;
    auto fault = read_once(dir, name, o, out);
    if (!fault) return out;
    // A rename that replaced the name between the look and the open: the
    // name now holds a whole other file, so it is looked up again.
    if (*fault == FileFault::Swapped && attempt < o.swap_retries) continue;
    return Result<FileRead>::fail(o.sentence(*fault));
  }
}

Result<FileRead> read_file(const std::string& path, const ReadOptions& options) {
  return read_file_at(AT_FDCWD, path, options);
}

Result<Done> check_plain_folders(const std::filesystem::path& folder, FaultSentence sentence) {
  using R = Result<Done>;
  if (!folder.is_absolute()) return R::fail(sentence(FileFault::UnsafeFolder));
  std::filesystem::path entry = folder;
  while (true) {
    struct stat st {};
    if (::lstat(entry.c_str(), &st) != 0) {
      if (errno != ENOENT) return R::fail(sentence(FileFault::UnsafeFolder));
    } else if (!S_ISDIR(st.st_mode)) {
      return R::fail(sentence(FileFault::UnsafeFolder));
    }
    std::filesystem::path parent = entry.parent_path();
    if (parent == entry || parent.empty()) return Done{};
    entry = parent;
  }
}

bool make_private_folder(const std::filesystem::path& dir, FolderLink link) {
  const bool follow = link == FolderLink::Follow;
  auto is_folder = [&] {
    struct stat st {};
    const int rc = follow ? ::stat(dir.c_str(), &st) : ::lstat(dir.c_str(), &st);
    return rc == 0 && S_ISDIR(st.st_mode);
  };
  if (is_folder()) return true;
  std::error_code ec;
  // A failure here shows as the folder's own mkdir failing.
  std::filesystem::create_directories(dir.parent_path(), ec);
  if (::mkdir(dir.c_str(), 0700) != 0) return errno == EEXIST && is_folder();
  UniqueFd made(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW)));
  if (made.valid()) ::fchmod(made.get(), 0700);
  return is_folder();
}

std::filesystem::path with_real_parent(const std::filesystem::path& folder) {
  std::string text = folder.string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  const std::filesystem::path trimmed(text);
  const std::filesystem::path name = trimmed.filename();
  if (!trimmed.is_absolute() || name.empty() || name == "." || name == ".." || !trimmed.has_relative_path()) {
    return folder;
  }
  char* real = ::realpath(trimmed.parent_path().c_str(), nullptr);
  if (!real) return folder;
  std::filesystem::path out(real);
  std::free(real);
  return out / name;
}

Result<Done> replace_file_at(int dir, const std::string& name, std::string_view bytes, const ReplaceOptions& o) {
  using R = Result<Done>;
  auto fail = [&](FileFault fault) { return R::fail(o.sentence(fault)); };
  std::string tmp_name;
  UniqueFd tmp = create_temp_at(dir, O_RDWR, o.new_mode, tmp_name);
  if (!tmp.valid()) return fail(FileFault::WriteFailed);
  ScopedEntry tmp_entry(dir, tmp_name);
  // The bytes are on disk before they take the name, so a crash never leaves
  // a truncated or empty file in place of the earlier one.
  if (!write_all(tmp.get(), bytes) || ::fsync(tmp.get()) != 0) return fail(FileFault::WriteFailed);

  std::optional<struct stat> existing;
  if (o.recheck) {
    auto current = read_file_at(dir, name, *o.recheck);
    if (!current) return R::fail(current.error());
    if (o.still_expected && !o.still_expected(current.value())) return fail(FileFault::Changed);
    if (!current.value().absent) existing = current.value().st;
  } else if (o.keep != Keep::Nothing && o.overwrite == Overwrite::Replace) {
    struct stat st {};
    if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
      if (!S_ISREG(st.st_mode)) return fail(FileFault::NotRegular);
      existing = st;
    }
  }
  if (existing) {
    // A rename would replace a read-only file silently.
    if (o.refuse_read_only && read_only(dir, name, *existing)) return fail(FileFault::ReadOnly);
    if (o.keep != Keep::Nothing && ::fchmod(tmp.get(), existing->st_mode & 07777) != 0) {
      return fail(FileFault::WriteFailed);
    }
    if (o.keep == Keep::ModeAndOwner && ::fchown(tmp.get(), existing->st_uid, existing->st_gid) != 0) {
      // Only a privileged process may hand a file to its owner; keeping our
      // own ownership is the normal case.
    }
  }
  if (o.exact_mode && ::fchmod(tmp.get(), *o.exact_mode) != 0) return fail(FileFault::WriteFailed);
  if (!tmp.reset()) return fail(FileFault::WriteFailed);
  if (o.recheck && existing) {
    // Narrow the window in which another program could slip a change in
    // between the re-read and the rename.
    struct stat now {};
    if (::fstatat(dir, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 || !same_file_state(now, *existing)) {
      return fail(FileFault::Changed);
    }
  }
  if (o.overwrite == Overwrite::Never) {
    if (!rename_no_replace(dir, tmp_name, name)) return fail(FileFault::Exists);
  } else if (::renameat(dir, tmp_name.c_str(), dir, name.c_str()) != 0) {
    return fail(FileFault::RenameFailed);
  }
  tmp_entry.disarm();
  ::fsync(dir);
  return Done{};
}

Result<Done> replace_file(const std::string& path, std::string_view bytes, const ReplaceOptions& options) {
  std::string folder, name;
  split_path(path, folder, name);
  UniqueFd dir = open_folder(folder);
  if (!dir.valid()) return Result<Done>::fail(options.sentence(FileFault::WriteFailed));
  return replace_file_at(dir.get(), name, bytes, options);
}

Result<Done> remove_file(const std::filesystem::path& path, const RemoveOptions& o) {
  using R = Result<Done>;
  if (o.plain_folders) {
    auto safe = check_plain_folders(path.parent_path(), o.sentence);
    if (!safe) return safe;
  }
  if (::unlink(path.c_str()) != 0 && errno != ENOENT && errno != ENOTDIR) {
    return R::fail(o.sentence(FileFault::RemoveFailed));
  }
  return Done{};
}

void split_path(const std::string& path, std::string& folder, std::string& name) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) {
    folder.assign(1, '.');
    name = path;
  } else {
    folder = slash == 0 ? "/" : path.substr(0, slash);
    name = path.substr(slash + 1);
  }
}

}  // namespace qm::platform
