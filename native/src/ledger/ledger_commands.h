#pragma once
// The four linked-ledger commands, called by the dispatcher after it has read
// and type-checked their arguments.
#include <string>

#include "command/command_context.h"
#include "command/command_result.h"

namespace qm::ledger {

CommandResult ledger_pick(CommandContext& ctx, bool create, const std::string& text);
CommandResult ledger_read(CommandContext& ctx);
CommandResult ledger_write(CommandContext& ctx, const std::string& expected, const std::string& text);
CommandResult ledger_forget(CommandContext& ctx);

}  // namespace qm::ledger
