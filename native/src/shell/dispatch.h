#pragma once
// The handler of the program's own eight commands.
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "command/command_context.h"
#include "command/command_result.h"

namespace qm::shell {

struct CommandCall {
  std::string name;
  nlohmann::json payload;                    // the arguments, by key
  std::shared_ptr<CommandContext> context;   // the application handle of the caller
  std::function<void(CommandResult)> respond;  // one-shot answer to the page
};

// True when `name` is one of the eight command names (exact, case-sensitive).
bool is_command_name(std::string_view name);

// The task of a call: reads the arguments, runs the body, answers once.
void run_command_task(CommandCall& call);

// Starts the matching command as a task on the shared runtime and returns true
// at once, or returns false (the call is left unanswered) for any other name.
bool dispatch_command(CommandCall call);
// The single-use form: takes the call over and dispatches it.
bool dispatch_command_once(CommandCall&& call);

// The text with which the shell rejects a call that no handler took.
std::string command_not_found(std::string_view name);

}  // namespace qm::shell
