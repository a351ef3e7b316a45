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
  std::function<std::optional<std::string>(AppHandle&)> setup_hook;
};

// The builder with the command handler, the four services and the hook.
AppBuilder make_app_builder();

// Runs `body` on a thread with the given name and stack size and joins it at
// once. nullopt with `error` set when the thread could not be created;
// `failed` is set when the body ended by an exception.
std::optional<config::AppContext> build_context_on_thread(std::size_t stack_size, const char* name,
                                                          const std::function<config::AppContext()>& body,
                                                          std::string& error, bool& failed);

// The whole start-up and run; returns the process exit status (0 when the
// window closed, 101 after a fatal start-up failure, with one line on stderr).
int run_application();

// The process entry.
int start_program();

}  // namespace qm::shell
