#include "assistants/assistant_commands.h"

#include "assistants/revoke.h"

// Until the connector is built, every call fails with its save sentence.
namespace qm::assistants {

CommandResult assistant_status(CommandContext&) { return CommandResult::failure(kConnectorNotSaved); }

CommandResult assistant_connect(CommandContext&, const std::string&, const std::string&,
                                const std::optional<std::string>&) {
  return CommandResult::failure(kConnectorNotSaved);
}

CommandResult assistant_disconnect(CommandContext&, const std::string&) { return CommandResult::failure(kConnectorNotSaved); }

}  // namespace qm::assistants
