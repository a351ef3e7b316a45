#pragma once
// Forgetting the linked ledger: the link record goes, and with it the access
// of every assistant client whose grant reads or edits the ledger.
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "command/command_context.h"
#include "command/ledger_grants.h"

namespace qm::assistants {

inline constexpr const char* kConnectorNotSaved = "Could not save the connector. Check folder permissions and available space.";
inline constexpr const char* kUnsafeSettings =
    "Could not safely read this client\u2019s settings. Check the file or use manual setup.";

enum class Mode { Summary, Read, Edit };

struct Grant {
  Mode mode;
  std::string file;
  std::string generation;
};

// Reads the content of an access.json; nothing on any refusal.
std::optional<Grant> parse_grant(std::string_view bytes);

// The connector folders under the app data folder's "assistants", in the
// order in which every walk over the clients visits them.
inline constexpr const char* kClientFolderIds[] = {"codex", "claude", "cursor", "gemini", "claude-code"};

// Tries the connector lock once, runs `unlink` (the link record goes), then
// withdraws every grant that is not a readable summary grant, with the
// connector's other files of that client (the client's own settings file is
// left as it is). Every client is tried; the last failure, if any, is
// reported.
Result<Done> forget_ledger_and_revoke_grants(CommandContext& ctx, const std::function<Result<Done>()>& unlink);

// The connector's keeper of the grants, for the shell to install.
LedgerGrants& ledger_grants();

}  // namespace qm::assistants
