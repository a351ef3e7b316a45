#pragma once
// The five supported clients, one fixed row each, and the paths the
// connector works on for one of them: its settings file, its connector
// folder and whether it seems to be installed.
#include <filesystem>
#include <string_view>
#include <vector>

#include "assistants/records.h"
#include "base/result.h"
#include "command/command_context.h"

namespace qm::assistants {

// Home: the user's home folder. Config: the XDG configuration folder.
enum class BaseFolder { Home, Config };
enum class SettingsFormat { Json, Toml };

struct ClientSpec {
  Client client;
  std::string_view folder_id;
  std::string_view display_name;
  BaseFolder settings_base;
  std::string_view settings_path;  // relative to the base folder
  SettingsFormat settings_format;
  std::vector<std::string_view> home_markers;    // folders under the home folder
  std::vector<std::string_view> config_markers;  // folders under the configuration folder
};

const ClientSpec& client_spec(Client c);

struct ClientPaths {
  Client client;
  std::filesystem::path settings_file;
  std::filesystem::path connector_dir;
  bool detected = false;
};

// Looks only: creates no folder and reads no file content. Fails with the
// unsafe sentence without a home or configuration folder, and with the
// not-saved sentence without an app data folder.
Result<ClientPaths> resolve_client_paths(CommandContext& ctx, Client client);

}  // namespace qm::assistants
