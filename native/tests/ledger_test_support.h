#pragma once
// Helpers of the ledger tests: ledger texts, the shared fake context and a
// way to run a step as an unprivileged user.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include "fake_context.h"
#include "temp_dir.h"

namespace qm::testing {

namespace fs = std::filesystem;

// A small text with the framing that the ledger's writer checks.
inline std::string ledger_text(const std::string& body = "settings,quillmoor.v1") {
  return "record,id,date,type,amount,rest\r\n" + body + "\r\nend,quillmoor.v1,,,,\r\n";
}

// A text of exactly `size` bytes with the same framing.
inline std::string ledger_text_of_size(std::size_t size) {
  std::string head = "record,id,date,type,amount,\r\n";
  std::string tail = "\r\nend,quillmoor.v1,\r\n";
  std::string text = head;
  text.append(size - head.size() - tail.size(), 'x');
  text += tail;
  return text;
}

// Runs `step` with the rights of an unprivileged user and gives the text it
// returns. As root the step runs in a child process that drops to "nobody";
// otherwise it runs here.
inline std::string as_unprivileged(const std::function<std::string()>& step) {
  if (::geteuid() != 0) return step();
  int fds[2];
  if (::pipe(fds) != 0) return "pipe failed";
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    std::string out = "could not drop privileges";
    if (::setgid(65534) == 0 && ::setuid(65534) == 0) out = step();
    ssize_t ignored = ::write(fds[1], out.data(), out.size());
    (void)ignored;
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string out;
  char buf[512];
  ssize_t n;
  while ((n = ::read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return out;
}

}  // namespace qm::testing
