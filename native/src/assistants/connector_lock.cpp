/*
 * Keeps the lock as two atomic flags: taking it swaps the held flag from false to true, and the
 * guard's destructor clears it.
 */
#include "assistants/connector_lock.h"

#include <atomic>
#include <exception>

namespace qm::assistants {
namespace {

std::atomic<bool> g_held{false};
std::atomic<bool> g_broken{false};

}  // namespace

ConnectorLock::Guard::Guard() : active_(true), exceptions_at_start_(std::uncaught_exceptions()) {}

ConnectorLock::Guard::Guard(Guard&& o) noexcept : active_(o.active_), exceptions_at_start_(o.exceptions_at_start_) {
  o.active_ = false;
}

ConnectorLock::Guard::~Guard() {
  if (!active_) return;
  // Broken is set before held is cleared, so a taker that wins the freed flag still meets it in
  // the second check of try_take.
  if (std::uncaught_exceptions() > exceptions_at_start_) g_broken.store(true);
  g_held.store(false);
}

std::optional<ConnectorLock::Guard> ConnectorLock::try_take() {
  if (g_broken.load()) return std::nullopt;
  bool expected = false;
  if (!g_held.compare_exchange_strong(expected, true)) return std::nullopt;
  if (g_broken.load()) {
    g_held.store(false);
    return std::nullopt;
  }
  return Guard();
}

bool ConnectorLock::broken() { return g_broken.load(); }

void ConnectorLock::repair_for_tests() { g_broken.store(false); }

}  // namespace qm::assistants
