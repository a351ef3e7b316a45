#pragma once
// What the Connect page shows for each client: whether it seems installed,
// whether the connector manages it and in which mode, whether something
// blocks it, and what to do about a problem. Reads only; takes no lock.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "assistants/client_table.h"
#include "assistants/records.h"
#include "base/result.h"
#include "command/command_context.h"

namespace qm::assistants {

struct ClientStatus {
  Client client;
  bool detected = false;
  bool managed = false;
  bool blocked = false;
  std::optional<Mode> mode;
  std::optional<std::string> issue;
};

struct AssistantStatus {
  std::vector<ClientStatus> clients;
  bool node = false;
};

// One client's state; never fails: every problem is `blocked` and `issue`.
ClientStatus probe_client_status(const ClientPaths& paths, std::optional<std::string_view> script);

// Compact JSON with the members in the order of the records above.
std::string serialize_assistant_status(const AssistantStatus& status);

// All five clients in order, or the first failure to resolve their paths.
Result<AssistantStatus> assistant_status(CommandContext& ctx);

}  // namespace qm::assistants
