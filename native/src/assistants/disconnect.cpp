/*
 * Takes access away by deleting a client's files from its connector folder and then taking the
 * managed entry out of its settings. A single client can be disconnected, or the ledger forgotten,
 * which runs the caller's unlink first and then visits the clients in turn. Both ways in hold the
 * connector lock throughout, so disconnect_client takes none itself and must be called with it
 * held.
 */
#include "assistants/disconnect.h"

#include "assistants/connector_folder.h"
#include "assistants/connector_lock.h"
#include "assistants/guarded_files.h"
#include "assistants/server_entry.h"

namespace qm::assistants {

Result<Done> disconnect_client(const ClientPaths& paths) {
  using R = Result<Done>;
  // The grant goes first, so a failure at any later step leaves the client without one.
  for (auto name : {kGrantName, kSummaryName, kScriptName}) {
    auto removed = remove_guarded_file(paths.connector_dir / name);
    if (!removed) return removed;
  }
  auto settings = read_guarded_file(paths.settings_file);
  if (!settings) return R::fail(settings.error());
  auto merged = merge_server_entry(client_spec(paths.client).settings_format, settings.value(),
                                   paths.connector_dir / kScriptName, std::nullopt);
  if (!merged) return R::fail(merged.error());
  // Without our entry the file is not written at all, not even re-formatted.
  if (!merged->entry_present) return Done{};
  return replace_file_atomically(paths.settings_file, settings.value(), merged->text);
}

Result<Done> assistant_disconnect(CommandContext& ctx, Client client) {
  auto lock = ConnectorLock::try_take();
  if (!lock) return Result<Done>::fail(kConnectorBusy);
  auto paths = resolve_client_paths(ctx, client);
  if (!paths) return Result<Done>::fail(paths.error());
  return disconnect_client(paths.value());
}

Result<Done> forget_ledger_and_revoke_grants(CommandContext& ctx, const std::function<Result<Done>()>& unlink) {
  using R = Result<Done>;
  auto lock = ConnectorLock::try_take();
  if (!lock) return R::fail(kConnectorBusy);
  // When unlinking fails, no grant has been touched yet.
  auto unlinked = unlink();
  if (!unlinked) return R::fail(unlinked.error());

  // One client's failure does not stop the loop; if the first and third fail, the others are still
  // handled and the third's sentence is returned.
  std::optional<std::string> last_failure;
  for (Client c : kClients) {
    auto paths = resolve_client_paths(ctx, c);
    if (!paths) {
      last_failure = paths.error();
      continue;
    }
    const auto grant_path = paths->connector_dir / kGrantName;
    auto grant_file = read_guarded_file(grant_path);
    if (!grant_file) {
      last_failure = grant_file.error();
      continue;
    }
    if (!grant_file.value()) continue;
    auto grant = parse_grant(*grant_file.value());
    // Only a grant that parses as summary mode is spared; an unreadable one is removed like a
    // ledger grant.
    if (grant && grant->mode == Mode::Summary) continue;
    auto removed = remove_guarded_file(grant_path);
    if (!removed) {
      last_failure = removed.error();
      continue;
    }
    // Whatever this leaves behind shows on the Connect page as a managed
    // client with an issue, which the user can disconnect.
    (void)disconnect_client(paths.value());
  }
  if (last_failure) return R::fail(*last_failure);
  return Done{};
}

namespace {

class ConnectorGrants final : public LedgerGrants {
 public:
  Result<Done> forget_ledger(CommandContext& ctx, const std::function<Result<Done>()>& unlink) override {
    return forget_ledger_and_revoke_grants(ctx, unlink);
  }
};

}  // namespace

LedgerGrants& ledger_grants() {
  static ConnectorGrants grants;
  return grants;
}

}  // namespace qm::assistants
