/*
 * Counts the ledger writes under way and, when the program ends, refuses new ones and waits for
 * the count to reach zero. Tickets and the drain share one state under one mutex, so a write is
 * either counted before closing or refused.
 */
#include "ledger/write_drain.h"

#include <condition_variable>
#include <mutex>

namespace qm::ledger {
namespace {

struct DrainState {
  std::mutex mu;
  std::condition_variable idle;
  int in_flight = 0;
  bool closing = false;
};

DrainState& state() {
  static DrainState s;  // never destroyed before the last write ends
  return s;
}

}  // namespace

WriteTicket::WriteTicket() {
  auto& s = state();
  std::lock_guard<std::mutex> lock(s.mu);
  admitted_ = !s.closing;
  if (admitted_) ++s.in_flight;
}

WriteTicket::~WriteTicket() {
  // A refused ticket was never counted, so it must not lower the count.
  if (!admitted_) return;
  auto& s = state();
  std::lock_guard<std::mutex> lock(s.mu);
  if (--s.in_flight == 0) s.idle.notify_all();
}

void drain_ledger_writes(std::chrono::milliseconds limit) {
  auto& s = state();
  std::unique_lock<std::mutex> lock(s.mu);
  s.closing = true;
  // Waiting releases the mutex, which lets tickets end meanwhile.
  s.idle.wait_for(lock, limit, [&] { return s.in_flight == 0; });
}

int ledger_writes_in_flight() {
  auto& s = state();
  std::lock_guard<std::mutex> lock(s.mu);
  return s.in_flight;
}

void reopen_ledger_writes_for_tests() {
  auto& s = state();
  std::lock_guard<std::mutex> lock(s.mu);
  s.closing = false;
}

}  // namespace qm::ledger
