#pragma once
// The one place a call of the page is routed. A "plugin:" service is checked
// against the permission list and run by plugin_services; the program's own
// commands answer only the embedded page and go to the command handler.
// Either runs on the worker pool and answers the call once.
#include <functional>
#include <memory>
#include <string>

#include "platform/bridge.h"
#include "shell/dispatch.h"
#include "shell/plugin_services.h"

namespace qm::shell {

struct Routes {
  std::string window_label;                          // the calling window, for the permission list
  std::function<bool(CommandCall)> command_handler;  // the program's own commands
  std::shared_ptr<CommandContext> context;           // what their bodies may ask of the program
  std::function<PluginEnv()> plugin_env;             // what the services may ask of it (made on the worker)
};

// Takes one call on the main thread.
void route_bridge_call(platform::BridgeCall call, const Routes& routes);

}  // namespace qm::shell
