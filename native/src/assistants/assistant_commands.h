#pragma once
// The three assistant-connector commands, called by the dispatcher after it
// has read and checked their arguments. `client` is one of the five client
// keys and `mode` one of the three mode keys.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "command/command_context.h"
#include "command/command_result.h"

namespace qm::assistants {

inline const std::vector<std::string_view> kClientKeys = {"codex", "claude", "cursor", "gemini", "claudeCode"};
inline const std::vector<std::string_view> kModeKeys = {"summary", "read", "edit"};

CommandResult assistant_status(CommandContext& ctx);
CommandResult assistant_connect(CommandContext& ctx, const std::string& client, const std::string& mode,
                                const std::optional<std::string>& snapshot);
CommandResult assistant_disconnect(CommandContext& ctx, const std::string& client);

}  // namespace qm::assistants
