#pragma once
// The application's fixed configuration, made when the program is built.
// Nothing here changes while the program runs.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qm::config {

inline constexpr std::string_view kProductName = "Quillmoor";
inline constexpr std::string_view kVersion = "1.0.4";
inline constexpr std::string_view kIdentifier = "com.vantreel.quillmoor";

struct Rgba {
  std::uint8_t r, g, b, a;
};

struct WindowConfig {
  std::string_view label = "main";
  std::string_view title = "Quillmoor";
  int width = 1330, height = 890;          // inner (web view) size at start, logical pixels
  int min_width = 520, min_height = 540;   // never smaller
  Rgba background{0xEC, 0xEE, 0xF2, 0xFF};
  bool resizable = true;
};

// The page scheme and origin. The origin owns the page's local storage, so it
// never changes between versions.
inline constexpr std::string_view kPageScheme = "quillmoor";
inline constexpr std::string_view kPageHost = "localhost";
inline constexpr std::string_view kPageOrigin = "quillmoor://localhost";

// Addresses chosen by whoever publishes the program (build settings).
std::string_view service_origin();      // the product's web service, https
std::string_view maker_site_origin();   // the maker's web site, https
std::string_view node_download_page();  // the Node.js download page
std::string_view product_origin();      // the product database used by receipts, https
// The development server the window loads instead of the embedded page, in a
// build made for development only; empty otherwise.
std::string_view dev_server_url();

struct UpdaterSettings {
  std::vector<std::string> endpoints;
  std::string pubkey;  // Base64 of the two-line minisign public-key text
  bool require_signed_version = true;
  std::string windows_install_mode = "passive";
};
UpdaterSettings updater_settings();

// The content security policy's ten directives, in order, before the page
// host adds the hashes and nonces of a served page.
struct CspDirective {
  std::string name;
  std::vector<std::string> sources;
};
std::vector<CspDirective> csp_directives();

// The policy text: directives joined by "; ", each "name source source...".
// `extra_script` and `extra_style` are appended to script-src and style-src.
std::string content_security_policy(const std::vector<std::string>& extra_script = {},
                                    const std::vector<std::string>& extra_style = {});

}  // namespace qm::config
