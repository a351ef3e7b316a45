/*
 * Holds two process-wide values, a window-ready hook and the updater's test settings, each in a
 * function-local static created on first use. Setters replace the whole value and getters return a
 * reference to it, so set them before they are read.
 */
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

namespace {
UpdaterTestSettings& updater_slot() {
  static UpdaterTestSettings settings;
  return settings;
}
}  // namespace

void set_updater_test_settings(UpdaterTestSettings settings) { updater_slot() = std::move(settings); }
const UpdaterTestSettings& updater_test_settings() { return updater_slot(); }

}  // namespace qm::platform
