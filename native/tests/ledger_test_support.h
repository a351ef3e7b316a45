#pragma once
// Helpers of the ledger tests: real temporary folders, whole-file reads and
// writes, a scripted dialog service and a way to run a step as an
// unprivileged user.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include "command/command_context.h"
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

class ScriptedDialogs : public DialogService {
 public:
  std::deque<std::optional<std::string>> answers;  // one per file dialog
  std::vector<std::string> calls;                  // "open" or "save:<proposed name>"
  FileFilter last_filter;
  std::string last_title = "unset";

  std::optional<std::string> pick_open_file(const std::string& title, const FileFilter& filter) override {
    calls.push_back("open");
    return next(title, filter);
  }
  std::optional<std::string> pick_save_file(const std::string& title, const FileFilter& filter,
                                            const std::string& proposed) override {
    calls.push_back("save:" + proposed);
    return next(title, filter);
  }
  bool confirm(const std::string&, const std::string&, const std::string&, const std::string&) override {
    return false;
  }
  void message(const std::string&, const std::string&) override {}

 private:
  std::optional<std::string> next(const std::string& title, const FileFilter& filter) {
    last_title = title;
    last_filter = filter;
    if (answers.empty()) return std::nullopt;
    auto a = answers.front();
    answers.pop_front();
    return a;
  }
};

class FakeContext : public CommandContext {
 public:
  explicit FakeContext(std::optional<fs::path> app_data, std::optional<fs::path> home = std::nullopt,
                       std::optional<fs::path> config = std::nullopt)
      : app_data_(std::move(app_data)), home_(std::move(home)), config_(std::move(config)) {}
  std::optional<fs::path> app_data_dir() override { return app_data_; }
  std::optional<fs::path> home_dir() override { return home_; }
  std::optional<fs::path> config_dir() override { return config_; }
  DialogService& dialogs() override { return dialogs_; }
  ScriptedDialogs& scripted() { return dialogs_; }
  void set_app_data(std::optional<fs::path> p) { app_data_ = std::move(p); }

 private:
  std::optional<fs::path> app_data_;
  std::optional<fs::path> home_, config_;
  ScriptedDialogs dialogs_;
};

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
