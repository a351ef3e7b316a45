/*
 * Wraps raw descriptor calls so that callers get owned descriptors and complete transfers.
 * Failures are reported by return value, not by exception. UniqueFd closes what it holds when
 * destroyed or assigned over, and create_temp_at returns one so that a new file always has an
 * owner.
 */
#include "ledger/file_io.h"

#include <cerrno>
#include <fcntl.h>
#include <random>
#include <sys/random.h>
#include <unistd.h>

namespace qm::ledger::io {

UniqueFd& UniqueFd::operator=(UniqueFd&& o) noexcept {
  // Without this test, moving an object onto itself would close its own descriptor.
  if (this != &o) {
    reset();
    fd_ = o.release();
  }
  return *this;
}

bool UniqueFd::reset() {
  if (fd_ < 0) return true;
  int rc = ::close(fd_);
  // Cleared even if close failed: the number may already belong to another file, so it must not be
  // closed twice.
  fd_ = -1;
  return rc == 0;
}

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

// Stopping at the cap also returns true, so an `out` of exactly `cap` bytes does not tell whether
// more follows. After an error, `out` keeps what was read before it.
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
    // Reads grow from 64 KiB to at most 4 MiB, which spares large files many small calls.
    if (chunk < (1 << 22)) chunk *= 2;
  }
  return true;
}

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

UniqueFd create_temp_at(int dir, int access, mode_t mode, std::string& name) {
  constexpr int kAttempts = 64;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    name = random_temp_name();
    UniqueFd fd(::openat(dir, name.c_str(), access | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    // Only a taken name is worth another try; other errors would recur. errno is still the one
    // openat set.
    if (fd.valid() || errno != EEXIST) return fd;
  }
  return UniqueFd();
}

void split_path(const std::string& path, std::string& folder, std::string& name) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) {
    folder.assign(1, '.');
    name = path;
  } else {
    folder = slash == 0 ? "/" : path.substr(0, slash);
    // A path ending in "/" gives an empty name.
    name = path.substr(slash + 1);
  }
}

}  // namespace qm::ledger::io
