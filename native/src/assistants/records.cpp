/*
 * Converts the connector's clients, modes and grants to and from their stored text. Names come
 * from constant tables indexed by enum value, so the tables and enums must keep the same order.
 * Reading a grant accepts several forms, writing produces just one, and what cannot be read or
 * written exactly is refused, not repaired.
 */
#include "assistants/records.h"

#include <filesystem>
#include <set>

#include "assistants/connector_messages.h"
#include "platform/utf8.h"

namespace qm::assistants {

std::string_view client_name(Client c) { return kClientNames[static_cast<std::size_t>(c)]; }
std::string_view mode_name(Mode m) { return kModeNames[static_cast<std::size_t>(m)]; }

std::optional<Client> match_client_name(std::string_view name) {
  for (std::size_t i = 0; i < kClientNames.size(); ++i) {
    if (kClientNames[i] == name) return kClients[i];
  }
  return std::nullopt;
}

std::optional<Mode> match_mode_name(std::string_view name) {
  for (std::size_t i = 0; i < kModeNames.size(); ++i) {
    if (kModeNames[i] == name) return static_cast<Mode>(i);
  }
  return std::nullopt;
}

std::optional<std::string> variant_name(const nlohmann::json& v) {
  if (v.is_string()) return v.get<std::string>();
  // {"read": null} gives "read"; {} and {"read": 1} give nothing. The size test comes first
  // because begin() of an empty object has no value to look at.
  if (v.is_object() && v.size() == 1 && v.begin().value().is_null()) return v.begin().key();
  return std::nullopt;
}

std::optional<Grant> parse_grant(std::string_view bytes) {
  // The JSON reader would skip a byte-order mark; a grant must not have one.
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") return std::nullopt;
  bool repeated = false;
  std::set<std::string> keys;
  // The parsed object keeps one member per key, so a repeat would not show in its size; it has to
  // be caught while parsing. Depth 1 is the outer object, so keys inside a "mode" object are not
  // counted.
  auto watch = [&](int depth, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
    if (depth == 1 && event == nlohmann::json::parse_event_t::key) {
      if (!keys.insert(parsed.get<std::string>()).second) repeated = true;
    }
    return true;
  };
  nlohmann::json doc = nlohmann::json::parse(bytes.begin(), bytes.end(), watch, /*allow_exceptions=*/false);
  if (doc.is_discarded() || repeated) return std::nullopt;
  const nlohmann::json *mode, *file, *generation;
  if (doc.is_object()) {
    // Exactly three members with all three names present leaves no room for an unknown one.
    if (doc.size() != 3 || !doc.contains("mode") || !doc.contains("file") || !doc.contains("generation")) {
      return std::nullopt;
    }
    mode = &doc["mode"];
    file = &doc["file"];
    generation = &doc["generation"];
  } else if (doc.is_array() && doc.size() == 3) {
    mode = &doc[0];
    file = &doc[1];
    generation = &doc[2];
  } else {
    return std::nullopt;
  }
  auto name = variant_name(*mode);
  auto m = name ? match_mode_name(*name) : std::nullopt;
  if (!m || !file->is_string() || !generation->is_string()) return std::nullopt;
  return Grant{*m, file->get<std::string>(), generation->get<std::string>()};
}

Result<std::string> grant_text(const Grant& grant) {
  using R = Result<std::string>;
  // Must come before dump, which throws on invalid UTF-8.
  if (!platform::is_valid_utf8(grant.file) || !platform::is_valid_utf8(grant.generation)) {
    return R::fail(msg::kNotSaved);
  }
  // The library escapes only quotes, backslashes and control characters
  // (\u00xx in lower case) and writes every other character as its bytes.
  auto text = [](const std::string& s) { return nlohmann::json(s).dump(-1, ' ', false); };
  std::string out = "{\"mode\":\"" + std::string(mode_name(grant.mode)) + "\",\"file\":" + text(grant.file) +
                    ",\"generation\":" + text(grant.generation) + "}";
  // Measured on the finished text, so escaping counts: each quote or backslash in the path takes
  // two bytes.
  if (out.size() > kGrantTextLimit) return R::fail(msg::kShorterPath);
  return out;
}

std::string generation_at(std::chrono::system_clock::time_point when) {
  using namespace std::chrono;
  const auto since = when.time_since_epoch();
  if (since.count() < 0) return "0";
  const auto secs = duration_cast<seconds>(since);
  const auto nanos = duration_cast<nanoseconds>(since - secs);
  // 128 bits keep the product exact for any number of seconds. A time 1.5 s after 1970 gives 1 *
  // 1000000000 + 500000000, so "1500000000".
  unsigned __int128 total = static_cast<unsigned __int128>(secs.count()) * 1000000000u +
                            static_cast<unsigned __int128>(nanos.count());
  if (total == 0) return "0";
  std::string digits;
  while (total > 0) {
    // Digits come out lowest first, hence the insertion at the front. Zero would leave the text
    // empty and is answered above.
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(total % 10)));
    total /= 10;
  }
  return digits;
}

std::string new_generation() { return generation_at(std::chrono::system_clock::now()); }

bool same_path(std::string_view a, std::string_view b) {
  // Compares text only, without looking at the disk: "/a//b" equals "/a/b", but "/a/./b" does not,
  // and links are not followed.
  return std::filesystem::path(a) == std::filesystem::path(b);
}

}  // namespace qm::assistants
