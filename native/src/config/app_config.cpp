#include "config/app_config.h"

// Build settings; CMake passes the published values. The defaults keep a
// plain build working.
#ifndef QM_SERVICE_ORIGIN
#define QM_SERVICE_ORIGIN "https://app.quillmoor.com"
#endif
#ifndef QM_MAKER_SITE_ORIGIN
#define QM_MAKER_SITE_ORIGIN "https://www.vantreel.com"
#endif
#ifndef QM_NODE_DOWNLOAD_PAGE
#define QM_NODE_DOWNLOAD_PAGE "https://nodejs.org/en/download"
#endif
// The product database's origin comes from config/product-origin.txt, which
// the page build reads too; there is no second default here.
#ifndef QM_PRODUCT_ORIGIN
#error "QM_PRODUCT_ORIGIN is set by native/CMakeLists.txt from config/product-origin.txt"
#endif
#ifndef QM_UPDATER_ENDPOINT
#define QM_UPDATER_ENDPOINT "https://app.quillmoor.com/releases/latest.json"
#endif
// The public half of the release signing key; the private half is never in
// this repository.
#ifndef QM_UPDATER_PUBKEY
#define QM_UPDATER_PUBKEY                                                                                  \
  "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgRjY4Mjg0RDFGMUJFNzVERgpSV1RmZGI3eDBZU0M5cDN0TmFt" \
  "WG8wUHZPU2I0QjVTa2xORjVBR1Z4T21kbzJ5OGpSNXU5d2xMQQo="
#endif

namespace qm::config {

std::string_view service_origin() { return QM_SERVICE_ORIGIN; }
std::string_view maker_site_origin() { return QM_MAKER_SITE_ORIGIN; }
std::string_view node_download_page() { return QM_NODE_DOWNLOAD_PAGE; }
std::string_view product_origin() { return QM_PRODUCT_ORIGIN; }
std::string_view dev_server_url() {
#ifdef QM_DEV_SERVER_URL
  return QM_DEV_SERVER_URL;
#else
  return "";
#endif
}

UpdaterSettings updater_settings() {
  UpdaterSettings s;
  std::string endpoint = QM_UPDATER_ENDPOINT;
  if (!endpoint.empty()) s.endpoints.push_back(endpoint);
  s.pubkey = QM_UPDATER_PUBKEY;
  return s;
}

std::vector<CspDirective> csp_directives() {
  // connect-src leaves out the bridge's plain-http form: on this platform the
  // bridge is a script message handler, and an http://ipc.localhost source
  // would only let the page reach a local server on port 80.
  return {
      {"default-src", {"'self'"}},
      {"script-src", {"'self'", "'wasm-unsafe-eval'"}},
      {"worker-src", {"'self'"}},
      {"style-src", {"'self'", "'unsafe-inline'"}},
      {"img-src", {"'self'", "asset:", "data:", "blob:"}},
      {"font-src", {"'self'"}},
      {"connect-src", {"'self'", "ipc:", std::string(product_origin()) + "/api/v2/product/"}},
      {"object-src", {"'none'"}},
      {"base-uri", {"'none'"}},
      {"frame-src", {"'none'"}},
  };
}

std::string content_security_policy(const std::vector<std::string>& extra_script,
                                    const std::vector<std::string>& extra_style) {
  std::string out;
  for (auto& d : csp_directives()) {
    if (d.name == "script-src") d.sources.insert(d.sources.end(), extra_script.begin(), extra_script.end());
    if (d.name == "style-src") d.sources.insert(d.sources.end(), extra_style.begin(), extra_style.end());
    if (!out.empty()) out += "; ";
    out += d.name;
    for (const auto& s : d.sources) out += " " + s;
  }
  return out;
}

}  // namespace qm::config
