#pragma once
// The program's entry: builds the application, makes the generated context on
// a thread of its own, and runs the window until it closes.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "config/app_context.h"
#include "shell/dispatch.h"
#include "shell/setup.h"

namespace qm::shell {

// What is started: the command handler, the built-in services in order, and
// the setup hook.
struct AppBuilder {
  std::function<bool(CommandCall)> command_handler;
  std::vector<std::string> services;
  bool opener_link_script = false;
  std::function<Result<Done>(AppHandle&)> setup_hook;
};

// The builder with the command handler, the four services and the hook.
AppBuilder make_app_builder();

// Runs `body` on a thread with the given name and stack size and joins it at
// once. Its context, or the sentence that the thread could not be created or
// that the body ended by an exception.
Result<config::AppContext> build_context_on_thread(std::size_t stack_size, const char* name,
                                                   const std::function<config::AppContext()>& body);

// The whole start-up and run; returns the process exit status (0 when the
// window closed, 101 after a fatal start-up failure, with one line on stderr).
int run_application();

// The one sentence of a restart that cannot happen.
inline constexpr const char* kRestartFailed = "Could not restart Quillmoor.";

// Asks the process entry to start the program again once the window has
// closed and the run has ended as usual.
void restart_after_quit();

// The process entry: runs the application, then restarts it when asked.
int start_program();

}  // namespace qm::shell
