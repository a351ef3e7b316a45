#pragma once
#include <chrono>

namespace qm::ledger {

// Waits, at most `limit`, for ledger writes still in flight, so that closing
// the window never leaves a lock file behind. Called once as the program ends.
// Writes that would start after this call are refused.
void drain_ledger_writes(std::chrono::milliseconds limit);

// Marks one ledger write as in flight for its lifetime. `admitted()` is false
// once the program has begun to drain its writes; the write must then not
// touch the disk.
class WriteTicket {
 public:
  WriteTicket();
  ~WriteTicket();
  WriteTicket(const WriteTicket&) = delete;
  WriteTicket& operator=(const WriteTicket&) = delete;
  bool admitted() const { return admitted_; }

 private:
  bool admitted_;
};

// Test support: how many writes are in flight, and undoing a drain so that a
// test process can go on writing.
int ledger_writes_in_flight();
void reopen_ledger_writes_for_tests();

}  // namespace qm::ledger
