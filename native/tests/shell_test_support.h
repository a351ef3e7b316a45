#pragma once
// Scripted stand-ins for the window's services, shared by the shell tests.
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "shell/command_context.h"
#include "shell/plugin_services.h"

namespace qm::testing {

class ScriptedDialogs : public DialogService, public shell::PageDialogs {
 public:
  std::deque<std::optional<std::string>> answers;  // next chosen path, nullopt = cancelled
  int shown = 0;

  std::optional<std::string> next() {
    ++shown;
    if (answers.empty()) return std::nullopt;
    auto a = answers.front();
    answers.pop_front();
    return a;
  }
  std::optional<std::string> pick_open_file(const std::string&, const FileFilter&) override { return next(); }
  std::optional<std::string> pick_save_file(const std::string&, const FileFilter&, const std::string&) override {
    return next();
  }
  bool confirm(const std::string&, const std::string&, const std::string&, const std::string&) override {
    ++shown;
    return false;
  }
  void message(const std::string&, const std::string&) override { ++shown; }
  std::optional<std::string> open_file(const std::string&, const std::vector<FileFilter>&) override { return next(); }
  std::optional<std::string> save_file(const std::string&, const std::vector<FileFilter>&, const std::string&) override {
    return next();
  }
};

class FakeContext : public CommandContext {
 public:
  explicit FakeContext(std::filesystem::path dir) : dir_(std::move(dir)) {}
  std::optional<std::filesystem::path> app_data_dir() override { return dir_; }
  DialogService& dialogs() override { return dialogs_; }
  ScriptedDialogs dialogs_;

 private:
  std::filesystem::path dir_;
};

// A fresh empty folder, removed when the object goes.
class TempDir {
 public:
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "qm-shell-test-XXXXXX").string();
    path_ = mkdtemp(tmpl.data());
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace qm::testing
