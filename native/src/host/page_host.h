#pragma once
// Serves the embedded page to the window's web view under the page scheme.
// Pure: the platform layer turns a PageResponse into the web view's answer.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/assets.h"

namespace qm::host {

// Steps 1-2 of serving: the path of a request address (query and fragment
// dropped, one trailing "/" dropped, percent escapes decoded, leading "/"
// dropped, empty path -> "index.html").
std::string request_path(std::string_view address_path);

// Step 3: the key that is served for a request path: the path itself, then
// path + ".html", path + "/index.html", then "index.html". Keys carry the
// leading "/". Empty when not even the page exists.
std::string resolve_asset_key(const AssetIndex& index, std::string_view path);

// The content type of a served key, by extension first, then by the content's
// own signature, then by the remaining extensions (anything else: text/html).
std::string content_type_for(std::string_view key, std::string_view content);

struct PageResponse {
  int status = 200;
  std::string body;
  std::string content_type;
  std::vector<std::pair<std::string, std::string>> headers;
};

// Answers a request whose address path (with query or fragment) is `address_path`.
PageResponse serve_page_request(const AssetIndex& index, std::string_view address_path);

// The policy sent with an HTML page: the configured policy plus the script
// hashes of the table and the page's own inline hashes.
std::string page_policy(const AssetIndex& index, std::string_view key);

}  // namespace qm::host
