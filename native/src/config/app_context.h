#pragma once
// The generated application context: configuration, embedded page and
// permission list, assembled once at start on the context thread.
#include <string>
#include <vector>

#include "config/app_config.h"
#include "config/permissions.h"
#include "host/assets.h"

namespace qm::config {

struct AppContext {
  PackageInfo package;
  WindowConfig window;
  UpdaterSettings updater;
  const host::AssetTable* assets = nullptr;
  const std::vector<PermissionEntry>* permissions = nullptr;
};

AppContext generate_app_context();

}  // namespace qm::config
