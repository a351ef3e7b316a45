#pragma once
// SIGTERM, SIGINT and SIGHUP end the program the ordinary way instead of at
// once: the handler only notes the signal, and a thread of its own then runs
// the caller's step (the program closes its window, which ends the loop and
// lets ledger writes in flight finish; see start_program).
#include <functional>

namespace qm::shell {

// Installs the handlers. `on_signal` runs once, on the signal thread, with the
// first signal's number; later signals are ignored. Children started by exec
// get the default handling back.
void install_exit_signals(std::function<void(int signal)> on_signal);

}  // namespace qm::shell
