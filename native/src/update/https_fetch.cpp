/*
 * Runs one GET with libcurl and gathers the body in memory. fetch_https sets the limits on a fresh
 * handle and blocks in curl_easy_perform, while libcurl hands the received data to on_data; the
 * two share a Transfer. on_data reports progress, keeps the body under the cap and marks the
 * Transfer when the cap would be passed, so that fetch_https can tell this from other failures.
 * The body is handed out only after success.
 */
#include "update/https_fetch.h"

#include <curl/curl.h>

#include <cctype>
#include <memory>
#include <mutex>

#include "config/app_config.h"

namespace qm::update {
namespace {

struct Transfer {
  const FetchRequest* request;
  CURL* curl;
  std::string body;
  bool started = false;
  bool too_large = false;
};

// libcurl calls this as body data arrives, so a response without a body never reaches on_start.
size_t on_data(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  if (!t->started) {
    t->started = true;
    // Stays -1 when the server announces no length, and on_start then gets nullopt.
    curl_off_t length = -1;
    curl_easy_getinfo(t->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    if (t->request->on_start) {
      t->request->on_start(length >= 0 ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(length)) : std::nullopt);
    }
  }
  // Tested before the append, so the body never grows past max_bytes.
  if (t->body.size() + n > t->request->max_bytes) {
    t->too_large = true;
    return 0;  // ends the transfer
  }
  t->body.append(data, n);
  if (t->request->on_chunk) t->request->on_chunk(n);
  return n;
}

struct CurlFree {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};

}  // namespace

FetchOutcome fetch_https(const std::string& url, const FetchRequest& request) {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  FetchOutcome out;
  out.fault = FetchFault::Failed;
  std::unique_ptr<CURL, CurlFree> curl(curl_easy_init());
  if (!curl) return out;
  CURL* c = curl.get();
  Transfer t{&request, c, {}, false, false};
  const std::string agent = std::string(config::kProductName) + "/" + std::string(config::kVersion);
  bool set = curl_easy_setopt(c, CURLOPT_URL, url.c_str()) == CURLE_OK &&
             curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https") == CURLE_OK &&
             curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https") == CURLE_OK &&
             curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK &&
             curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L) == CURLE_OK &&
             curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK &&
             curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK &&
             curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L) == CURLE_OK &&
             curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
             curl_easy_setopt(c, CURLOPT_USERAGENT, agent.c_str()) == CURLE_OK &&
             curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.max_bytes)) == CURLE_OK &&
             curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_data) == CURLE_OK &&
             curl_easy_setopt(c, CURLOPT_WRITEDATA, &t) == CURLE_OK;
  // CAPATH is cleared as well, or libcurl could still accept certificates from its default
  // directory.
  if (set && !request.trust.ca_file.empty()) {
    set = curl_easy_setopt(c, CURLOPT_CAINFO, request.trust.ca_file.c_str()) == CURLE_OK &&
          curl_easy_setopt(c, CURLOPT_CAPATH, nullptr) == CURLE_OK;
  }
  if (set && request.whole_request) {
    set = curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, request.time_limit_ms) == CURLE_OK;
  } else if (set) {
    // libcurl takes this time in whole seconds and 0 would switch the stall check off: 500 ms
    // becomes 1 second, 2500 ms becomes 2.
    const long seconds = request.time_limit_ms < 1000 ? 1 : request.time_limit_ms / 1000;
    set = curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, request.time_limit_ms) == CURLE_OK &&
          curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L) == CURLE_OK &&
          curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, seconds) == CURLE_OK;
  }
  if (!set) return out;
  CURLcode rc = curl_easy_perform(c);
  // An announced length over the cap ends with CURLE_FILESIZE_EXCEEDED; without an announced
  // length, on_data's mark tells.
  if (t.too_large || rc == CURLE_FILESIZE_EXCEEDED) {
    out.fault = FetchFault::TooLarge;
    return out;
  }
  if (rc != CURLE_OK) return out;
  out.fault = FetchFault::None;
  out.body = std::move(t.body);
  return out;
}

bool is_https_url(const std::string& url) {
  static const std::string prefix = "https://";
  // The bare prefix with nothing after it is refused too.
  if (url.size() <= prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
  }
  return true;
}

}  // namespace qm::update
