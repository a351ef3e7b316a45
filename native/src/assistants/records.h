#pragma once
// The connector's vocabulary: the five clients, the three access modes and
// the grant (access.json) that tells a connected client's server which mode
// it has and which one file that mode opens.
#include <array>
#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace qm::assistants {

// In the order in which every walk over the clients visits them.
enum class Client { Codex, Claude, Cursor, Gemini, ClaudeCode };
inline constexpr std::array<Client, 5> kClients = {Client::Codex, Client::Claude, Client::Cursor, Client::Gemini,
                                                   Client::ClaudeCode};
inline constexpr std::array<std::string_view, 5> kClientNames = {"codex", "claude", "cursor", "gemini", "claudeCode"};

enum class Mode { Summary, Read, Edit };
inline constexpr std::array<std::string_view, 3> kModeNames = {"summary", "read", "edit"};

std::string_view client_name(Client c);
std::string_view mode_name(Mode m);

// Exact names only: letter case matters and nothing is trimmed.
std::optional<Client> match_client_name(std::string_view name);
std::optional<Mode> match_mode_name(std::string_view name);

// The name a JSON value gives a client or a mode: a string, or an object of
// exactly one member whose value is null (the member's key is the name).
std::optional<std::string> variant_name(const nlohmann::json& value);

struct Grant {
  Mode mode;
  std::string file;        // the one file the mode opens, as an absolute path
  std::string generation;  // decimal nanoseconds since 1970 when first made
};

inline constexpr std::size_t kGrantTextLimit = 16384;

// Reads the content of an access.json: an object with "mode", "file" and
// "generation" once each, or an array of the three in that order. Nothing
// on any refusal; the reason is dropped.
std::optional<Grant> parse_grant(std::string_view bytes);

// The exact bytes stored in access.json: one compact JSON object, no white
// space, no line break at the end.
Result<std::string> grant_text(const Grant& grant);

// The generation of a grant made at `when`: nanoseconds since 1970 in
// decimal, "0" before 1970.
std::string generation_at(std::chrono::system_clock::time_point when);
std::string new_generation();

// Two paths name the same file when they agree part by part (repeated
// separators do not count).
bool same_path(std::string_view a, std::string_view b);

}  // namespace qm::assistants
