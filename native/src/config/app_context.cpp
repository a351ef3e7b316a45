/*
 * Points a fresh context at the shared static permission list.
 */
#include "config/app_context.h"

namespace qm::config {

AppContext generate_app_context() {
  AppContext ctx;
  ctx.permissions = &permission_list();
  return ctx;
}

}  // namespace qm::config
