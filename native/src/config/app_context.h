#pragma once
// The generated application context: the window's configuration and the
// permission list, assembled once at start on the context thread.
#include <vector>

#include "config/app_config.h"
#include "config/permissions.h"

namespace qm::config {

struct AppContext {
  WindowConfig window;
  const std::vector<PermissionEntry>* permissions = nullptr;
};

AppContext generate_app_context();

}  // namespace qm::config
