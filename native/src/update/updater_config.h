#pragma once
// The updater's settings as the setup hook registers them: the feed address
// and the minisign public key, checked when the program starts.
#include <array>
#include <cstdint>
#include <string>

#include "base/result.h"
#include "config/app_config.h"

namespace qm::update {

struct PublicKey {
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 32> key{};  // Ed25519
  std::string key_id_hex;               // 16 upper-case hexadecimal digits
};

struct UpdaterRegistration {
  std::string endpoint;  // https feed address
  PublicKey pubkey;
  bool require_signed_version = true;
  std::string install_mode;
};

// The parsed public key, or the reason it cannot be used.
Result<PublicKey> parse_minisign_pubkey(const std::string& base64_text);

// Checks and parses the updater settings, or the sentence of the first fault.
Result<UpdaterRegistration> parse_updater_settings(const config::UpdaterSettings& settings);

}  // namespace qm::update
