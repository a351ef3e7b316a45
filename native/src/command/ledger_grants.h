#pragma once
// Forgetting the linked ledger also withdraws what assistant clients were
// granted on it. The ledger room owns the command and the link record; the
// assistants room owns the grants. This is the seam between them: the
// assistants room implements it and the shell installs it.
#include <functional>

#include "base/result.h"
#include "command/command_context.h"

namespace qm {

class LedgerGrants {
 public:
  virtual ~LedgerGrants() = default;
  // Under the connector's lock, runs `unlink` (the link record goes), then
  // withdraws every grant that reads or edits the ledger.
  virtual Result<Done> forget_ledger(CommandContext& ctx, const std::function<Result<Done>()>& unlink) = 0;
};

// The installed keeper of the grants; nullptr until the shell installs one.
void install_ledger_grants(LedgerGrants& grants);
LedgerGrants* installed_ledger_grants();

}  // namespace qm
