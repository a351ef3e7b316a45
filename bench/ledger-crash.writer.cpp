// The native ledger writer of the crash bench: one write_ledger_csv of the
// text in a file onto a CSV, on a worker thread as the program runs its
// commands, with the program's own signal handling: SIGTERM, SIGINT and
// SIGHUP wait (bounded) for the write in flight, as the program's exit does.
//   ledger-crash-writer CSV TEXT-FILE EXPECTED-FINGERPRINT
// Status 0 written, 1 refused (the sentence on stderr), 128 + n after signal n.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "ledger/ledger_file.h"
#include "ledger/write_drain.h"
#include "shell/exit_signals.h"

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  qm::shell::install_exit_signals([](int signal) {
    qm::ledger::drain_ledger_writes(std::chrono::seconds(2));
    ::_exit(128 + signal);
  });
  std::ifstream in(argv[2], std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  int status = 0;
  std::thread worker([&] {
    auto r = qm::ledger::write_ledger_csv(argv[1], text.str(), std::string(argv[3]));
    if (!r) {
      std::fprintf(stderr, "%s\n", r.error().c_str());
      status = 1;
    }
  });
  worker.join();
  return status;
}
