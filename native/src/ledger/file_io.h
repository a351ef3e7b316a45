#pragma once
// Small POSIX helpers shared by the ledger file rules and the link record:
// an owning descriptor, whole-buffer writes, capped reads and temporary
// files of random names.
#include <cstddef>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace qm::ledger::io {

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

// Writes every byte, retrying short writes and interrupted calls.
bool write_all(int fd, std::string_view data);

// Reads from the current position to the end, but never more than `cap`
// bytes. False on a read error.
bool read_capped(int fd, std::size_t cap, std::string& out);

// ".tmp" followed by six characters drawn from A-Z, a-z and 0-9.
std::string random_temp_name();

// Creates a new file of a random temporary name in the open folder `dir`
// (exclusively, never through a link), trying other names while one is
// taken. `name` receives the name; an invalid descriptor on failure.
UniqueFd create_temp_at(int dir, int access, mode_t mode, std::string& name);

// Splits an absolute or relative path at its last slash. The folder of
// "/x.csv" is "/"; a path without a slash has the folder ".".
void split_path(const std::string& path, std::string& folder, std::string& name);

}  // namespace qm::ledger::io
