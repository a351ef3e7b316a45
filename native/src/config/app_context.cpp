#include "config/app_context.h"

namespace qm::config {

AppContext generate_app_context() {
  AppContext ctx;
  ctx.updater = updater_settings();
  ctx.assets = &host::embedded_assets();
  ctx.permissions = &permission_list();
  return ctx;
}

}  // namespace qm::config
