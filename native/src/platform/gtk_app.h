#pragma once
// The GTK window with its menu bar and web view, the page scheme, the command
// bridge and the platform services. Everything GTK and WebKit lives below
// native/src/platform.
#include <optional>
#include <string>

#include "config/app_context.h"
#include "shell/startup.h"

namespace qm::platform {

struct RunOutcome {
  std::optional<std::string> setup_error;  // the setup hook failed
  std::optional<std::string> run_error;    // the window could not be made or run
};

// Creates the window of the configuration, calls the setup hook once, loads
// the page and runs the event loop until the window closes.
RunOutcome run_window(const shell::AppBuilder& builder, const config::AppContext& context);

}  // namespace qm::platform
