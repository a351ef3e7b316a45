#include "shell/exit_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

namespace qm::shell {
namespace {

int g_wake[2] = {-1, -1};

// Async-signal-safe: one byte into the pipe, read by the signal thread.
void note_signal(int signal) {
  const int saved = errno;
  const unsigned char b = static_cast<unsigned char>(signal);
  ssize_t ignored = ::write(g_wake[1], &b, 1);
  (void)ignored;
  errno = saved;
}

}  // namespace

void install_exit_signals(std::function<void(int signal)> on_signal) {
  if (g_wake[0] >= 0 || ::pipe2(g_wake, O_CLOEXEC | O_NONBLOCK) != 0) return;
  // The reading end blocks; the writing end never does, so a handler never waits.
  ::fcntl(g_wake[0], F_SETFL, 0);
  std::thread([fd = g_wake[0], on_signal = std::move(on_signal)] {
    unsigned char b = 0;
    ssize_t n;
    while ((n = ::read(fd, &b, 1)) < 0 && errno == EINTR) {
    }
    if (n == 1) on_signal(b);
  }).detach();
  struct sigaction sa {};
  sa.sa_handler = note_signal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  for (int s : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(s, &sa, nullptr);
}

}  // namespace qm::shell
