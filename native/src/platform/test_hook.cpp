#include "platform/test_hook.h"

namespace qm::platform {
namespace {
std::function<void(const WindowParts&)>& slot() {
  static std::function<void(const WindowParts&)> hook;
  return hook;
}
}  // namespace

void set_window_ready_hook(std::function<void(const WindowParts&)> hook) { slot() = std::move(hook); }
const std::function<void(const WindowParts&)>& window_ready_hook() { return slot(); }

}  // namespace qm::platform
