/*
 * Replaces the file dialogs and the command context so that tests run without a window. A test
 * queues the paths to be chosen, and the open and save calls of both dialog interfaces draw from
 * that one queue in call order. The context hands out its own dialogs and the folder it was given.
 */
#pragma once
// Scripted stand-ins for the window's services, shared by the shell tests.
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "command/command_context.h"
#include "shell/plugin_services.h"
#include "temp_dir.h"

namespace qm::testing {

class ScriptedDialogs : public DialogService, public shell::PageDialogs {
 public:
  std::deque<std::optional<std::string>> answers;  // next chosen path, nullopt = cancelled
  int shown = 0;

  std::optional<std::string> next() {
    ++shown;
    // An unscripted dialog behaves like a cancelled one, though it still counts as shown.
    if (answers.empty()) return std::nullopt;
    auto a = answers.front();
    answers.pop_front();
    return a;
  }
  std::optional<std::string> pick_open_file(const std::string&, const FileFilter&) override { return next(); }
  std::optional<std::string> pick_save_file(const std::string&, const FileFilter&, const std::string&) override {
    return next();
  }
  // Answers no without touching the queue, so a question never uses up a scripted path.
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

}  // namespace qm::testing
