/*
 * Checks a minisign signature text against one public key. verify_minisign undoes the outer
 * Base64, takes four lines from the result, decodes the second and the fourth, and compares the
 * key id before any cryptography. Two Ed25519 checks follow, the file first and then the trusted
 * comment, which is returned only when both hold. signed_version searches such a comment for the
 * version and checks no signature itself, so its input must already be verified.
 */
#include "update/minisign.h"

#include <openssl/evp.h>

#include <memory>

#include "update/update_messages.h"

namespace qm::update {
namespace {

constexpr std::size_t kSignatureLineBytes = 2 + 8 + 64;  // algorithm, key id, signature

// Gives -1 for '=' too, so padding is accepted only where the decoder handles it before calling
// this.
int base64_value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

struct PkeyFree {
  void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
};
struct MdCtxFree {
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};

// `sig` must point to at least 64 readable bytes. No digest is named at the init because Ed25519
// does its own hashing, and OpenSSL takes the message in a single call.
bool ed25519_verify(const PublicKey& key, const unsigned char* sig, std::string_view message) {
  std::unique_ptr<EVP_PKEY, PkeyFree> pkey(
      EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key.key.data(), key.key.size()));
  std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
  if (!pkey || !ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1) return false;
  return EVP_DigestVerify(ctx.get(), sig, 64, reinterpret_cast<const unsigned char*>(message.data()),
                          message.size()) == 1;
}

std::optional<std::string> blake2b512(std::string_view message) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  if (EVP_Digest(message.data(), message.size(), out, &len, EVP_blake2b512(), nullptr) != 1 || len != 64) {
    return std::nullopt;
  }
  return std::string(reinterpret_cast<char*>(out), len);
}

// The next line of `text` from `pos` without its line end (LF or CR LF).
std::optional<std::string> next_line(const std::string& text, std::size_t& pos) {
  // A line end at the very end of the text yields no further empty line.
  if (pos >= text.size()) return std::nullopt;
  auto nl = text.find('\n', pos);
  std::string line = text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
  pos = nl == std::string::npos ? text.size() : nl + 1;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace

std::optional<std::string> strict_base64_decode(std::string_view text) {
  if (text.empty() || text.size() % 4 != 0) return std::nullopt;
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    int v[4];
    int pad = 0;
    for (int j = 0; j < 4; ++j) {
      char c = text[i + j];
      // Padding counts only in the third or fourth place of the last group; elsewhere '=' fails as
      // an unknown character.
      if (c == '=' && last && j >= 2) {
        v[j] = 0;
        ++pad;
        continue;
      }
      if (pad > 0) return std::nullopt;  // data after padding
      v[j] = base64_value(c);
      if (v[j] < 0) return std::nullopt;
    }
    // Four 6-bit values make 24 bits, and each '=' drops one byte from the end. "TWE=" has the
    // values 19, 22, 4 and 0, so n is 0x4D6100 and the output is 4D 61, "Ma".
    unsigned n = (unsigned(v[0]) << 18) | (unsigned(v[1]) << 12) | (unsigned(v[2]) << 6) | unsigned(v[3]);
    out.push_back(static_cast<char>((n >> 16) & 0xFF));
    if (pad < 2) out.push_back(static_cast<char>((n >> 8) & 0xFF));
    if (pad < 1) out.push_back(static_cast<char>(n & 0xFF));
  }
  return out;
}

Result<std::string> verify_minisign(const PublicKey& key, std::string_view message, const std::string& signature_base64) {
  using R = Result<std::string>;
  auto text = strict_base64_decode(signature_base64);
  if (!text) return R::fail(kSignatureNotBase64);
  std::size_t pos = 0;
  // The four calls must keep this order, since each moves `pos` on to the next line.
  auto untrusted = next_line(*text, pos);
  auto sig_line = next_line(*text, pos);
  auto trusted = next_line(*text, pos);
  auto global_line = next_line(*text, pos);
  const std::string trusted_prefix = "trusted comment: ";
  if (!untrusted || untrusted->rfind("untrusted comment:", 0) != 0 || !sig_line || !trusted ||
      trusted->rfind(trusted_prefix, 0) != 0 || !global_line) {
    return R::fail(kSignatureUnreadable);
  }
  auto sig = strict_base64_decode(*sig_line);
  auto global = strict_base64_decode(*global_line);
  if (!sig || !global) return R::fail(kSignatureNotBase64);
  // The fixed sizes are settled here because the code below reads at offsets 2 and 10 and passes
  // bare pointers to 64 bytes.
  if (sig->size() != kSignatureLineBytes || global->size() != 64) return R::fail(kSignatureUnreadable);

  const std::string algorithm = sig->substr(0, 2);
  if (algorithm != "ED" && algorithm != "Ed") return R::fail(kSignatureUnreadable);
  // Compared ahead of the signature, so a package signed with a different key gets its own
  // sentence and not the one for a mismatch.
  if (sig->compare(2, 8, reinterpret_cast<const char*>(key.key_id.data()), 8) != 0) return R::fail(kOtherKey);
  const auto* signature = reinterpret_cast<const unsigned char*>(sig->data() + 10);

  bool file_ok = false;
  if (algorithm == "ED") {
    // A failed digest leaves file_ok false, so it is refused like a wrong signature.
    auto digest = blake2b512(message);
    file_ok = digest && ed25519_verify(key, signature, *digest);
  } else {
    file_ok = ed25519_verify(key, signature, message);
  }
  if (!file_ok) return R::fail(kSignatureInvalid);

  // The trusted comment counts only once the global signature binds it to
  // the file's signature.
  std::string comment = trusted->substr(trusted_prefix.size());
  // The global signature covers the 64 signature bytes, without algorithm and key id, followed
  // directly by the comment without its prefix.
  std::string signed_text(sig->data() + 10, 64);
  signed_text += comment;
  if (!ed25519_verify(key, reinterpret_cast<const unsigned char*>(global->data()), signed_text)) {
    return R::fail(kSignatureInvalid);
  }
  return comment;
}

// Splits at spaces and tabs: "timestamp:1 version:1.2.3" gives "1.2.3". A bare "version:" is
// passed over and the search goes on. The text after the prefix is returned as written, not parsed
// as a version.
std::optional<std::string> signed_version(const std::string& trusted_comment) {
  const std::string prefix = "version:";
  std::size_t pos = 0;
  while (pos < trusted_comment.size()) {
    auto start = trusted_comment.find_first_not_of(" \t", pos);
    if (start == std::string::npos) break;
    auto end = trusted_comment.find_first_of(" \t", start);
    std::string token = trusted_comment.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (token.rfind(prefix, 0) == 0 && token.size() > prefix.size()) return token.substr(prefix.size());
    pos = end == std::string::npos ? trusted_comment.size() : end;
  }
  return std::nullopt;
}

}  // namespace qm::update
