/*
 * Turns the configured updater settings into a checked registration. parse_updater_settings tests
 * the address, then has parse_minisign_pubkey decode the key, and the first fault ends the work
 * with its sentence. The key is Base64 within Base64: the outer layer gives a comment line and a
 * key line, and the key line gives the bytes.
 */
#include "update/updater_config.h"

#include <glib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "base/glib_ptr.h"
#include "update/minisign.h"
#include "update/update_messages.h"

namespace qm::update {
namespace {

std::string trim_line(std::string s) {
  while (!s.empty() && (s.back() == '\r' || s.back() == ' ')) s.pop_back();
  return s;
}

}  // namespace

Result<PublicKey> parse_minisign_pubkey(const std::string& base64_text) {
  using R = Result<PublicKey>;
  auto text = strict_base64_decode(base64_text);
  if (!text) return R::fail(kKeyNotBase64);
  auto nl = text->find('\n');
  if (nl == std::string::npos) return R::fail(kKeyNoKeyLine);
  std::string comment = trim_line(text->substr(0, nl));
  std::string rest = text->substr(nl + 1);
  auto nl2 = rest.find('\n');
  std::string key_line = trim_line(nl2 == std::string::npos ? rest : rest.substr(0, nl2));
  if (comment.rfind("untrusted comment:", 0) != 0) return R::fail(kKeyNoComment);
  auto raw = strict_base64_decode(key_line);
  // 42 bytes are the two algorithm letters, 8 of key id and 32 of key, which sets the offsets 2
  // and 10 below.
  if (!raw || raw->size() != 42 || (*raw)[0] != 'E' || (*raw)[1] != 'd') {
    return R::fail(kKeyNotEd25519);
  }
  PublicKey k;
  for (int i = 0; i < 8; ++i) k.key_id[i] = static_cast<std::uint8_t>((*raw)[2 + i]);
  for (int i = 0; i < 32; ++i) k.key[i] = static_cast<std::uint8_t>((*raw)[10 + i]);
  // The id is a little-endian number; minisign names it in hexadecimal
  // without leading zeros, so the comment's last word is compared as a number.
  std::uint64_t id = 0;
  // Goes from the last byte down, so the first ends up lowest: 01 02 and six zero bytes give
  // 0x201, which the comment may name as "201" or "0000000000000201".
  for (int i = 7; i >= 0; --i) id = (id << 8) | k.key_id[i];
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llX", static_cast<unsigned long long>(id));
  k.key_id_hex = hex;
  const std::string named = comment.substr(comment.find_last_of(' ') + 1);
  // At most 16 hex digits fit 64 bits, so strtoull cannot overflow, and the character check keeps
  // out the sign or "0x" it would accept.
  const bool hex_word = !named.empty() && named.size() <= 16 &&
                        named.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
  if (!hex_word || std::strtoull(named.c_str(), nullptr, 16) != id) {
    return R::fail(kKeyIdUnnamed);
  }
  return k;
}

Result<UpdaterRegistration> parse_updater_settings(const config::UpdaterSettings& settings) {
  using R = Result<UpdaterRegistration>;
  if (settings.endpoints.empty()) return R::fail(kNoEndpoints);
  UpdaterRegistration r;
  // Only the first endpoint is used; further ones are ignored.
  r.endpoint = settings.endpoints.front();
  platform::GErrorOut err;
  platform::GUriPtr uri(g_uri_parse(r.endpoint.c_str(), G_URI_FLAGS_NONE, err.out()));
  if (!uri) return R::fail(kInvalidEndpoint);
  std::string scheme = g_uri_get_scheme(uri.get()) ? g_uri_get_scheme(uri.get()) : "";
  bool has_host = g_uri_get_host(uri.get()) && *g_uri_get_host(uri.get());
  // The scheme is judged before the host, so an http address without a host is reported as
  // insecure.
  if (g_ascii_strcasecmp(scheme.c_str(), "https") != 0) {
    return R::fail(kInsecureEndpoint);
  }
  if (!has_host) return R::fail(kInvalidEndpoint);
  auto key = parse_minisign_pubkey(settings.pubkey);
  if (!key) return R::fail(key.error());
  r.pubkey = key.value();
  r.require_signed_version = settings.require_signed_version;
  r.install_mode = settings.windows_install_mode;
  return r;
}

}  // namespace qm::update
