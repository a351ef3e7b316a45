/*
 * Keeps one unowned pointer in an atomic, so the installed object must outlive its users.
 */
#include "command/ledger_grants.h"

#include <atomic>

namespace qm {
namespace {

std::atomic<LedgerGrants*> installed{nullptr};

}  // namespace

void install_ledger_grants(LedgerGrants& grants) { installed.store(&grants); }

LedgerGrants* installed_ledger_grants() { return installed.load(); }

}  // namespace qm
