// The desktop program's entry. Command-line arguments are ignored.
#include <cstdio>
#include <cstdlib>

#include "shell/startup.h"

#ifdef QM_AUTOMATION
void install_automation_hook();  // the window-test build only
#endif

int main() {
#ifdef QM_AUTOMATION
  install_automation_hook();
#endif
  int status = qm::shell::start_program();
  std::fflush(stdout);
  std::fflush(stderr);
  // Command workers may still be blocked in a dialog; end without waiting.
  std::_Exit(status);
}
