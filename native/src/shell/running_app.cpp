/*
 * Joins the window, the page's calls and the setup step in one shared object. window_spec fills
 * the routes first, then set_up stores the window that the menu, event and dialog methods
 * dereference, so none of those may run earlier. Plugin calls arrive on workers and get a fresh
 * PluginEnv whose pointers lead back into this object; events and the closing of the window are
 * handed to the main thread.
 */
#include "shell/running_app.h"

#include "host/assets.h"
#include "platform/desktop.h"
#include "platform/file_kit.h"
#include "platform/folders.h"
#include "platform/main_thread.h"
#include "platform/test_hook.h"
#include "shell/startup.h"

namespace qm::shell {

RunningApp::RunningApp(const AppBuilder& builder, const config::AppContext& context)
    : builder_(builder), context_(context) {}

platform::WindowSpec RunningApp::window_spec() {
  // The closures and routes_.context hold shared ownership, so a call still running on a worker
  // cannot lose the object. As routes_ is a member, the object also keeps itself alive.
  auto self = shared_from_this();
  routes_.window_label = std::string(context_.window.label);
  routes_.command_handler = builder_.command_handler;
  routes_.context = self;
  routes_.plugin_env = [self] { return self->plugin_env(); };

  platform::WindowSpec spec;
  spec.window = context_.window;
  spec.assets = &host::embedded_assets();
  for (const auto& service : builder_.services) {
    if (service == "dialog") spec.scripts.push_back(platform::PageScript::Dialogs);
    if (service == "opener" && builder_.opener_link_script) spec.scripts.push_back(platform::PageScript::OpenerLinks);
  }
  spec.on_call = [self](platform::BridgeCall call) { route_bridge_call(std::move(call), self->routes_); };
  return spec;
}

Result<Done> RunningApp::set_up(platform::Window& window) {
  // Must precede the hook, which installs the menu through window_.
  window_ = &window;
  return builder_.setup_hook(*this);
}

Result<Done> RunningApp::register_updater(const update::UpdaterRegistration& registration) {
  update::UpdaterSetup setup;
  setup.registration = registration;
  setup.current_version = std::string(config::kVersion);
  setup.executable = platform::program_path();
  setup.trust.ca_file = platform::updater_test_settings().ca_file;  // the window-test build only
  // Environments carry the raw pointer, so replacing the updater while a plugin command runs would
  // leave that command with a dangling one.
  updater_ = std::make_unique<update::Updater>(std::move(setup));
  return Done{};
}

Result<Done> RunningApp::set_app_menu(const std::vector<Submenu>& bar) {
  // Two lists are passed because the submenus are built in another order than they are shown: Edit
  // is built first, File stands first.
  return window_->set_menu_bar(menu_build_order(), bar);
}

void RunningApp::register_menu_handler(std::function<void(const std::string&)> handler) {
  window_->set_menu_handler(std::move(handler));
}

Result<Done> RunningApp::emit_event(const std::string& event, const nlohmann::json& payload) {
  return window_->emit_event(event, payload);
}

std::optional<std::filesystem::path> RunningApp::app_data_dir() {
  auto dir = platform::data_root();
  // A missing root and a folder that cannot be made private both end as nullopt; the caller cannot
  // tell them apart.
  if (!dir || !platform::make_private_folder(*dir, platform::FolderLink::Refuse)) return std::nullopt;
  return dir;
}

std::optional<std::filesystem::path> RunningApp::home_dir() { return platform::home_folder(); }

std::optional<std::filesystem::path> RunningApp::config_dir() { return platform::config_home(); }

std::optional<std::string_view> embedded_server_script() {
  // Runs once, even when several threads ask first together, and a failed lookup is remembered
  // too. The returned view points into this static string and so stays valid after the call.
  static const std::optional<std::string> script = [] {
    const host::AssetIndex index(host::embedded_assets());
    const host::Asset* asset = index.find("/quillmoor-mcp.cjs");
    return asset ? host::decompress(*asset) : std::nullopt;
  }();
  if (!script) return std::nullopt;
  return std::string_view(*script);
}

std::optional<std::string_view> RunningApp::server_script() { return embedded_server_script(); }

std::optional<std::vector<std::filesystem::path>> RunningApp::node_locations() {
  const auto& test = platform::node_test_locations();
  if (test.empty()) return std::nullopt;
  return std::vector<std::filesystem::path>(test.begin(), test.end());
}

std::optional<std::string> RunningApp::open_file(const std::string& title, const std::vector<FileFilter>& filters) {
  return window_->dialogs().open_file(title, filters);
}

std::optional<std::string> RunningApp::save_file(const std::string& title, const std::vector<FileFilter>& filters,
                                                 const std::string& default_path) {
  return window_->dialogs().save_file(title, filters, default_path);
}

PluginEnv RunningApp::plugin_env() {
  PluginEnv env;
  env.dialogs = this;
  env.chosen = &chosen_;
  env.open_url = [](const std::string& url) { return platform::open_in_default_handler(url); };
  auto self = shared_from_this();
  env.emit = [self](const std::string& event, const nlohmann::json& payload) {
    // Captures the event and payload by reference, which relies on run_on_main finishing the
    // lambda before it returns; merely posting it would need copies.
    platform::run_on_main([&] { self->emit_event(event, payload); });
  };
  env.restart = [self]() -> Result<Done> {
    // Checked before anything is closed, so a restart that cannot happen leaves the program
    // running.
    if (platform::program_path().empty()) return Result<Done>::fail(kRestartFailed);
    // Quit first, the way closing the window does, so everything that runs
    // at the end of a run runs; the process entry then starts the file again.
    restart_after_quit();
    // The restart request is set before this, because the process entry reads it once the loop has
    // ended. Posting lets the worker return its answer without waiting for the close.
    platform::post_to_main([self] { self->window_->close(); });
    return Done{};
  };
  env.updater = updater_.get();
  return env;
}

}  // namespace qm::shell
