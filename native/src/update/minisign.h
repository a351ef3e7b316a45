#pragma once
// Minisign signatures checked with OpenSSL: the key id, the Ed25519
// signature over the file (the prehashed "ED" form over its BLAKE2b-512
// digest, or the legacy "Ed" form over the bytes themselves), then the global
// signature over that signature and the trusted comment.
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "update/updater_config.h"

namespace qm::update {

// Standard Base64 with padding, every character checked; nullopt otherwise.
std::optional<std::string> strict_base64_decode(std::string_view text);

// Checks `message` against the signature (Base64 of the whole signature file
// text) and gives the verified trusted comment, or the sentence of the fault.
Result<std::string> verify_minisign(const PublicKey& key, std::string_view message, const std::string& signature_base64);

// The X.Y.Z of the first "version:X.Y.Z" token of a trusted comment.
std::optional<std::string> signed_version(const std::string& trusted_comment);

}  // namespace qm::update
