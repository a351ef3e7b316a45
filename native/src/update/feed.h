#pragma once
// The release feed: a JSON document with `version`, `notes`, `pub_date` and
// `platforms` (a target key to `url` and `signature`). This system's target
// key is "linux-x86_64".
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "base/result.h"

namespace qm::update {

inline constexpr const char* kTarget = "linux-x86_64";

// A newer release for this system, as the feed announced it.
struct ReleaseInfo {
  std::string version;          // announced
  std::string current_version;  // this program's
  std::string date;             // `pub_date`, or empty
  std::string notes;            // `notes`, or empty
  nlohmann::json raw;           // the whole feed
  std::string url;              // the package, https
  std::string signature;        // Base64 of the package's minisign signature
};

// Nothing when the feed's version is not strictly newer than `current`;
// the sentence of the fault when the feed is not a valid one.
Result<std::optional<ReleaseInfo>> read_feed(const std::string& text, const std::string& current);

}  // namespace qm::update
