#include "ledger/ledger_commands.h"

namespace qm::ledger {
namespace {
const char* const kAccess = "Could not access the linked CSV. Check the folder and its permissions.";
}

CommandResult ledger_pick(CommandContext&, bool, const std::string&) { return CommandResult::failure(kAccess); }
CommandResult ledger_read(CommandContext&) { return CommandResult::failure(kAccess); }
CommandResult ledger_write(CommandContext&, const std::string&, const std::string&) {
  return CommandResult::failure(kAccess);
}
CommandResult ledger_forget(CommandContext&) { return CommandResult::failure(kAccess); }

}  // namespace qm::ledger
