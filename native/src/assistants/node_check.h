#pragma once
// Finding Node.js, which runs the assistant server, and checking that it is
// version 22 or later. Only a fixed list of places is looked at, never the
// search path, and nothing of a client's settings is ever run.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "command/command_context.h"

namespace qm::assistants {

inline const std::vector<std::filesystem::path> kNodeLocations = {"/usr/local/bin/node", "/usr/bin/node",
                                                                  "/snap/bin/node"};
inline constexpr unsigned kMinimumNodeMajor = 22;
inline constexpr std::chrono::milliseconds kNodeVersionTimeLimit{10000};

// The first location that is a file (links followed), or nothing.
std::optional<std::filesystem::path> find_node(const std::vector<std::filesystem::path>& locations);
// The context's locations, or the fixed list.
std::optional<std::filesystem::path> find_node(CommandContext& ctx);

// Whether `node --version` printed a version of at least 22: "v", then the
// major version up to the first "." as an unsigned 32-bit number (an
// optional "+", digits only), after trimming white space.
bool node_version_ok(std::string_view output);

// Runs `node --version` with NODE_OPTIONS and NODE_PATH removed from the
// environment, no input, both outputs drained and capped, every other
// descriptor closed, and a time limit after which it is killed. The child
// is always reaped. Any failure is the update sentence.
Result<Done> check_node_version(const std::filesystem::path& node,
                                std::chrono::milliseconds limit = kNodeVersionTimeLimit);

}  // namespace qm::assistants
