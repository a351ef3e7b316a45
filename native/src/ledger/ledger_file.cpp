#include "ledger/ledger_file.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ledger/file_io.h"
#include "ledger/ledger_messages.h"
#include "ledger/utf8.h"
#include "ledger/write_drain.h"

namespace qm::ledger {
namespace {

using io::UniqueFd;
using Text = Result<std::string>;

// Reads the entry `name` of the open folder `dir`, never following a link
// and never blocking on a FIFO swapped in between the check and the open.
// `st` receives the attributes of the file that was read.
Text read_at(int dir, const std::string& name, struct stat& st) {
  if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return Text::fail(msg::kAccess);
  if (!S_ISREG(st.st_mode) || static_cast<std::size_t>(st.st_size) > kLedgerSizeLimit) {
    return Text::fail(msg::kNotRegular);
  }
  UniqueFd fd(::openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (!fd.valid()) return Text::fail(errno == ELOOP ? msg::kNotRegular : msg::kAccess);
  struct stat opened {};
  if (::fstat(fd.get(), &opened) != 0) return Text::fail(msg::kAccess);
  if (!S_ISREG(opened.st_mode)) return Text::fail(msg::kNotRegular);
  // The entry was swapped for another file between the check and the open.
  if (opened.st_dev != st.st_dev || opened.st_ino != st.st_ino) return Text::fail(msg::kAccess);
  std::string bytes;
  if (!io::read_capped(fd.get(), kLedgerReadLimit, bytes)) return Text::fail(msg::kAccess);
  const bool grew = bytes.size() > kLedgerSizeLimit;
  // A read cut at its limit may split the last character; that is growth,
  // not bad text.
  if (!is_valid_utf8(bytes, grew)) return Text::fail(msg::kAccess);
  if (grew) return Text::fail(msg::kTooLarge);
  st = opened;
  return bytes;
}

// Removes a file of this call from the CSV's folder when it goes out of scope.
class ScopedEntry {
 public:
  ScopedEntry(int dir, std::string name) : dir_(dir), name_(std::move(name)) {}
  ~ScopedEntry() {
    if (armed_) ::unlinkat(dir_, name_.c_str(), 0);
  }
  ScopedEntry(const ScopedEntry&) = delete;
  ScopedEntry& operator=(const ScopedEntry&) = delete;
  void disarm() { armed_ = false; }
  const std::string& name() const { return name_; }

 private:
  int dir_;
  std::string name_;
  bool armed_ = true;
};

bool read_only(int dir, const std::string& name, const struct stat& st) {
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return true;
  return ::faccessat(dir, name.c_str(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0;
}

// Puts the temporary file at the CSV's name only where no entry of that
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

Result<std::string> check_csv_path(const std::string& path) {
  if (path.find('\0') != std::string::npos) return Text::fail(msg::kAccess);
  std::string folder, name;
  io::split_path(path, folder, name);
  if (name.empty() || name == "." || name == "..") return Text::fail(msg::kAccess);
  if (!is_valid_utf8(name)) return Text::fail(msg::kAccess);
  if (path.front() != '/') return Text::fail(msg::kNotCsvPath);
  std::string lower = name;
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if (lower.size() < 4 || lower.compare(lower.size() - 4, 4, ".csv") != 0) return Text::fail(msg::kNotCsvPath);
  return name;
}

Result<std::string> read_ledger_csv(const std::string& path) {
  std::string folder, name;
  io::split_path(path, folder, name);
  if (name.empty()) return Text::fail(msg::kAccess);
  UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir.valid()) return Text::fail(msg::kAccess);
  struct stat st {};
  return read_at(dir.get(), name, st);
}

std::string ledger_fingerprint(std::string_view text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_Digest(text.data(), text.size(), digest, &len, EVP_sha256(), nullptr);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(len * 2);
  for (unsigned int i = 0; i < len; ++i) {
    out += kHex[digest[i] >> 4];
    out += kHex[digest[i] & 0x0F];
  }
  return out;
}

std::string lock_file_name(const std::string& file_name) { return "." + file_name + ".quillmoor.lock"; }

Result<Done> write_ledger_csv(const std::string& path, const std::string& text,
                               const std::optional<std::string>& expected) {
  using R = Result<Done>;
  auto checked = check_csv_path(path);
  if (!checked) return R::fail(checked.error());
  const std::string name = checked.value();

  // The text's framing is checked in memory before anything touches the disk.
  if (text.size() < kHeaderPrefix.size() || text.size() > kLedgerSizeLimit ||
      text.compare(0, kHeaderPrefix.size(), kHeaderPrefix) != 0 ||
      text.find(kEndRecordMark) == std::string::npos) {
    return R::fail(msg::kNotFullLedger);
  }

  WriteTicket ticket;
  if (!ticket.admitted()) return R::fail(msg::kAccess);

  // Every step below works relative to one descriptor of the CSV's folder,
  // so the folder cannot be swapped for another in the middle of the write.
  std::string folder, ignored;
  io::split_path(path, folder, ignored);
  UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir.valid()) return R::fail(msg::kLocked);

  const std::string lock_name = lock_file_name(name);
  {
    UniqueFd lock(::openat(dir.get(), lock_name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (!lock.valid()) return R::fail(msg::kLocked);
  }
  // Declared before the temporary file, so it is removed after it.
  ScopedEntry lock_entry(dir.get(), lock_name);

  std::string tmp_name;
  UniqueFd tmp = io::create_temp_at(dir.get(), O_RDWR, 0666, tmp_name);
  if (!tmp.valid()) return R::fail(msg::kAccess);
  ScopedEntry tmp_entry(dir.get(), tmp_name);

  if (!io::write_all(tmp.get(), text) || ::fsync(tmp.get()) != 0) return R::fail(msg::kAccess);

  if (expected) {
    struct stat st {};
    auto current = read_at(dir.get(), name, st);
    if (!current) return R::fail(current.error());
    if (ledger_fingerprint(current.value()) != *expected) return R::fail(msg::kChanged);
    // On this system a rename would replace a read-only file silently.
    if (read_only(dir.get(), name, st)) return R::fail(msg::kAccess);
    if (::fchmod(tmp.get(), st.st_mode & 07777) != 0) return R::fail(msg::kAccess);
    if (::fchown(tmp.get(), st.st_uid, st.st_gid) != 0) {
      // Only a privileged process may hand a file to its owner; keeping our
      // own ownership is the normal case.
    }
    // Narrow the window in which another program could slip a change in
    // between the re-read and the rename.
    struct stat now {};
    if (::fstatat(dir.get(), name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 || now.st_dev != st.st_dev ||
        now.st_ino != st.st_ino || now.st_size != st.st_size || now.st_mtim.tv_sec != st.st_mtim.tv_sec ||
        now.st_mtim.tv_nsec != st.st_mtim.tv_nsec) {
      return R::fail(msg::kChanged);
    }
    if (::renameat(dir.get(), tmp_name.c_str(), dir.get(), name.c_str()) != 0) return R::fail(msg::kAccess);
  } else {
    if (!rename_no_replace(dir.get(), tmp_name, name)) return R::fail(msg::kNameTaken);
  }
  tmp_entry.disarm();
  tmp.reset();
  ::fsync(dir.get());
  return Done{};
}

}  // namespace qm::ledger
