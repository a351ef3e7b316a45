#pragma once
// The running program as the shell's parts see it: the application handle of
// the setup step, the command context of the command bodies and the page's
// file dialogs, all over the platform's window. It owns the routes of the
// page's calls and the paths the user chose this run.
#include <memory>
#include <optional>
#include <string>

#include "config/app_context.h"
#include "platform/window.h"
#include "shell/router.h"
#include "shell/setup.h"
#include "update/updater.h"

namespace qm::shell {

struct AppBuilder;

// The assistant server script as the page embeds it, decompressed once;
// nullopt when the build carries none.
std::optional<std::string_view> embedded_server_script();

class RunningApp final : public AppHandle,
                         public CommandContext,
                         public PageDialogs,
                         public std::enable_shared_from_this<RunningApp> {
 public:
  RunningApp(const AppBuilder& builder, const config::AppContext& context);

  // The window to make: its configuration, page scripts and the route of
  // every call. Call once, on an object owned by a shared_ptr.
  platform::WindowSpec window_spec();
  // The setup step, on the window just made.
  Result<Done> set_up(platform::Window& window);

  // ---- AppHandle
  Result<Done> register_updater(const update::UpdaterRegistration& registration) override;
  Result<Done> set_app_menu(const std::vector<Submenu>& bar) override;
  void register_menu_handler(std::function<void(const std::string&)> handler) override;
  Result<Done> emit_event(const std::string& event, const nlohmann::json& payload) override;
  std::shared_ptr<AppHandle> clone_app_handle() override { return shared_from_this(); }

  // ---- CommandContext
  std::optional<std::filesystem::path> app_data_dir() override;
  DialogService& dialogs() override { return window_->dialogs(); }
  std::optional<std::filesystem::path> home_dir() override;
  std::optional<std::filesystem::path> config_dir() override;
  std::optional<std::string_view> server_script() override;

  // ---- PageDialogs
  std::optional<std::string> open_file(const std::string& title, const std::vector<FileFilter>& filters) override;
  std::optional<std::string> save_file(const std::string& title, const std::vector<FileFilter>& filters,
                                       const std::string& default_path) override;

 private:
  PluginEnv plugin_env();

  const AppBuilder& builder_;
  const config::AppContext& context_;
  Routes routes_;
  platform::Window* window_ = nullptr;
  ChosenPaths chosen_;
  std::unique_ptr<update::Updater> updater_;
};

}  // namespace qm::shell
