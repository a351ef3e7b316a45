#include "assistants/assistant_commands.h"

namespace qm::assistants {
namespace {
// Until the connector is built, every call fails with its save sentence.
const char* const kSaveFailed = "Could not save the connector. Check folder permissions and available space.";
}  // namespace

CommandResult assistant_status(CommandContext&) { return CommandResult::failure(kSaveFailed); }

CommandResult assistant_connect(CommandContext&, const std::string&, const std::string&,
                                const std::optional<std::string>&) {
  return CommandResult::failure(kSaveFailed);
}

CommandResult assistant_disconnect(CommandContext&, const std::string&) { return CommandResult::failure(kSaveFailed); }

}  // namespace qm::assistants
