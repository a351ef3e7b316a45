#pragma once
// The built-in services that the page calls as "plugin:<service>|<command>"
// after the permission check: dialog, fs, opener, event, process, updater,
// resources, and the app queries. Pure: the platform layer hands in its dialogs and
// actions, so tests can run every service without a window.
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "command/command_context.h"
#include "command/command_result.h"
#include "update/updater.h"

namespace qm::shell {

// The page's file dialogs (several filters, a proposed name or path).
class PageDialogs {
 public:
  virtual ~PageDialogs() = default;
  virtual std::optional<std::string> open_file(const std::string& title, const std::vector<FileFilter>& filters) = 0;
  virtual std::optional<std::string> save_file(const std::string& title, const std::vector<FileFilter>& filters,
                                               const std::string& default_path) = 0;
};

// The files that the user chose in a dialog during this run; the text-file
// service accepts exactly these paths.
class ChosenPaths {
 public:
  void admit(const std::string& path);
  bool allowed(const std::string& path) const;

 private:
  mutable std::mutex mutex_;
  std::set<std::string> paths_;
};

struct PluginEnv {
  PageDialogs* dialogs = nullptr;
  ChosenPaths* chosen = nullptr;
  // Opens an address in the system's default handler.
  std::function<Result<Done>(const std::string& url)> open_url;
  // Sends an event with a JSON payload to every web view.
  std::function<void(const std::string& event, const nlohmann::json& payload)> emit;
  // Ends the program (its ordinary quit) and starts it again, or the sentence
  // of why it cannot.
  std::function<Result<Done>()> restart;
  // The registered updater; it holds the checked releases.
  update::Updater* updater = nullptr;
};

// The sentence of a listed command that this program does not carry out.
std::string unavailable_command(std::string_view command);
// The opener's refusal of an address outside its scope.
extern const char* const kOpenerRefused;

// Runs one allowed "plugin:" command. May block (dialogs): call it from a worker.
CommandResult run_plugin_command(const std::string& command, const nlohmann::json& args, PluginEnv& env);

}  // namespace qm::shell
