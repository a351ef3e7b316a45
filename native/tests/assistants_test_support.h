#pragma once
// A temporary home for the connector's tests: home, configuration and app
// data folders, a carried script, fake Node.js programs and a scripted
// confirmation dialog.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "command/command_context.h"
#include "temp_dir.h"

namespace qm::testing {

namespace fs = std::filesystem;

// Answers every confirmation with `answer` and remembers what it showed.
class ConfirmDialogs : public DialogService {
 public:
  bool answer = true;
  int shown = 0;
  std::string title, text, ok, cancel;  // of the last confirmation

  std::optional<std::string> pick_open_file(const std::string&, const FileFilter&) override { return std::nullopt; }
  std::optional<std::string> pick_save_file(const std::string&, const FileFilter&, const std::string&) override {
    return std::nullopt;
  }
  bool confirm(const std::string& t, const std::string& m, const std::string& o, const std::string& c) override {
    ++shown;
    title = t;
    text = m;
    ok = o;
    cancel = c;
    return answer;
  }
  void message(const std::string&, const std::string&) override {}
};

// A program at `path` that runs the shell `body`.
inline fs::path fake_program(const fs::path& path, const std::string& body) {
  write_file(path.string(), "#!/bin/sh\n" + body + "\n");
  ::chmod(path.c_str(), 0755);
  return path;
}

class ConnectorContext : public CommandContext {
 public:
  TempDir dir;
  fs::path home = dir.path() / "home";
  fs::path config = home / ".config";
  fs::path app = home / ".local/share/com.vantreel.quillmoor";
  std::string script = "#!/usr/bin/env node\n// the assistant server\n";
  std::vector<fs::path> nodes;
  ConfirmDialogs confirm;

  ConnectorContext() {
    fs::create_directories(home);
    nodes = {fake_program(dir.path() / "node", "echo v22.11.0")};
  }
  std::optional<fs::path> app_data_dir() override { return app; }
  DialogService& dialogs() override { return confirm; }
  std::optional<fs::path> home_dir() override { return home; }
  std::optional<fs::path> config_dir() override { return config; }
  std::optional<std::string_view> server_script() override { return std::string_view(script); }
  std::optional<std::vector<fs::path>> node_locations() override { return nodes; }

  fs::path node() const { return nodes.front(); }
  fs::path connector(const std::string& folder_id) const { return app / "assistants" / folder_id; }
};

inline mode_t mode_of(const fs::path& p) {
  struct stat st {};
  ::lstat(p.c_str(), &st);
  return st.st_mode & 07777;
}

}  // namespace qm::testing
