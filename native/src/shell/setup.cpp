#include "shell/setup.h"

#include <cstdio>

namespace qm::shell {

void forward_menu_event(AppHandle& app, const std::string& id) {
  if (auto err = app.emit_event("menu-event", id)) {
    std::fprintf(stderr, "Failed to emit menu event: %s\n", err->c_str());
  }
}

std::optional<std::string> setup_application(AppHandle& app, const config::UpdaterSettings& updater) {
  auto parsed = update::parse_updater_settings(updater);
  if (auto* e = std::get_if<std::string>(&parsed)) return *e;
  if (auto err = app.register_updater(std::get<update::UpdaterRegistration>(parsed))) return err;
  if (auto err = app.set_app_menu(app_menu_model())) return err;
  std::shared_ptr<AppHandle> handle = app.clone_app_handle();
  app.register_menu_handler([handle](const std::string& id) { forward_menu_event(*handle, id); });
  return std::nullopt;
}

}  // namespace qm::shell
