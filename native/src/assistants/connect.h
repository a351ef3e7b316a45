#pragma once
// Connecting one client in one mode: the server script in its connector
// folder, the managed entry in its settings, the summary (summary mode) and
// the grant, written last. Connecting again with nothing changed rewrites
// no file and keeps the grant, so a running server goes on working.
#include <optional>
#include <string>

#include "assistants/client_table.h"
#include "assistants/records.h"
#include "base/result.h"
#include "command/command_context.h"

namespace qm::assistants {

inline constexpr std::size_t kSnapshotLimit = 524288;
inline constexpr std::string_view kSummaryFormat = "quillmoor.summary.v1";

// True when connected, false when the user declined the confirmation.
Result<bool> assistant_connect(CommandContext& ctx, Client client, Mode mode,
                               const std::optional<std::string>& snapshot);

// The checks, then the writes, under the connector lock. `target` is the
// one file the grant names.
Result<Done> apply_connection(const ClientPaths& paths, std::string_view script, const std::filesystem::path& node,
                              Mode mode, const std::string& target, const std::optional<std::string>& snapshot);

// The confirmation dialog's texts.
struct ConnectDialog {
  std::string title, message, confirm, decline;
};
ConnectDialog connect_dialog(Client client, Mode mode, const std::string& csv_path);

}  // namespace qm::assistants
