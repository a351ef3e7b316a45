// The updater against a local HTTPS server: a signed release is found,
// verified and installed; every refusal leaves the executable as it was.
#include <elf.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <functional>

#include <nlohmann/json.hpp>

#include "ledger_test_support.h"
#include "shell/plugin_services.h"
#include "update/minisign.h"
#include "update/semver.h"
#include "update/update_messages.h"
#include "update/updater.h"
#include "update_test_support.h"

using namespace qm::update;
using qm::testing::MinisignKey;
using qm::testing::TestServer;

namespace {

// What the executable holds before an install. No package in these tests has the same text, so
// finding it again proves that nothing was replaced.
const char* const kOld = "#!/bin/sh\necho old program\n";

// An ELF header like the build's program (64-bit, little-endian, x86-64,
// position independent) and one program header, then `body`; `edit` changes
// the header first.
std::string elf_file(const std::string& body, const std::function<void(Elf64_Ehdr&)>& edit = {}) {
  // Value-initialised, so fields not set below are zero and the same header comes out each time.
  Elf64_Ehdr h{};
  std::memcpy(h.e_ident, ELFMAG, SELFMAG);
  h.e_ident[EI_CLASS] = ELFCLASS64;
  h.e_ident[EI_DATA] = ELFDATA2LSB;
  h.e_ident[EI_VERSION] = EV_CURRENT;
  h.e_ident[EI_OSABI] = ELFOSABI_GNU;
  h.e_type = ET_DYN;
  h.e_machine = EM_X86_64;
  h.e_version = EV_CURRENT;
  h.e_entry = 0x1000;
  // The program header table starts right after the 64-byte ELF header; its one 56-byte entry ends
  // at offset 120, where `body` begins.
  h.e_phoff = sizeof h;
  h.e_ehsize = sizeof h;
  h.e_phentsize = sizeof(Elf64_Phdr);
  h.e_phnum = 1;
  // Runs last so that it can override any field above. The default `edit` is empty, and calling an
  // empty std::function would throw.
  if (edit) edit(h);
  return std::string(reinterpret_cast<const char*>(&h), sizeof h) + std::string(sizeof(Elf64_Phdr), '\0') + body;
}

// Gives each test a fresh folder, certificate, server, signing key and old executable. The members
// depend on the order of declaration: `dir` comes first because the others place files in it, and
// `cert` comes before the server that is given its address.
class UpdaterTest : public ::testing::Test {
 protected:
  qm::testing::TempDir dir;
  qm::testing::TestCertificate cert{dir / "test-ca.pem"};
  TestServer server{&cert};
  MinisignKey key{dir, "release"};
  // A folder of its own for the executable, apart from the key, certificate and package files, so
  // that a listing of it shows anything an install leaves behind.
  std::string app_dir = dir / "app";
  std::string exe = app_dir + "/quillmoor";
  std::string package_file = dir / "package";
  // The size is 120 bytes of headers plus 12 + 100000 + 1 of body, 100133 in all, far above the
  // 1000-byte cap that one test sets.
  std::string package = elf_file("new program\n" + std::string(100000, '#') + "\n");

  void SetUp() override {
    std::filesystem::create_directory(app_dir);
    qm::testing::write_file(exe, kOld);
    ::chmod(exe.c_str(), 0755);
    // Signing reads this file while the server sends a string, so a test that changes the package
    // must change both, or the signature will not match.
    qm::testing::write_file(package_file, package);
  }

  // Builds the registration directly, without parse_updater_settings, so an endpoint which that
  // parser would refuse can still reach the updater. It throws on a bad key because gtest's ASSERT
  // macros cannot be used in a function that returns a value.
  UpdaterSetup setup(const std::string& endpoint) {
    auto pub = parse_minisign_pubkey(key.setting());
    if (!pub) throw std::runtime_error(pub.error());
    UpdaterSetup s;
    s.registration.endpoint = endpoint;
    s.registration.pubkey = pub.value();
    // The tests' versions are chosen around this one: 1.0.5 is newer, 1.0.4 equal, 1.0.3 and
    // 1.0.4-rc.1 older.
    s.current_version = "1.0.4";
    s.executable = exe;
    s.trust.ca_file = cert.pem_path;
    return s;
  }

