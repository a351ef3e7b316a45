#pragma once
// The setup hook: registers the updater, installs the menu bar and the menu
// handler that forwards every menu choice to the page.
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "base/result.h"
#include "shell/menu_model.h"
#include "update/updater_config.h"

namespace qm::shell {

// What the setup hook needs of the running application. Each operation
// gives nothing, or the sentence of its failure.
class AppHandle {
 public:
  virtual ~AppHandle() = default;
  virtual Result<Done> register_updater(const update::UpdaterRegistration& registration) = 0;
  virtual Result<Done> set_app_menu(const std::vector<Submenu>& bar) = 0;
  virtual void register_menu_handler(std::function<void(const std::string& id)> handler) = 0;
  // Sends a named event with a JSON payload to every web view.
  virtual Result<Done> emit_event(const std::string& event, const nlohmann::json& payload) = 0;
  virtual std::shared_ptr<AppHandle> clone_app_handle() = 0;
};

// Sends "menu-event" with the item's id; a failure is written to stderr.
void forward_menu_event(AppHandle& app, const std::string& id);

// The hook; the sentence of a failed step (later steps then do not run).
Result<Done> setup_application(AppHandle& app, const config::UpdaterSettings& updater);

}  // namespace qm::shell
