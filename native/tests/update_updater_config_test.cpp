// The updater's settings: the built-in feed and key, and refused settings.
#include <gtest/gtest.h>

#include <glib.h>

#include "base/glib_ptr.h"
#include "update/updater_config.h"

namespace {

// Parses the settings the program is built with, so a built-in key or feed address that the parser
// refuses fails here and not at a user's first update check.
TEST(UpdaterSettings, TheBuiltInKeyAndFeedAreValid) {
  auto parsed = qm::update::parse_updater_settings(qm::config::updater_settings());
  ASSERT_TRUE(parsed.ok()) << parsed.error();
  const auto& r = parsed.value();
  EXPECT_EQ(r.pubkey.key_id_hex, "F68284D1F1BE75DF");
  EXPECT_TRUE(r.require_signed_version);
  EXPECT_EQ(r.install_mode, "passive");
  // The length counts Base64 characters. A two-line key text such as `setting` builds below, with
  // a 16-digit id, has 56 + 57 = 113 bytes, which pads to 38 groups of 4, or 152.
  EXPECT_EQ(qm::config::updater_settings().pubkey.size(), 152u);
}

TEST(UpdaterSettings, BadSettingsAreRefused) {
  // Starts from the built-in settings, so only the replaced endpoints or key can cause a refusal.
  // Success and error come back as one string, which keeps each case to one comparison.
  auto with = [](std::vector<std::string> endpoints, std::string key) {
    auto s = qm::config::updater_settings();
    s.endpoints = std::move(endpoints);
    // An empty `key` keeps the built-in key, so the endpoint cases cannot fail on the key instead.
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

TEST(UpdaterSettings, TheKeyIdIsNamedAsMinisignPrintsIt) {
  // Key id bytes 11 22 33 44 55 66 77 0A: the number 0A77665544332211, which
  // minisign prints without its leading zero.
  const std::string key_line = "Ed" + std::string("\x11\x22\x33\x44\x55\x66\x77\x0A", 8) + std::string(32, '\x01');
  // Only the id named in the comment varies; the key line stays the same, so a different answer
  // can come only from the comparison of the two.
  auto setting = [&](const std::string& named) {
    qm::platform::GCharPtr line(g_base64_encode(reinterpret_cast<const guchar*>(key_line.data()), key_line.size()));
    const std::string text = "untrusted comment: minisign public key " + named + "\n" + line.get() + "\n";
    qm::platform::GCharPtr b64(g_base64_encode(reinterpret_cast<const guchar*>(text.data()), text.size()));
    auto r = qm::update::parse_minisign_pubkey(b64.get());
    return r.ok() ? r.value().key_id_hex : r.error();
  };
  EXPECT_EQ(setting("A77665544332211"), "0A77665544332211");
  EXPECT_EQ(setting("0A77665544332211"), "0A77665544332211");
  // A near miss, a sign, a prefix and no id at all. A lenient hexadecimal parser such as strtoull
  // would accept the 0x form as the right number, so the match has to be stricter than that.
  for (const char* other : {"A77665544332212", "-A77665544332211", "0xA77665544332211", ""}) {
    EXPECT_EQ(setting(other), "The updater public key\u2019s comment does not name its key id.") << other;
  }
}

}  // namespace
