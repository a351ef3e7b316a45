#pragma once
// Ending access: disconnecting one client (grant first, so a running server
// loses access at once, then the summary, the script and the managed
// entry), and forgetting the linked ledger, which withdraws every read or
// edit grant and keeps summary connections.
#include <functional>

#include "assistants/client_table.h"
#include "assistants/records.h"
#include "base/result.h"
#include "command/command_context.h"
#include "command/ledger_grants.h"

namespace qm::assistants {

Result<Done> disconnect_client(const ClientPaths& paths);

// Tries the connector lock once, then disconnects the client.
Result<Done> assistant_disconnect(CommandContext& ctx, Client client);

// Tries the connector lock once, runs `unlink` (the link record goes), then
// disconnects every client whose grant is not a readable summary grant.
// Every client is tried; the last failure, if any, is reported.
Result<Done> forget_ledger_and_revoke_grants(CommandContext& ctx, const std::function<Result<Done>()>& unlink);

// The connector's keeper of the grants, for the shell to install.
LedgerGrants& ledger_grants();

}  // namespace qm::assistants