  static std::string feed(const std::string& version, const std::string& url, const std::string& signature,
                          const char* target = kTarget) {
    // Nested pairs whose first element is a string become JSON objects, so "platforms" holds a
    // single member named by `target`. Naming another system there leaves the feed without a
    // package for this one.
    return nlohmann::json{{"version", version},
                          {"notes", "Fixes."},
                          {"pub_date", "2026-12-01T10:00:00Z"},
                          {"platforms", {{target, {{"url", url}, {"signature", signature}}}}}}
        .dump();
  }

  // Serves a feed for `version` and the package, and installs the release it announces.
  std::string serve_and_install(const std::string& version, const std::string& signature,
                                const std::string& served_package, UpdaterSetup s) {
    // The endpoint in `s` must be this server's /releases/latest.json, since the feed is served
    // only there.
    server.route("/pkg", {200, served_package});
    server.route("/releases/latest.json", {200, feed(version, server.url("/pkg"), signature)});
    Updater updater(std::move(s));
    auto checked = updater.check(5000);
    // The "check: " prefix separates a failed check from a refused install, so a case that expects
    // an install error cannot pass because its feed was refused.
    if (!checked) return "check: " + checked.error();
    if (!checked.value()) return "check: nothing";
    // The rid from the check is the only link to the install, so both calls must go to the same
    // Updater.
    auto installed = updater.download_and_install(checked.value()->rid, {});
    return installed ? "installed" : installed.error();
  }

