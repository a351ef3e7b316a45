/*
 * Runs the setup steps in order and stops at the first failure, so the menu is installed only
 * after the updater is registered. From then on a menu choice travels through the handler to the
 * page as an event.
 */
#include "shell/setup.h"

#include <cstdio>

namespace qm::shell {

void forward_menu_event(AppHandle& app, const std::string& id) {
  if (auto sent = app.emit_event("menu-event", id); !sent) {
    std::fprintf(stderr, "Failed to emit menu event: %s\n", sent.error().c_str());
  }
}

Result<Done> setup_application(AppHandle& app, const config::UpdaterSettings& updater) {
  auto parsed = update::parse_updater_settings(updater);
  if (!parsed) return Result<Done>::fail(parsed.error());
  if (auto registered = app.register_updater(parsed.value()); !registered) return registered;
  if (auto installed = app.set_app_menu(app_menu_model()); !installed) return installed;
  // The handler outlives this call, so it needs shared ownership, not the app reference.
  std::shared_ptr<AppHandle> handle = app.clone_app_handle();
  app.register_menu_handler([handle](const std::string& id) { forward_menu_event(*handle, id); });
  return Done{};
}

}  // namespace qm::shell
