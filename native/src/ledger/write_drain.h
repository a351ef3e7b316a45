#pragma once
#include <chrono>

namespace qm::ledger {

// Waits, at most `limit`, for ledger writes still in flight, so that closing
// the window never leaves a lock file behind. Called once as the program ends.
void drain_ledger_writes(std::chrono::milliseconds limit);

}  // namespace qm::ledger