  // Compares the folder listing as well as the content: a temporary or backup file left beside the
  // executable fails the test too.
  void expect_untouched() {
    EXPECT_EQ(qm::testing::read_file(exe), kOld);
    EXPECT_EQ(qm::testing::entries(app_dir), std::set<std::string>{"quillmoor"});
  }
};

TEST_F(UpdaterTest, ASignedReleaseInBothSignatureFormsIsFoundAndInstalled) {
  for (bool legacy : {false, true}) {
    SCOPED_TRACE(legacy ? "legacy Ed form" : "prehashed ED form");
    // The first pass has already installed the package, so the old program is put back; otherwise
    // the second pass could succeed without installing anything.
    qm::testing::write_file(exe, kOld);
    server.route("/pkg", {200, package});
    server.route("/releases/latest.json",
                 {200, feed("1.0.5", server.url("/pkg"), key.sign(package_file, "timestamp:1 version:1.0.5", legacy))});
    Updater updater(setup(server.url("/releases/latest.json")));

    auto checked = updater.check(5000);
    ASSERT_TRUE(checked.ok()) << checked.error();
    // A check has three outcomes: an error, success with no value when there is nothing to
    // install, and success with a release. Both assertions are needed before the release is read.
    ASSERT_TRUE(checked.value().has_value());
    const auto& release = *checked.value();
    EXPECT_EQ(release.info.version, "1.0.5");
    EXPECT_EQ(release.info.current_version, "1.0.4");
    EXPECT_EQ(release.info.notes, "Fixes.");
    EXPECT_EQ(release.info.date, "2026-12-01T10:00:00Z");

    std::vector<std::string> events;
    std::size_t received = 0;
    InstallProgress progress;
    progress.started = [&](std::optional<std::uint64_t> length) {
      // A missing length is recorded as 0, which then fails the comparison with the real package
      // size.
      events.push_back("started " + std::to_string(length.value_or(0)));
    };
    // Chunks are summed and not listed as events, because how many arrive depends on how the
    // transfer is split.
    progress.chunk = [&](std::size_t n) { received += n; };
    progress.finished = [&] { events.push_back("finished"); };
    auto installed = updater.download_and_install(release.rid, progress);
    ASSERT_TRUE(installed.ok()) << installed.error();

    EXPECT_EQ(qm::testing::read_file(exe), package);
    struct stat st {};
    ASSERT_EQ(::stat(exe.c_str(), &st), 0);
    // The mask drops the file type and keeps the permission, setuid, setgid and sticky bits, so
    // the new program must be executable and carry no special bits.
    EXPECT_EQ(st.st_mode & 07777, 0755u);
    EXPECT_EQ(qm::testing::entries(app_dir), std::set<std::string>{"quillmoor"});
    // The whole list is compared, so each callback must have run exactly once, the start before
    // the finish.
    EXPECT_EQ(events, (std::vector<std::string>{"started " + std::to_string(package.size()), "finished"}));
    EXPECT_EQ(received, package.size());
  }
}

// Each case has one thing wrong with the package or its signature, while the feed itself passes
// the check. The expected text therefore shows which step of the install refused it.
TEST_F(UpdaterTest, RefusedPackagesAreNeverInstalled) {
  MinisignKey other{dir, "other"};
  const std::string good = key.sign(package_file, "version:1.0.5");
  // The trusted comment edited after signing: the global signature no longer holds.
  std::string forged_text = *strict_base64_decode(key.sign(package_file, "version:1.0.4"));
  // Now the comment names the announced version, so a comparison of versions alone would let it
  // pass. The package signature is unchanged too; only the global signature, which covers the
  // trusted comment, can tell.
  forged_text.replace(forged_text.find("version:1.0.4"), 13, "version:1.0.5");

  struct Case {
    const char* name;
    std::string signature;
    std::string served;
    std::string expected;
  };
  // The malformed signatures stop at different steps: `*` is outside the Base64 alphabet, while
  // the encoded "hello" decodes well but is not a signature.
  const std::vector<Case> cases = {
      {"tampered package", good, package + "x", kSignatureInvalid},
      {"another key", other.sign(package_file, "version:1.0.5"), package, kOtherKey},
      {"bad Base64", "bm90*YmFzZTY0", package, kSignatureNotBase64},
      {"not a signature", qm::testing::base64("hello\n"), package, kSignatureUnreadable},
      {"no version in the comment", key.sign(package_file, "timestamp:1 file:package"), package, kNoSignedVersion},
      {"signed for another version", key.sign(package_file, "version:1.0.6"), package,
       "The update was signed for version 1.0.6 but the update endpoint announced version 1.0.5. The endpoint "
       "response may have been tampered with to force installing a different release."},
      {"forged trusted comment", qm::testing::base64(forged_text), package, kSignatureInvalid},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(serve_and_install("1.0.5", c.signature, c.served, setup(server.url("/releases/latest.json"))),
              c.expected);
    expect_untouched();
  }

  auto small = setup(server.url("/releases/latest.json"));
  // The signature and package are good here, so the cap of 1000 bytes against 100133 is the only
  // reason to refuse, and it is reported as a failed download.
  small.package_cap = 1000;
  EXPECT_EQ(serve_and_install("1.0.5", good, package, small), kDownloadFailed);
  expect_untouched();
}

// Every package here is correctly signed for the announced version, so the refusal has to come
// from looking at the file itself.
TEST_F(UpdaterTest, ASignedPackageThatIsNoProgramForThisSystemIsNeverInstalled) {
  // These 1014 bytes make a file of 1134 with the headers. A count of 100 program headers would
  // need 64 + 100 * 56 = 5664 bytes, which is past its end.
  const std::string body = "other program\n" + std::string(1000, '#');
  struct Case {
    const char* name;
    std::string package;
  };
  const std::vector<Case> cases = {
      {"a shell script", "#!/bin/sh\necho new program\n"},
      {"empty", ""},
      {"a header cut short", elf_file(body).substr(0, sizeof(Elf64_Ehdr) - 1)},
      {"not ELF", elf_file(body, [](Elf64_Ehdr& h) { h.e_ident[EI_MAG1] = 'F'; })},
      {"32-bit", elf_file(body, [](Elf64_Ehdr& h) { h.e_ident[EI_CLASS] = ELFCLASS32; })},
      {"big-endian", elf_file(body, [](Elf64_Ehdr& h) { h.e_ident[EI_DATA] = ELFDATA2MSB; })},
      {"ARM64", elf_file(body, [](Elf64_Ehdr& h) { h.e_machine = EM_AARCH64; })},
      {"i386", elf_file(body, [](Elf64_Ehdr& h) { h.e_machine = EM_386; })},
      {"an object file", elf_file(body, [](Elf64_Ehdr& h) { h.e_type = ET_REL; })},
      {"a core dump", elf_file(body, [](Elf64_Ehdr& h) { h.e_type = ET_CORE; })},
      {"a FreeBSD program", elf_file(body, [](Elf64_Ehdr& h) { h.e_ident[EI_OSABI] = ELFOSABI_FREEBSD; })},
      {"a shared library (no entry point)", elf_file(body, [](Elf64_Ehdr& h) { h.e_entry = 0; })},
      {"no program headers", elf_file(body, [](Elf64_Ehdr& h) { h.e_phnum = 0; })},
      {"program headers past the end", elf_file(body, [](Elf64_Ehdr& h) { h.e_phnum = 100; })},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each package is written out and signed anew; with an old signature the case would end in a
    // signature error and never reach the program check.
    qm::testing::write_file(package_file, c.package);
    EXPECT_EQ(serve_and_install("1.0.5", key.sign(package_file, "version:1.0.5"), c.package,
                                setup(server.url("/releases/latest.json"))),
              kInstallFailed);
    expect_untouched();
  }
  // A program at a fixed address, marked with the System V ABI, is a program too.
  const std::string fixed = elf_file(body, [](Elf64_Ehdr& h) {
    // Both fields differ from the defaults of elf_file, so this guards against a check that
    // accepts only position-independent files or only the GNU marking.
    h.e_type = ET_EXEC;
    h.e_ident[EI_OSABI] = ELFOSABI_SYSV;
  });
  qm::testing::write_file(package_file, fixed);
  EXPECT_EQ(serve_and_install("1.0.5", key.sign(package_file, "version:1.0.5"), fixed,
                              setup(server.url("/releases/latest.json"))),
            "installed");
  EXPECT_EQ(qm::testing::read_file(exe), fixed);
  // So is this test's own executable, linked as the program is.
  const std::string real = qm::testing::read_file("/proc/self/exe");
  // Calls the install step directly, so no feed, download or signature takes part and only the
  // program check and the replacement are tested on a real linked file.
  EXPECT_TRUE(install_package(exe, real).ok());
  EXPECT_EQ(qm::testing::read_file(exe), real);
}

TEST_F(UpdaterTest, RefusedFeedsGiveTheirTextAndOlderOrEqualVersionsGiveNothing) {
  // Without a certificate this server speaks plain HTTP. It serves a valid feed, so a refusal can
  // only be about the connection.
  TestServer plain{nullptr};
  const std::string sig = key.sign(package_file, "version:1.0.5");
  const std::string valid = feed("1.0.5", server.url("/pkg"), sig);
  plain.route("/releases/latest.json", {200, valid});
  server.route("/to-http", {302, "", plain.url("/releases/latest.json")});
  server.route("/bad-json", {200, "{\"version\": \"1.0.5\","});
  // The padding sits inside the signature string, so the JSON stays well formed and the extra
  // 1048576 bytes are what gets it refused.
  server.route("/huge", {200, feed("1.0.5", server.url("/pkg"), sig + std::string(1u << 20, ' '))});
  server.route("/silent", {200, "", "", true});
  server.route("/other-target", {200, feed("1.0.5", server.url("/pkg"), sig, "windows-x86_64")});
  server.route("/http-package", {200, feed("1.0.5", plain.url("/pkg"), sig)});
  server.route("/not-semver", {200, feed("v1.0.5", server.url("/pkg"), sig)});
  server.route("/older", {200, feed("1.0.3", server.url("/pkg"), sig)});
  server.route("/equal", {200, feed("1.0.4", server.url("/pkg"), sig)});
  server.route("/pre-release", {200, feed("1.0.4-rc.1", server.url("/pkg"), sig)});
  server.route("/valid", {200, valid});

  // Makes a new Updater for each endpoint and folds the three outcomes into one string. The 400 ms
  // timeout keeps the route that never answers from holding up the test.
  auto check = [&](const std::string& endpoint, bool system_trust = false) {
    auto s = setup(endpoint);
    // With no certificate file named, the updater falls back to the system's store.
    if (system_trust) s.trust.ca_file.clear();
    Updater updater(std::move(s));
    auto r = updater.check(400);
    if (!r) return r.error();
    return r.value() ? "update " + r.value()->info.version : std::string("nothing");
  };
  EXPECT_EQ(check(plain.url("/releases/latest.json")), kInsecureEndpoint);
  EXPECT_EQ(check(server.url("/to-http")), kFeedUnreadable);
  // Proves that the plain server was never contacted, neither directly nor through the redirect;
  // the error texts alone would not show that.
  EXPECT_EQ(plain.requests("/releases/latest.json"), 0);
  EXPECT_EQ(check(server.url("/bad-json")), kFeedUnreadable);
  EXPECT_EQ(check(server.url("/huge")), kFeedUnreadable);
  EXPECT_EQ(check(server.url("/silent")), kFeedUnreadable);
  EXPECT_EQ(check(server.url("/valid"), true), kFeedUnreadable);  // the system's store does not know the test certificate
  // The package address is judged during the check, so a release with an insecure one is never
  // offered.
  EXPECT_EQ(check(server.url("/http-package")), kFeedUnreadable);
  EXPECT_EQ(check(server.url("/not-semver")), kFeedUnreadable);
  EXPECT_EQ(check(server.url("/missing")), kFeedUnreadable);
  EXPECT_EQ(check(server.url("/older")), "nothing");
  EXPECT_EQ(check(server.url("/equal")), "nothing");
  EXPECT_EQ(check(server.url("/other-target")), "nothing");  // a newer release, but not for this system
  // In semantic versioning a pre-release ranks below its release, so 1.0.4-rc.1 is older than the
  // installed 1.0.4.
  EXPECT_EQ(check(server.url("/pre-release")), "nothing");
  // The control case: the same server, certificate and timeout do yield an update, so the refusals
  // above come from what each route changed.
  EXPECT_EQ(check(server.url("/valid")), "update 1.0.5");
  expect_untouched();
}

TEST_F(UpdaterTest, AFeedNestedTooDeeplyIsRefusedAndAShallowOneReachesThePageWhole) {
  const std::string sig = key.sign(package_file, "version:1.0.5");
  // A newer release whose extra member holds `depth` nested arrays.
  auto with_extra = [&](std::size_t depth) {
    std::string text = feed("1.0.5", server.url("/pkg"), sig);
    // Drops the closing brace of the feed so that another member can follow; the brace is added
    // back at the end. `depth` must be at least 1, or "extra" would have no value.
    text.pop_back();
    return text + ",\"extra\":" + std::string(depth, '[') + std::string(depth, ']') + "}";
  };
  const std::string deep = with_extra(100000);  // about 200 KB, well under the feed's cap
  const std::string shallow = with_extra(63);   // 64 levels with the feed's own object
  server.route("/deep", {200, deep});
  server.route("/shallow", {200, shallow});
  server.route("/pkg", {200, package});

  // The page's check command, as the bridge runs it on a worker.
  auto page_check = [&](Updater& updater) {
    qm::shell::PluginEnv env;
    env.updater = &updater;
    return qm::shell::run_plugin_command("plugin:updater|check", {{"timeout", 5000}}, env);
  };
  Updater refused(setup(server.url("/deep")));
  // Asked directly and then through the page's command, to show that the command passes on the
  // same error.
  EXPECT_EQ(refused.check(5000).error(), kFeedUnreadable);
  auto answer = page_check(refused);
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(answer.error, kFeedUnreadable);

  Updater accepted(setup(server.url("/shallow")));
  auto found = page_check(accepted);
  ASSERT_TRUE(found.ok) << found.error;
  EXPECT_EQ(found.value["version"], "1.0.5");
  EXPECT_EQ(found.value["rawJson"], nlohmann::json::parse(shallow));
  // Checks the text form as well as the value: there the feed sits inside the answer object, at
  // least 65 levels deep, and must still come through whole.
  EXPECT_EQ(nlohmann::json::parse(found.json_text())["rawJson"]["extra"], nlohmann::json::parse(shallow)["extra"]);
  // The release held for the install still knows its package.
  auto installed = accepted.download_and_install(found.value["rid"].get<long long>(), {});
  EXPECT_TRUE(installed.ok()) << installed.error();
}

TEST_F(UpdaterTest, AClosedUpdateAndAPackageServerThatNeverAnswersInstallNothing) {
  const std::string sig = key.sign(package_file, "version:1.0.5");
  server.route("/pkg", {200, "", "", true});
  server.route("/releases/latest.json", {200, feed("1.0.5", server.url("/pkg"), sig)});
  Updater updater(setup(server.url("/releases/latest.json")));
  auto checked = updater.check(300);
  ASSERT_TRUE(checked.ok() && checked.value()) << checked.error();
  const long long rid = checked.value()->rid;
  // A failed download and not an unknown update, which shows that the rid was valid before it was
  // closed.
  EXPECT_EQ(updater.download_and_install(rid, {}).error(), kDownloadFailed);
  updater.close(rid);
  EXPECT_EQ(updater.download_and_install(rid, {}).error(), kUnknownUpdate);
  expect_untouched();
}

TEST_F(UpdaterTest, AFolderThatCannotBeWrittenFailsTheInstall) {
  ::chmod(app_dir.c_str(), 0555);
  // Run without privileges because root ignores the folder's mode. Replacing a file by renaming
  // needs write permission on its folder, which 0555 takes away.
  std::string text = qm::testing::as_unprivileged([&] {
    auto r = install_package(exe, package);
    return r ? std::string("installed") : r.error();
  });
  EXPECT_EQ(text, kInstallFailed);
  expect_untouched();
}

TEST(UpdaterSentences, ApostrophesAreTypographic) {
  // The list is kept by hand: a new message is checked only once it is added here.
  for (const std::string sentence : {kNoEndpoints, kFeedUnreadable, kInvalidEndpoint, kInsecureEndpoint, kNoSignedVersion,
                                     kInstallFailed, kDownloadFailed, kSignatureNotBase64, kSignatureUnreadable, kOtherKey,
                                     kSignatureInvalid, kUnknownUpdate, kInstallBusy, kKeyNotBase64, kKeyNoKeyLine,
                                     kKeyNoComment, kKeyNotEd25519, kKeyIdUnnamed}) {
    EXPECT_EQ(sentence.find('\''), std::string::npos) << sentence;
  }
}

TEST(SemVer, StrictParsingAndPrecedence) {
  // Among these are leading zeros in the core and in a numeric pre-release part, and a `-` or `+`
  // with nothing after it.
  for (const char* bad : {"v1.0.5", "1.0", "1.0.5.1", "01.0.5", "1.0.05", "1.0.5-", "1.0.5-01", "1.0.5+", " 1.0.5", ""}) {
    EXPECT_FALSE(parse_semver(bad).has_value()) << bad;
  }
  // Neighbours each test a rule: numeric parts rank below words (alpha.1, alpha.beta), numbers
  // compare by value and not as text (beta.2, beta.11 and 1.0.4, 1.0.10), and a release follows
  // its pre-releases.
  const std::vector<std::string> ascending = {"1.0.0-alpha", "1.0.0-alpha.1", "1.0.0-alpha.beta", "1.0.0-beta.2",
                                              "1.0.0-beta.11", "1.0.0-rc.1",  "1.0.0",            "1.0.4",
                                              "1.0.10",      "1.2.0",         "10.0.0"};
  for (std::size_t i = 0; i + 1 < ascending.size(); ++i) {
    // Both directions are compared, so a comparison that gives the same sign whichever way round
    // it is asked fails.
    EXPECT_LT(compare_semver(*parse_semver(ascending[i]), *parse_semver(ascending[i + 1])), 0) << ascending[i];
    EXPECT_GT(compare_semver(*parse_semver(ascending[i + 1]), *parse_semver(ascending[i])), 0) << ascending[i];
  }
  // Build metadata does not count towards precedence, so a rebuilt 1.0.5 is not offered as an
  // update to 1.0.5.
  EXPECT_EQ(compare_semver(*parse_semver("1.0.5+build.7"), *parse_semver("1.0.5")), 0);
}

TEST(SignedVersion, TakenFromAVersionTokenOnly) {
  EXPECT_EQ(signed_version("timestamp:1 file:q version:1.0.5"), "1.0.5");
  EXPECT_EQ(signed_version("version:2.0.0\tfile:q"), "2.0.0");
  // Neither part counts: the first only ends in the word "version", and the second has no value
  // after the colon.
  EXPECT_FALSE(signed_version("myversion:1.0.5 version:").has_value());
  EXPECT_FALSE(signed_version("").has_value());
}

}  // namespace
