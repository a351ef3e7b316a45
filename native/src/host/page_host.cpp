/*
 * Turns a request address into a finished response from the embedded assets. serve_page_request
 * cleans the path, resolves it to a key, decompresses that asset, picks the content type and adds
 * the headers. Once a key is found, it alone and not the address decides type and policy, so a
 * path that falls back to another file is answered as that file. Failures become plain-text 404 or
 * 500 responses, and nothing is kept between requests.
 */
#include "host/page_host.h"

#include <algorithm>
#include <cctype>

#include "config/app_config.h"

namespace qm::host {
namespace {

// Gives 0 to 15, or -1 for a character that is no hex digit; 'F' gives 5 + 10 = 15.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes in a single pass: "%2541" becomes "%41" and is not decoded again. A malformed or cut-off
// escape such as "%4" at the end is kept as it stands.
std::string percent_decode(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size()) {
      int hi = hex_value(s[i + 1]), lo = hex_value(s[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        continue;
      }
    }
    out.push_back(s[i]);
  }
  return out;
}

bool ends_with(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// The size test comes first because substr throws when the offset lies past the end.
bool starts_with_bytes(std::string_view content, std::string_view sig, std::size_t offset = 0) {
  return content.size() >= offset + sig.size() && content.substr(offset, sig.size()) == sig;
}

// Media types recognised by the content's own first bytes.
std::string sniff(std::string_view c) {
  using namespace std::string_view_literals;
  // The sv suffix keeps the length of each signature, since some contain zero bytes that would end
  // an ordinary string.
  if (starts_with_bytes(c, "\x89PNG\r\n\x1a\n"sv)) return "image/png";
  if (starts_with_bytes(c, "\xff\xd8\xff"sv)) return "image/jpeg";
  if (starts_with_bytes(c, "GIF87a"sv) || starts_with_bytes(c, "GIF89a"sv)) return "image/gif";
  // Bytes 4 to 7 of a RIFF file hold its size, so the format's name is found at offset 8.
  if (starts_with_bytes(c, "RIFF"sv) && starts_with_bytes(c, "WEBP"sv, 8)) return "image/webp";
  // Two letters alone are a weak sign, so short content beginning with "BM" is not taken for an
  // image.
  if (starts_with_bytes(c, "BM"sv) && c.size() > 14) return "image/bmp";
  if (starts_with_bytes(c, "\x00\x00\x01\x00"sv) && c.size() > 6) return "image/x-icon";
  if (starts_with_bytes(c, "wOF2"sv)) return "application/font-woff2";
  if (starts_with_bytes(c, "wOFF"sv)) return "application/font-woff";
  if (starts_with_bytes(c, "\x00\x01\x00\x00\x00"sv)) return "application/font-sfnt";
  if (starts_with_bytes(c, "OTTO"sv)) return "application/font-sfnt";
  // The literal is split because "a" is a hex digit and would otherwise be read as part of the
  // escape.
  if (starts_with_bytes(c, "\x00" "asm"sv)) return "application/wasm";
  if (starts_with_bytes(c, "%PDF-"sv)) return "application/pdf";
  return "";
}

PageResponse plain_text_response(int status, std::string body) {
  PageResponse r;
  r.status = status;
  r.content_type = "text/plain";
  r.body = std::move(body);
  r.headers = {{"Content-Type", r.content_type}, {"X-Content-Type-Options", "nosniff"}};
  return r;
}

}  // namespace

std::string request_path(std::string_view address_path) {
  std::string_view p = address_path;
  auto cut = p.find_first_of("?#");
  // The cut is made before decoding, so an escaped "%3F" or "%23" stays part of the path.
  if (cut != std::string_view::npos) p = p.substr(0, cut);
  if (!p.empty() && p.back() == '/') p.remove_suffix(1);
  std::string decoded = percent_decode(p);
  if (decoded.empty()) return "index.html";
  if (decoded.front() == '/') decoded.erase(0, 1);
  return decoded.empty() ? "index.html" : decoded;
}

std::string resolve_asset_key(const AssetIndex& index, std::string_view path) {
  std::string base = "/";
  base.append(path);
  // The order is the priority: "help" tries "/help", "/help.html", "/help/index.html" and then
  // "/index.html". An unknown path therefore gets the main page with status 200, and a 404 arises
  // only when that page is missing as well.
  std::string candidates[4] = {base, base, base, "/index.html"};
  candidates[1].append(".html");
  candidates[2].append("/index.html");
  for (const std::string& key : candidates) {
    if (index.find(key)) return key;
  }
  return "";
}

std::string content_type_for(std::string_view key, std::string_view content) {
  std::string ext;
  auto slash = key.rfind('/');
  // Only the last path segment is searched for a dot, so one in a folder name is not taken for an
  // extension.
  std::string_view name = slash == std::string_view::npos ? key : key.substr(slash + 1);
  auto dot = name.rfind('.');
  if (dot != std::string_view::npos) ext = std::string(name.substr(dot + 1));
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char ch) { return std::tolower(ch); });

  if (ext == "css" || ext == "less" || ext == "sass" || ext == "styl") return "text/css";
  if (ext == "csv") return "text/csv";
  if (ext == "html") return "text/html";
  // The assistant server script ("cjs") is JavaScript too; answered as HTML,
  // the page would take it for the page itself standing in for a missing file.
  if (ext == "js" || ext == "mjs" || ext == "cjs") return "text/javascript";
  if (ext == "json") return "application/json";
  if (ext == "jsonld") return "application/ld+json";
  if (ext == "svg") return "image/svg+xml";
  if (ext == "txt") return "text/plain";

  // Images and fonts are recognised only here, by their bytes. Being ahead of the remaining
  // extensions, this also makes a ".bin" file with a PNG signature "image/png".
  std::string sniffed = sniff(content);
  if (!sniffed.empty()) return sniffed;

  if (ext == "bin") return "application/octet-stream";
  if (ext == "ico") return "image/vnd.microsoft.icon";
  if (ext == "mp4") return "video/mp4";
  if (ext == "rtf") return "application/rtf";
  return "text/html";
}

