// The updater's settings: the built-in feed and key, and refused settings.
#include <gtest/gtest.h>

#include "update/updater_config.h"

namespace {

TEST(UpdaterSettings, TheBuiltInKeyAndFeedAreValid) {
  auto parsed = qm::update::parse_updater_settings(qm::config::updater_settings());
  ASSERT_TRUE(parsed.ok()) << parsed.error();
  const auto& r = parsed.value();
  EXPECT_EQ(r.pubkey.key_id_hex, "F68284D1F1BE75DF");
  EXPECT_TRUE(r.require_signed_version);
  EXPECT_EQ(r.install_mode, "passive");
  EXPECT_EQ(qm::config::updater_settings().pubkey.size(), 152u);
}

TEST(UpdaterSettings, BadSettingsAreRefused) {
  auto with = [](std::vector<std::string> endpoints, std::string key) {
    auto s = qm::config::updater_settings();
    s.endpoints = std::move(endpoints);
    if (!key.empty()) s.pubkey = std::move(key);
    auto r = qm::update::parse_updater_settings(s);
    return r.ok() ? std::string("ok") : r.error();
  };
  EXPECT_EQ(with({}, ""), "Updater does not have any endpoints set.");
  EXPECT_EQ(with({"ftp://x/releases/latest.json"}, ""),
            "The configured updater endpoint must use a secure protocol like `https`.");
  EXPECT_EQ(with({"https://app.quillmoor.com/releases/latest.json"}, "not base64!"),
            "The updater public key is not valid Base64.");
  // "untrusted comment: minisign public key 0000000000000000\nRWQ=\n": a key line too short.
  EXPECT_EQ(with({"https://a.example/releases/latest.json"},
                 "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgMDAwMDAwMDAwMDAwMDAwMApSV1E9Cg=="),
            "The updater public key is not an Ed25519 minisign key.");
}

}  // namespace
