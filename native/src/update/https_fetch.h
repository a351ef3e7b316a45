#pragma once
// One GET over HTTPS with libcurl: https only, redirects only to https,
// certificates and host names checked, the body capped and a time limit.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace qm::update {

// Whose certificates are trusted: the system's store, or only the one
// certificate file a test build names.
struct FetchTrust {
  std::string ca_file;  // empty: the system's store
};

struct FetchRequest {
  std::size_t max_bytes = 0;
  long time_limit_ms = 0;
  // true: the whole request must end within the limit (the feed); false:
  // connecting must, and the transfer may not stall for that long (a package).
  bool whole_request = true;
  FetchTrust trust;
  // Called once the response starts, with its announced length if any.
  std::function<void(std::optional<std::uint64_t> length)> on_start;
  // Called for received bytes.
  std::function<void(std::size_t bytes)> on_chunk;
};

enum class FetchFault { None, Failed, TooLarge };

struct FetchOutcome {
  FetchFault fault = FetchFault::None;
  std::string body;
  bool ok() const { return fault == FetchFault::None; }
};

FetchOutcome fetch_https(const std::string& url, const FetchRequest& request);

// True for an address that begins with "https://" (any letter case).
bool is_https_url(const std::string& url);

}  // namespace qm::update
