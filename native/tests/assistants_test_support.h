#pragma once
// A temporary home for the connector's tests: home, configuration and app
// data folders, a carried script and fake Node.js programs, on the shared
// fake context, whose confirmations here answer yes.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "fake_context.h"
#include "temp_dir.h"

namespace qm::testing {

namespace fs = std::filesystem;

// A program at `path` that runs the shell `body`.
inline fs::path fake_program(const fs::path& path, const std::string& body) {
  write_file(path.string(), "#!/bin/sh\n" + body + "\n");
  ::chmod(path.c_str(), 0755);
  return path;
}

class ConnectorContext : public FakeContext {
 public:
  TempDir dir;

  ConnectorContext() {
    home = dir.path() / "home";
    config = home / ".config";
    app = home / ".local/share/com.vantreel.quillmoor";
    script = "#!/usr/bin/env node\n// the assistant server\n";
    fs::create_directories(home);
    nodes = {fake_program(dir.path() / "node", "echo v22.11.0")};
    scripted().confirm_answer = true;
  }

  fs::path node() const { return nodes->front(); }
  fs::path connector(const std::string& folder_id) const { return app / "assistants" / folder_id; }
};

inline mode_t mode_of(const fs::path& p) {
  struct stat st {};
  ::lstat(p.c_str(), &st);
  return st.st_mode & 07777;
}

}  // namespace qm::testing
