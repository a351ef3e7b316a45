#pragma once
// What a command body may ask of the running program. The real program hands
// in the GTK-backed services; tests hand in scripted ones. Command bodies
// never include GTK or WebKit headers.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

struct FileFilter {
  std::string name;                     // e.g. "Budget CSV"
  std::vector<std::string> extensions;  // without the dot, e.g. {"csv"}; matched in any letter case
};

// Native dialogs. Each call blocks the calling worker thread while the dialog
// is shown on the main thread. nullopt / false means the user cancelled.
class DialogService {
 public:
  virtual ~DialogService() = default;
  virtual std::optional<std::string> pick_open_file(const std::string& title, const FileFilter& filter) = 0;
  virtual std::optional<std::string> pick_save_file(const std::string& title, const FileFilter& filter,
                                                    const std::string& proposed_name) = 0;
  // A message box with two buttons of custom text; true when the first (OK) button was chosen.
  virtual bool confirm(const std::string& title, const std::string& message, const std::string& ok_label,
                       const std::string& cancel_label) = 0;
  virtual void message(const std::string& title, const std::string& message) = 0;
};

class CommandContext {
 public:
  virtual ~CommandContext() = default;
  // The app data folder ($XDG_DATA_HOME or ~/.local/share, then the identifier),
  // created 0700 on first use; nullopt when it cannot be resolved or made.
  virtual std::optional<std::filesystem::path> app_data_dir() = 0;
  virtual DialogService& dialogs() = 0;

  // What the assistant connector works from. The program gives the real
  // folders and its built-in script; tests give a temporary home.
  // The user's home folder and the XDG configuration folder
  // (${XDG_CONFIG_HOME:-~/.config}), absolute; nullopt when unknown.
  virtual std::optional<std::filesystem::path> home_dir() { return std::nullopt; }
  virtual std::optional<std::filesystem::path> config_dir() { return std::nullopt; }
  // The assistant server script the program carries; nullopt when none is built in.
  virtual std::optional<std::string_view> server_script() { return std::nullopt; }
  // Where Node.js is looked for, in order; nullopt for the connector's fixed list.
  virtual std::optional<std::vector<std::filesystem::path>> node_locations() { return std::nullopt; }
};

}  // namespace qm
