#include "ledger/write_drain.h"

namespace qm::ledger {

void drain_ledger_writes(std::chrono::milliseconds) {}

}  // namespace qm::ledger