std::string page_policy(const AssetIndex& index, std::string_view key) {
  // Hashes of all scripts in the table go in, while inline hashes are limited to this page's own.
  std::vector<std::string> scripts = index.script_hashes();
  auto own_scripts = index.inline_hashes(key, false);
  scripts.insert(scripts.end(), own_scripts.begin(), own_scripts.end());
  // Inline styles are already allowed by 'unsafe-inline'; adding their hashes
  // to style-src would switch that off for the page's style attributes.
  return config::content_security_policy(scripts);
}

PageResponse serve_page_request(const AssetIndex& index, std::string_view address_path) {
  const std::string key = resolve_asset_key(index, request_path(address_path));
  const Asset* asset = key.empty() ? nullptr : index.find(key);
  if (!asset) return plain_text_response(404, "The page was not built into this program.");
  auto content = decompress(*asset);
  if (!content) return plain_text_response(500, "The embedded file is damaged.");
  PageResponse r;
  r.body = std::move(*content);
  // Must follow the move above, since the signature check reads the decompressed bytes from
  // r.body.
  r.content_type = content_type_for(key, r.body);
  r.headers.emplace_back("Content-Type", r.content_type);
  r.headers.emplace_back("Access-Control-Allow-Origin", std::string(config::kPageOrigin));
  r.headers.emplace_back("X-Content-Type-Options", "nosniff");
  // Tests the resolved key, so a request for "/help" answered by "/help.html" carries the policy
  // too.
  if (ends_with(key, ".html")) r.headers.emplace_back("Content-Security-Policy", page_policy(index, key));
  return r;
}

}  // namespace qm::host
