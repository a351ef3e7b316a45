#pragma once
// The one stand-in for the running program that every native test uses: a
// scripted dialog service (the commands' dialogs and the page's file
// dialogs) and a command context whose folders, carried script and Node.js
// locations a test sets as it needs.
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "command/command_context.h"
#include "shell/plugin_services.h"
#include "temp_dir.h"

namespace qm::testing {

// File dialogs answer from a queue (nullopt: cancelled; an empty queue
// cancels too); confirmations answer `confirm_answer`. Every dialog shown
// counts in `shown`.
class ScriptedDialogs : public DialogService, public shell::PageDialogs {
 public:
  std::deque<std::optional<std::string>> answers;  // the next chosen paths, one per file dialog
  bool confirm_answer = false;
  std::function<void()> on_confirm;  // runs while a confirmation is shown, before it is answered
  int shown = 0;

  // The commands' file dialogs: "open" or "save:<proposed name>", in order.
  std::vector<std::string> calls;
  std::string last_title = "unset";
  FileFilter last_filter;
  // The last confirmation.
  std::string title, text, ok, cancel;

  std::optional<std::string> pick_open_file(const std::string& t, const FileFilter& filter) override {
    calls.push_back("open");
    last_title = t;
    last_filter = filter;
    return next();
  }
  std::optional<std::string> pick_save_file(const std::string& t, const FileFilter& filter,
                                            const std::string& proposed) override {
    calls.push_back("save:" + proposed);
    last_title = t;
    last_filter = filter;
    return next();
  }
  bool confirm(const std::string& t, const std::string& m, const std::string& o, const std::string& c) override {
    ++shown;
    title = t;
    text = m;
    ok = o;
    cancel = c;
    if (on_confirm) on_confirm();
    return confirm_answer;
  }
  void message(const std::string&, const std::string&) override { ++shown; }

  std::optional<std::string> open_file(const std::string&, const std::vector<FileFilter>&) override { return next(); }
  std::optional<std::string> save_file(const std::string&, const std::vector<FileFilter>&, const std::string&) override {
    return next();
  }

 private:
  std::optional<std::string> next() {
    ++shown;
    if (answers.empty()) return std::nullopt;
    auto a = answers.front();
    answers.pop_front();
    return a;
  }
};

// Gives what its members hold: an empty folder path gives none, as does a
// script or Node.js list left unset (the connector then uses its fixed list).
class FakeContext : public CommandContext {
 public:
  explicit FakeContext(std::optional<std::filesystem::path> app_data = std::nullopt,
                       std::optional<std::filesystem::path> home_folder = std::nullopt,
                       std::optional<std::filesystem::path> config_folder = std::nullopt)
      : app(app_data.value_or(std::filesystem::path())),
        home(home_folder.value_or(std::filesystem::path())),
        config(config_folder.value_or(std::filesystem::path())) {}

  std::filesystem::path app, home, config;
  std::optional<std::string> script;
  std::optional<std::vector<std::filesystem::path>> nodes;

  ScriptedDialogs& scripted() { return dialogs_; }

  std::optional<std::filesystem::path> app_data_dir() override { return given(app); }
  std::optional<std::filesystem::path> home_dir() override { return given(home); }
  std::optional<std::filesystem::path> config_dir() override { return given(config); }
  DialogService& dialogs() override { return dialogs_; }
  std::optional<std::string_view> server_script() override {
    if (!script) return std::nullopt;
    return std::string_view(*script);
  }
  std::optional<std::vector<std::filesystem::path>> node_locations() override { return nodes; }

 private:
  static std::optional<std::filesystem::path> given(const std::filesystem::path& p) {
    if (p.empty()) return std::nullopt;
    return p;
  }
  ScriptedDialogs dialogs_;
};

}  // namespace qm::testing
