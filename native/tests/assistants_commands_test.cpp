// Connecting, status and disconnecting against a temporary home, through
// the same functions the page's commands run.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "assistants/client_table.h"
#include "assistants/connect.h"
#include "assistants/connector_lock.h"
#include "assistants/connector_messages.h"
#include "assistants/disconnect.h"
#include "assistants/records.h"
#include "assistants/status.h"
#include "assistants_test_support.h"
#include "ledger/link_record.h"
#include "ledger/ledger_messages.h"
#include "shell/dispatch.h"
#include "shell/running_app.h"

namespace qm::assistants {
namespace {

using namespace qm::testing;

// The smallest summary these tests connect with: an object whose format is quillmoor.summary.v1.
// Its line breaks and indents matter, because comparing the stored summary.json with this text
// shows that the bytes are kept as received and not serialized again.
const std::string kSnapshot = "{\n  \"format\": \"quillmoor.summary.v1\",\n  \"month\": \"2026-12\"\n}";
// A ledger with no entries, just the header and the end line with CRLF endings. Read and Edit
// connections need such a file linked first, while Summary connections take their data from the
// snapshot.
const std::string kLedger = "record,id,date,type,amount,rest\r\nend,quillmoor.v1\r\n";

// Folds the three outcomes of a connection into one string: "true" when connected, "false" when
// the dialog was declined, otherwise the error sentence. A failed comparison then prints the
// sentence itself.
std::string said(const Result<bool>& r) { return r ? (r.value() ? "true" : "false") : r.error(); }
std::string said(const Result<Done>& r) { return r ? "ok" : r.error(); }

// Shows whether a file was rewritten. A replacement by rename brings another inode and a write in
// place moves the modification time, so both are compared.
struct Stamp {
  ino_t ino;
  long mtime_ns;
  bool operator==(const Stamp&) const = default;
};
Stamp stamp(const fs::path& p) {
  // Callers pass files that exist. For a missing one the stamp would stay zero, and two zero
  // stamps compare equal.
  struct stat st {};
  ::stat(p.c_str(), &st);
  // Whole seconds are scaled to nanoseconds before the rest is added: 2 s and 5 ns give
  // 2000000005.
  return {st.st_ino, st.st_mtim.tv_sec * 1000000000L + st.st_mtim.tv_nsec};
}

// The client's enum value is used as the index, so the status must list clients in enum order:
// codex 0, claude 1, cursor 2, gemini 3, claudeCode 4. The tests outside the fixture use this form
// with their own context.
ClientStatus status_of_client(CommandContext& ctx, Client c) {
  return assistant_status(ctx).value().clients[static_cast<std::size_t>(c)];
}

// GoogleTest builds a new fixture for each test, so each starts with its own temporary home,
// scripted dialog and fake Node.js, and nothing one test connects is visible to the next.
class Connector : public ::testing::Test {
 protected:
  ConnectorContext ctx;
  fs::path claude_settings() const { return ctx.config / "Claude/claude_desktop_config.json"; }
  fs::path codex_settings() const { return ctx.home / ".codex/config.toml"; }
  std::string csv() const { return (ctx.dir.path() / "Home.csv").string(); }
  // Needed before a Read or Edit connection. ASSERT_TRUE requires a void function and its failure
  // leaves only this helper, not the test that called it.
  void link() {
    write_file(csv(), kLedger);
    ASSERT_TRUE(ledger::write_ledger_link(ctx, csv()));
  }
  std::string status_text() {
    auto s = assistant_status(ctx);
    return s ? serialize_assistant_status(s.value()) : s.error();
  }
  ClientStatus status_of(Client c) { return assistant_status(ctx).value().clients[static_cast<std::size_t>(c)]; }
};

TEST_F(Connector, SummaryConnectionOfAJsonClientWritesEveryFileOnce) {
  // The client's folder and a setting of the user's own exist beforehand, so the test can show
  // that connecting merges into the file instead of replacing its content.
  fs::create_directories(claude_settings().parent_path());
  write_file(claude_settings().string(), "{\"theme\": \"dark\"}");
  ASSERT_EQ(said(assistant_connect(ctx, Client::Claude, Mode::Summary, kSnapshot)), "true");

  const fs::path c = ctx.connector("claude");
  EXPECT_EQ(ctx.scripted().title, "Connect Claude Desktop?");
  EXPECT_EQ(ctx.scripted().text,
            "Read only the saved summary shown in Personal AI. Updating it is manual.\n\nThe assistant may send tool "
            "results to its provider. This adds or refreshes only the Quillmoor server. Restart the client after "
            "setup.");
  EXPECT_EQ(ctx.scripted().ok, "Connect");
  EXPECT_EQ(ctx.scripted().cancel, "Cancel");
  EXPECT_EQ(read_file((c / "quillmoor-mcp.cjs").string()), *ctx.script);
  EXPECT_EQ(read_file((c / "summary.json").string()), kSnapshot);
  // The whole settings file is written again with sorted keys, two-space indents and a final
  // newline, which is why "args" precedes "command" and "mcpServers" precedes the user's "theme".
  EXPECT_EQ(read_file(claude_settings().string()),
            "{\n  \"mcpServers\": {\n    \"quillmoor\": {\n      \"args\": [\n        \"" +
                (c / "quillmoor-mcp.cjs").string() + "\",\n        \"--managed\"\n      ],\n      \"command\": \"" +
                ctx.node().string() + "\"\n    }\n  },\n  \"theme\": \"dark\"\n}\n");
  // The grant is parsed rather than compared as text because its generation comes from the clock
  // and differs from run to run.
  auto grant = parse_grant(read_file((c / "access.json").string()));
  ASSERT_TRUE(grant);
  EXPECT_EQ(grant->mode, Mode::Summary);
  EXPECT_EQ(grant->file, (c / "summary.json").string());
  // The folders admit their owner only, and the files below are readable by the owner only, since
  // they hold budget data and the grant to it.
  EXPECT_EQ(mode_of(c), 0700u);
  EXPECT_EQ(mode_of(ctx.app / "assistants"), 0700u);
  for (const char* f : {"quillmoor-mcp.cjs", "summary.json", "access.json"}) EXPECT_EQ(mode_of(c / f), 0600u) << f;

  // Connecting again with nothing changed rewrites no file, so the grant
  // (and a running server) stays as it was.
  std::vector<Stamp> before;
  const std::vector<fs::path> files = {c / "quillmoor-mcp.cjs", c / "summary.json", c / "access.json",
                                       claude_settings()};
  // The stamps are taken after the first connection and before the second, so any file the second
  // one touches shows up in the comparison.
  for (const auto& f : files) before.push_back(stamp(f));
  ASSERT_EQ(said(assistant_connect(ctx, Client::Claude, Mode::Summary, kSnapshot)), "true");
  for (std::size_t i = 0; i < files.size(); ++i) EXPECT_EQ(stamp(files[i]), before[i]) << files[i];
  const std::string connected = read_file(claude_settings().string());

  // Expecting position 0 makes this a prefix check covering codex and claude. Codex is not
  // detected because nothing in this home belongs to it.
  EXPECT_EQ(status_text().find("{\"clients\":[{\"client\":\"codex\",\"detected\":false,\"managed\":false,"
                               "\"blocked\":false,\"mode\":null,\"issue\":null},{\"client\":\"claude\",\"detected\":"
                               "true,\"managed\":true,\"blocked\":false,\"mode\":\"summary\",\"issue\":null},"),
            0u);

  // Disconnecting removes the connector's files and only the entry.
  ASSERT_EQ(said(assistant_disconnect(ctx, Client::Claude)), "ok");
  // The connector folder itself stays, emptied. In the settings the "mcpServers" object stays too,
  // even though the entry was its only member.
  EXPECT_TRUE(fs::is_empty(c));
  EXPECT_EQ(read_file(claude_settings().string()), "{\n  \"mcpServers\": {},\n  \"theme\": \"dark\"\n}\n");
  EXPECT_NE(connected, read_file(claude_settings().string()));
}

// The generation in a grant changes when the access changes and stays when it does not. The steps
// build on each other: each grant text saved here is the baseline for a later comparison, so their
// order matters.
TEST_F(Connector, ReconnectingKeepsTheGenerationOnlyForTheSameModeAndFile) {
  link();
  ASSERT_EQ(said(assistant_connect(ctx, Client::Cursor, Mode::Summary, kSnapshot)), "true");
  const fs::path grant = ctx.connector("cursor") / "access.json";
  const std::string summary_grant = read_file(grant.string());

  ASSERT_EQ(said(assistant_connect(ctx, Client::Cursor, Mode::Read, std::nullopt)), "true");
  // Leaving Summary mode must also take the stored summary away, or the old data would remain
  // beside a grant that no longer refers to it.
  EXPECT_FALSE(fs::exists(ctx.connector("cursor") / "summary.json"));
  const std::string read_grant = read_file(grant.string());
  // The prefix stops at the opening quote of the generation, the one part whose value cannot be
  // known beforehand.
  EXPECT_EQ(read_grant.find("{\"mode\":\"read\",\"file\":\"" + csv() + "\",\"generation\":\""), 0u);
  EXPECT_NE(parse_grant(read_grant)->generation, parse_grant(summary_grant)->generation);

  // The same mode and file: the grant is not rewritten.
  ASSERT_EQ(said(assistant_connect(ctx, Client::Cursor, Mode::Read, std::nullopt)), "true");
  EXPECT_EQ(read_file(grant.string()), read_grant);
  // The same file written with a doubled slash: the generation is kept.
  const std::string doubled = ctx.dir.path().string() + "//Home.csv";
  ASSERT_TRUE(ledger::write_ledger_link(ctx, doubled));
  ASSERT_EQ(said(assistant_connect(ctx, Client::Cursor, Mode::Read, std::nullopt)), "true");
  EXPECT_EQ(parse_grant(read_file(grant.string()))->generation, parse_grant(read_grant)->generation);
  // The grant is rewritten here, since it carries the path exactly as linked, yet its generation
  // survives because both spellings name the same file.
  EXPECT_EQ(parse_grant(read_file(grant.string()))->file, doubled);

  // The entry removed from the settings by hand: a new generation.
  write_file((ctx.home / ".cursor/mcp.json").string(), "{}");
  ASSERT_EQ(said(assistant_connect(ctx, Client::Cursor, Mode::Read, std::nullopt)), "true");
  // Mode and file are the same as before, so a difference in the text can only come from the
  // generation.
  EXPECT_NE(read_file(grant.string()), read_grant);
  const std::string again = read_file(grant.string());
  // Read to Edit on the same file is a change of access, so it asks with its own button text and
  // takes a new generation.
  ASSERT_EQ(said(assistant_connect(ctx, Client::Cursor, Mode::Edit, std::nullopt)), "true");
  EXPECT_EQ(ctx.scripted().ok, "Allow editing");
  EXPECT_EQ(ctx.scripted().text.find("Read, edit and delete entries in the full linked budget, including transactions "
                                  "and people.\n" + doubled + "\n\n"),
            0u);
  EXPECT_NE(parse_grant(read_file(grant.string()))->generation, parse_grant(again)->generation);
}

// Follows the order of the checks by counting dialogs: a missing Node.js and a missing link are
// reported before the dialog, an outdated Node.js and a customised entry after it. No refusal may
// leave a file or folder behind.
TEST_F(Connector, RefusalsBeforeAnyWrite) {
  const fs::path settings = ctx.home / ".gemini/settings.json";
  // Declined: false, and not even an outdated Node.js is reported.
  ctx.nodes = {fake_program(ctx.dir.path() / "old-node", "echo v20.0.0")};
  ctx.scripted().confirm_answer = false;
  EXPECT_EQ(said(assistant_connect(ctx, Client::Gemini, Mode::Summary, kSnapshot)), "false");
  ctx.scripted().confirm_answer = true;
  EXPECT_EQ(said(assistant_connect(ctx, Client::Gemini, Mode::Summary, kSnapshot)), msg::kUpdateNode);
  // Both attempts reached the dialog, the declined one and the confirmed one. The count must stay
  // at 2 through the next two refusals, which come earlier.
  EXPECT_EQ(ctx.scripted().shown, 2);
  // No Node.js at all: before the dialog.
  ctx.nodes = {ctx.dir.path() / "nowhere/node"};
  EXPECT_EQ(said(assistant_connect(ctx, Client::Gemini, Mode::Summary, kSnapshot)), msg::kInstallNode);
  EXPECT_EQ(ctx.scripted().shown, 2);
  ctx.nodes = {fake_program(ctx.dir.path() / "node", "echo v22.0.0")};
  // Nothing linked: before the dialog.
  EXPECT_EQ(said(assistant_connect(ctx, Client::Gemini, Mode::Read, std::nullopt)), ledger::msg::kAccess);
  EXPECT_EQ(ctx.scripted().shown, 2);

  // Pads a valid summary to exactly the limit. The fixed text takes 42 bytes: 31 up to the end of
  // the format value, 9 from its closing quote to the opening quote of the padding, and 2 to
  // close.
  const std::string exact = "{\"format\":\"quillmoor.summary.v1\",\"pad\":\"" +
                            std::string(kSnapshotLimit - 42, 'x') + "\"}";
  ASSERT_EQ(exact.size(), kSnapshotLimit);
  struct Case {
    std::optional<std::string> snapshot;
    std::string result;
  };
  // Absent text, text that is not JSON and a leading byte order mark give the not-saved sentence.
  // Text that parses but is no object, has another format or exceeds the limit gives the
  // invalid-summary one. The last case is valid JSON, only one byte too long.
  const std::vector<Case> cases = {
      {std::nullopt, msg::kNotSaved},
      {std::string("not json"), msg::kNotSaved},
      {"\xEF\xBB\xBF" + kSnapshot, msg::kNotSaved},
      {std::string("[]"), msg::kInvalidSummary},
      {std::string("{\"format\":\"quillmoor.summary.v2\"}"), msg::kInvalidSummary},
      {exact + " ", msg::kInvalidSummary},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(said(assistant_connect(ctx, Client::Gemini, Mode::Summary, c.snapshot)), c.result);
  }
  // Checked after the whole series, so one stray folder from any refusal above would fail here.
  EXPECT_FALSE(fs::exists(ctx.app / "assistants"));
  EXPECT_FALSE(fs::exists(settings.parent_path()));

  // A customised entry: refused after the confirmation, nothing written.
  fs::create_directories(settings.parent_path());
  // The entry has the connector's name, but it lacks "--managed" and points at another script, so
  // it belongs to the user and must not be overwritten.
  const std::string custom = R"({"mcpServers":{"quillmoor":{"command":"node","args":["/x.cjs"]}}})";
  write_file(settings.string(), custom);
  EXPECT_EQ(said(assistant_connect(ctx, Client::Gemini, Mode::Summary, kSnapshot)), msg::kCustomized);
  EXPECT_EQ(read_file(settings.string()), custom);
  EXPECT_FALSE(fs::exists(ctx.app / "assistants"));
  EXPECT_EQ(status_of(Client::Gemini).issue, msg::kCustomized);
  EXPECT_TRUE(status_of(Client::Gemini).blocked);

  // An exactly-limit snapshot is stored as received.
  fs::remove(settings);
  EXPECT_EQ(said(assistant_connect(ctx, Client::Gemini, Mode::Summary, exact)), "true");
  EXPECT_EQ(read_file((ctx.connector("gemini") / "summary.json").string()), exact);
}

TEST_F(Connector, TheLinkedCsvIsCheckedAgainUnderTheLock) {
  link();
  struct Case {
    std::string text;
    std::string result;
  };
  // The accepted text must start with "record,id,date,type,amount," including the last comma. A
  // byte order mark before it or the missing comma is refused, while nothing at all is needed
  // after it.
  const std::vector<Case> cases = {
      {"\xEF\xBB\xBF" + kLedger, msg::kCheckLinkedCsv},
      {"record,id,date,type,amount", msg::kCheckLinkedCsv},
      {"record,id,date,type,amount,", "true"},
  };
  for (const auto& c : cases) {
    write_file(csv(), c.text);
    EXPECT_EQ(said(assistant_connect(ctx, Client::Codex, Mode::Read, std::nullopt)), c.result);
  }
  // Another CSV linked while the dialog is open.
  ConnectorContext relink;
  const std::string other = (relink.dir.path() / "Other.csv").string();
  // The callback runs while the dialog is open, after the first look at the link. It makes the
  // linked file differ from the one named in the dialog.
  relink.scripted().on_confirm = [&] {
    write_file(other, kLedger);
    EXPECT_TRUE(ledger::write_ledger_link(relink, other));
  };
  write_file((relink.dir.path() / "Home.csv").string(), kLedger);
  ASSERT_TRUE(ledger::write_ledger_link(relink, (relink.dir.path() / "Home.csv").string()));
  // The user agreed to Home.csv, so the grant must not go to Other.csv: a changed link ends the
  // connection with nothing written.
  EXPECT_EQ(said(assistant_connect(relink, Client::Codex, Mode::Edit, std::nullopt)), msg::kCheckLinkedCsv);
  EXPECT_FALSE(fs::exists(relink.app / "assistants"));
}

TEST_F(Connector, TheLockIsOnlyTriedAndAHeldOneChangesNothing) {
  link();
  // Codex is connected first so that the refused disconnect and the refused revocation have files
  // they could wrongly remove.
  ASSERT_EQ(said(assistant_connect(ctx, Client::Codex, Mode::Read, std::nullopt)), "true");
  const std::string settings = read_file(codex_settings().string());
  {
    // The lock lives as long as this object, so the inner braces decide when it is released. A
    // lock held by the same process counts as taken too, and the calls below return the changed
    // sentence instead of waiting.
    auto held = ConnectorLock::try_take();
    ASSERT_TRUE(held);
    EXPECT_EQ(said(assistant_connect(ctx, Client::Claude, Mode::Summary, kSnapshot)), msg::kChanged);
    EXPECT_EQ(said(assistant_disconnect(ctx, Client::Codex)), msg::kChanged);
    EXPECT_EQ(said(forget_ledger_and_revoke_grants(ctx, [] { return Result<Done>(Done{}); })), msg::kChanged);
  }
  EXPECT_FALSE(fs::exists(ctx.connector("claude")));
  EXPECT_TRUE(fs::exists(ctx.connector("codex") / "access.json"));
  EXPECT_EQ(read_file(codex_settings().string()), settings);
  // With the lock released at the end of the block, the same disconnect now succeeds, so the
  // refusals above came from the lock alone.
  EXPECT_EQ(said(assistant_disconnect(ctx, Client::Codex)), "ok");
}

TEST_F(Connector, TomlClientConnectThenDisconnectGivesBackTheOriginalBytes) {
  link();
  // Holds what a parser and writer would lose: comments, both kinds of quotes and a double blank
  // line. The text must therefore be edited in place.
  const std::string original =
      "# Codex settings\nmodel = \"o4-mini\"\n\n[mcp_servers.files]\ncommand = \"npx\"  # keep\nargs = ['-y', "
      "'files']\n\n\n[profiles.fast]\nmodel = 'x'\n";
  fs::create_directories(codex_settings().parent_path());
  write_file(codex_settings().string(), original);
  ::chmod(codex_settings().c_str(), 0644);
  ASSERT_EQ(said(assistant_connect(ctx, Client::Codex, Mode::Edit, std::nullopt)), "true");
  const std::string script = (ctx.connector("codex") / "quillmoor-mcp.cjs").string();
  // The new table goes right after the last line of the existing mcp_servers table, with one blank
  // line before it. The two blank lines before [profiles.fast] stay, so removing the table and its
  // leading blank line restores the original bytes.
  EXPECT_EQ(read_file(codex_settings().string()),
            "# Codex settings\nmodel = \"o4-mini\"\n\n[mcp_servers.files]\ncommand = \"npx\"  # keep\nargs = ['-y', "
            "'files']\n\n[mcp_servers.quillmoor]\ncommand = \"" + ctx.node().string() + "\"\nargs = [\"" + script +
                "\", \"--managed\"]\n\n\n[profiles.fast]\nmodel = 'x'\n");
  // An existing settings file keeps its own mode; the private 0600 is for files the connector
  // creates.
  EXPECT_EQ(mode_of(codex_settings()), 0644u);
  EXPECT_EQ(status_of(Client::Codex).mode, Mode::Edit);

  EXPECT_EQ(said(assistant_disconnect(ctx, Client::Codex)), "ok");
  EXPECT_EQ(read_file(codex_settings().string()), original);
  EXPECT_TRUE(fs::is_empty(ctx.connector("codex")));
  // Disconnecting again, or a client never connected, changes nothing.
  EXPECT_EQ(said(assistant_disconnect(ctx, Client::Codex)), "ok");
  EXPECT_EQ(said(assistant_disconnect(ctx, Client::Gemini)), "ok");
  EXPECT_FALSE(fs::exists(ctx.home / ".gemini"));
  EXPECT_EQ(read_file(codex_settings().string()), original);
}

TEST_F(Connector, DisconnectWithACustomisedEntryRemovesOnlyOurFiles) {
  ASSERT_EQ(said(assistant_connect(ctx, Client::ClaudeCode, Mode::Summary, kSnapshot)), "true");
  const fs::path settings = ctx.home / ".claude.json";
  // "--managed" alone does not make an entry the connector's own, because the script path must
  // match as well. This one has the flag but runs /mine.cjs.
  const std::string custom = R"({"mcpServers":{"quillmoor":{"command":"node","args":["/mine.cjs","--managed"]}}})";
  write_file(settings.string(), custom);
  // The error and the removal go together: the entry is left for the user and reported, while the
  // connector's files, the grant among them, are gone.
  EXPECT_EQ(said(assistant_disconnect(ctx, Client::ClaudeCode)), msg::kCustomized);
  EXPECT_EQ(read_file(settings.string()), custom);
  EXPECT_TRUE(fs::is_empty(ctx.app / "assistants/claude-code"));
}

TEST_F(Connector, StatusOfEachClient) {
  link();
  // codex: connected fully. claude: connected, then the entry removed by
  // hand. cursor: connected, then the grant removed. gemini: connected by
  // another build's script. claudeCode: settings behind a link.
  for (Client c : kClients) ASSERT_EQ(said(assistant_connect(ctx, c, Mode::Read, std::nullopt)), "true");
  write_file(claude_settings().string(), "{}");
  fs::remove(ctx.connector("cursor") / "access.json");
  write_file((ctx.connector("gemini") / "quillmoor-mcp.cjs").string(), "// older build\n");
  const fs::path claude_code = ctx.home / ".claude.json";
  fs::rename(claude_code, ctx.home / "real.json");
  fs::create_symlink(ctx.home / "real.json", claude_code);
  // No Node.js can be found from here on. That shows only in the "node" field at the end, as the
  // issue of codex stays null.
  ctx.nodes = {ctx.dir.path() / "none"};

  const std::string refresh = msg::kRefresh;
  const std::string mid = "\"detected\":true,\"managed\":true,\"blocked\":false,";
  // The mode is reported only when entry and grant are both there: claude lacks the entry and
  // cursor the grant, so both show null. Gemini has both and keeps "read", and its differing
  // script only asks for a refresh.
  EXPECT_EQ(status_text(),
            "{\"clients\":[{\"client\":\"codex\"," + mid + "\"mode\":\"read\",\"issue\":null},{\"client\":\"claude\"," +
                mid + "\"mode\":null,\"issue\":\"" + refresh + "\"},{\"client\":\"cursor\"," + mid +
                "\"mode\":null,\"issue\":\"" + refresh + "\"},{\"client\":\"gemini\"," + mid +
                "\"mode\":\"read\",\"issue\":\"" + refresh +
                "\"},{\"client\":\"claudeCode\",\"detected\":true,\"managed\":true,\"blocked\":true,\"mode\":null,"
                "\"issue\":\"" + msg::kUnsafe + "\"}],\"node\":false}");

  // A fresh home: nothing detected, nothing managed, and nothing created.
  ConnectorContext fresh;
  const auto s = assistant_status(fresh);
  ASSERT_TRUE(s);
  for (const auto& c : s->clients) {
    EXPECT_FALSE(c.detected || c.managed || c.blocked || c.mode || c.issue) << client_name(c.client);
  }
  EXPECT_TRUE(s->node);
  // Asking for the status must not create folders, or the question itself would leave traces in a
  // home that never used a client.
  EXPECT_EQ(entries(fresh.home), std::set<std::string>{});
  // No home folder: the whole call fails.
  ConnectorContext homeless;
  homeless.home.clear();
  EXPECT_EQ(assistant_status(homeless).error(), msg::kUnsafe);
}

TEST_F(Connector, DetectionByMarkers) {
  struct Case {
    fs::path folder;
    Client client;
  };
  const std::vector<Case> cases = {
      {"config/Grok Build", Client::Cursor}, {"config/ChatGPT", Client::Codex}, {"home/.claude", Client::ClaudeCode},
      {"home/.gemini", Client::Gemini},       {"config/Claude", Client::Claude},
  };
  // The first path component chooses the root and the last one names the folder: "config/Grok
  // Build" becomes Grok Build inside fresh.config. Each marker gets a new home and is tried
  // against every client, so it must point to one client and no other.
  for (const auto& c : cases) {
    ConnectorContext fresh;
    fs::create_directories((c.folder.begin()->string() == "home" ? fresh.home : fresh.config) /
                           c.folder.filename());
    for (Client other : kClients) {
      EXPECT_EQ(resolve_client_paths(fresh, other)->detected, other == c.client) << c.folder << " " << client_name(other);
    }
  }
  // A marker that is a file does not count; a settings path that is a
  // folder is not the settings file; a linked marker folder counts.
  ConnectorContext fresh;
  write_file((fresh.home / ".cursor").string(), "");
  fs::create_directories(fresh.home / ".claude.json");
  fs::create_directories(fresh.dir.path() / "elsewhere");
  fs::create_directory_symlink(fresh.dir.path() / "elsewhere", fresh.home / ".gemini");
  EXPECT_FALSE(resolve_client_paths(fresh, Client::Cursor)->detected);
  EXPECT_FALSE(resolve_client_paths(fresh, Client::ClaudeCode)->detected);
  EXPECT_TRUE(resolve_client_paths(fresh, Client::Gemini)->detected);
  EXPECT_EQ(resolve_client_paths(fresh, Client::ClaudeCode)->connector_dir, fresh.app / "assistants/claude-code");
  // The fixture's untouched home serves as the comparison: without a settings file the client is
  // not blocked, whereas a folder in its place blocks it below.
  EXPECT_EQ(status_of(Client::ClaudeCode).blocked, false);
  ConnectorContext folder_settings;
  fs::create_directories(folder_settings.home / ".claude.json");
  // Index 4 is claudeCode, the client whose settings file is .claude.json.
  auto blocked = assistant_status(folder_settings).value().clients[4];
  EXPECT_TRUE(blocked.blocked);
  EXPECT_EQ(blocked.issue, msg::kUnsafe);
}

// Homes kept behind a system link (/home -> /var/home): the folders above
// the home folder are resolved, the home folder and everything in it are not.
TEST(ConnectorHome, ReachedThroughALinkAboveItConnects) {
  // The three paths move together, because settings, configuration and connector files must all be
  // reached through the same form of the home path.
  auto move_home = [](ConnectorContext& c, const fs::path& home) {
    c.home = home;
    c.config = home / ".config";
    c.app = home / ".local/share/com.vantreel.quillmoor";
  };
  ConnectorContext ctx;
  fs::create_directories(ctx.dir.path() / "var/home/ann");
  fs::create_directory_symlink(ctx.dir.path() / "var/home", ctx.dir.path() / "homes");
  move_home(ctx, ctx.dir.path() / "homes/ann");
  // A configuration folder outside the home folder, also under a linked parent.
  fs::create_directories(ctx.dir.path() / "var/etc/ann");
  fs::create_directory_symlink(ctx.dir.path() / "var/etc", ctx.dir.path() / "etc");
  // Must come after move_home, which sets the configuration folder to one inside the home.
  ctx.config = ctx.dir.path() / "etc/ann";
  const std::string csv = (ctx.home / "Home.csv").string();
  write_file(csv, kLedger);
  ASSERT_TRUE(ledger::write_ledger_link(ctx, csv));

  for (Client c : kClients) ASSERT_EQ(said(assistant_connect(ctx, c, Mode::Read, std::nullopt)), "true") << client_name(c);
  // The files are looked up by the path without the link, which shows that they landed in the real
  // folder.
  const fs::path real = ctx.dir.path() / "var/home/ann";
  EXPECT_TRUE(fs::exists(real / ".codex/config.toml"));
  EXPECT_TRUE(fs::exists(ctx.dir.path() / "var/etc/ann/Claude/claude_desktop_config.json"));
  EXPECT_TRUE(fs::exists(real / ".local/share/com.vantreel.quillmoor/assistants/cursor/access.json"));
  const auto status = assistant_status(ctx);
  ASSERT_TRUE(status) << status.error();
  for (const auto& s : status->clients) {
    EXPECT_EQ(s.mode, Mode::Read) << client_name(s.client);
    EXPECT_FALSE(s.blocked || s.issue) << client_name(s.client);
  }
  // A link inside the home folder is still refused.
  fs::create_directories(ctx.dir.path() / "elsewhere");
  // The folder and its working settings are moved out and linked back at the same place. The
  // content is unchanged, so the link is the only reason for the refusal.
  fs::rename(real / ".gemini", ctx.dir.path() / "elsewhere/.gemini");
  fs::create_directory_symlink(ctx.dir.path() / "elsewhere/.gemini", real / ".gemini");
  EXPECT_EQ(said(assistant_connect(ctx, Client::Gemini, Mode::Read, std::nullopt)), msg::kUnsafe);
  EXPECT_EQ(status_of_client(ctx, Client::Gemini).issue, msg::kUnsafe);
  // The refusal concerns gemini alone; another client in the same home can still be disconnected.
  EXPECT_EQ(said(assistant_disconnect(ctx, Client::Codex)), "ok");

  // A home folder that is itself a link is refused for every client.
  ConnectorContext linked;
  fs::create_directories(linked.dir.path() / "profiles/bo");
  fs::create_directory_symlink(linked.dir.path() / "profiles/bo", linked.dir.path() / "bo");
  move_home(linked, linked.dir.path() / "bo");
  for (Client c : kClients) {
    // Summary mode needs no linked ledger, so the refusal cannot come from a missing link record.
    EXPECT_EQ(said(assistant_connect(linked, c, Mode::Summary, kSnapshot)), msg::kUnsafe) << client_name(c);
    EXPECT_EQ(status_of_client(linked, c).issue, msg::kUnsafe) << client_name(c);
  }
  EXPECT_TRUE(fs::is_empty(linked.dir.path() / "profiles/bo"));
}

// A configuration folder may be written through the other form of the home
// folder's path (/var/home/ann/.config beside the home /home/ann, or the
// other way round): it still lies in the home folder, and a link between the
// home folder and it is refused, not resolved.
TEST(ConnectorHome, AConfigurationFolderWrittenThroughTheOtherFormKeepsTheHomeRules) {
  struct Case {
    const char* home;
    const char* config;
    bool connects;
  };
  // homes is a link to var/home, so homes/ann and var/home/ann are one folder and the first two
  // cases connect. In the others the configuration passes through linked, a link inside the home
  // that leads to elsewhere, whichever form is used.
  const std::vector<Case> cases = {
      {"homes/ann", "var/home/ann/.config", true},
      {"var/home/ann", "homes/ann/.config", true},
      {"homes/ann", "var/home/ann/linked/.config", false},
      {"var/home/ann", "homes/ann/linked/.config", false},
      {"homes/ann", "homes/ann/linked/.config", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.home) + " with " + c.config);
    ConnectorContext ctx;
    const fs::path root = ctx.dir.path();
    fs::create_directories(root / "var/home/ann");
    fs::create_directory_symlink(root / "var/home", root / "homes");
    fs::create_directories(root / "elsewhere");
    fs::create_directory_symlink(root / "elsewhere", root / "var/home/ann/linked");
    ctx.home = root / c.home;
    ctx.config = root / c.config;
    ctx.app = ctx.home / ".local/share/com.vantreel.quillmoor";
    const std::string answer = said(assistant_connect(ctx, Client::Claude, Mode::Summary, kSnapshot));
    EXPECT_EQ(answer, c.connects ? "true" : msg::kUnsafe);
    EXPECT_EQ(status_of_client(ctx, Client::Claude).issue.value_or("none"), c.connects ? "none" : msg::kUnsafe);
    // Holds for every case: nothing may be written through the link, not even a folder made before
    // the refusal.
    EXPECT_TRUE(fs::is_empty(root / "elsewhere"));
    if (c.connects) EXPECT_TRUE(fs::exists(root / "var/home/ann/.config/Claude/claude_desktop_config.json"));
  }
}

TEST_F(Connector, ForgettingTheLedgerRevokesReadAndEditAndKeepsSummary) {
  link();
  ASSERT_EQ(said(assistant_connect(ctx, Client::Codex, Mode::Edit, std::nullopt)), "true");
  ASSERT_EQ(said(assistant_connect(ctx, Client::Claude, Mode::Summary, kSnapshot)), "true");
  ASSERT_EQ(said(assistant_connect(ctx, Client::Cursor, Mode::Read, std::nullopt)), "true");
  ASSERT_EQ(said(assistant_connect(ctx, Client::Gemini, Mode::Read, std::nullopt)), "true");
  // A grant that cannot be parsed does not prove to be a summary grant, so it is revoked along
  // with the read and edit ones.
  write_file((ctx.connector("gemini") / "access.json").string(), "not a grant");
  const std::string claude_before = read_file(claude_settings().string());

  bool unlinked = false;
  // The caller supplies the step that forgets the ledger, and the flag proves that it was run as
  // part of the revocation.
  auto r = forget_ledger_and_revoke_grants(ctx, [&] {
    unlinked = true;
    return Result<Done>(Done{});
  });
  ASSERT_EQ(said(r), "ok");
  EXPECT_TRUE(unlinked);
  for (const char* gone : {"codex", "cursor", "gemini"}) EXPECT_TRUE(fs::is_empty(ctx.connector(gone))) << gone;
  EXPECT_EQ(read_file(codex_settings().string()), "");  // the entry was all it held
  EXPECT_EQ(read_file((ctx.home / ".cursor/mcp.json").string()), "{\n  \"mcpServers\": {}\n}\n");
  // The summary connection does not depend on the linked ledger, so its settings stay the same
  // byte for byte and its three files remain.
  EXPECT_EQ(read_file(claude_settings().string()), claude_before);
  EXPECT_EQ(entries(ctx.connector("claude")), (std::set<std::string>{"access.json", "quillmoor-mcp.cjs", "summary.json"}));
  EXPECT_EQ(status_of(Client::Claude).mode, Mode::Summary);
  EXPECT_FALSE(status_of(Client::Codex).managed);
}

TEST_F(Connector, NothingInTheSettingsIsEverRun) {
  link();
  const fs::path marker = ctx.dir.path() / "ran";
  // If it were run, this program would leave the marker file and also report an acceptable
  // version, so nothing but the marker would give it away.
  const auto evil = fake_program(ctx.dir.path() / "evil", "touch " + marker.string() + "; echo v22.0.0");
  const std::string script = (ctx.connector("cursor") / "quillmoor-mcp.cjs").string();
  fs::create_directories(ctx.home / ".cursor");
  // The script path and "--managed" are the connector's own and only the command is foreign. The
  // entry therefore counts as managed, and connecting may replace it.
  write_file((ctx.home / ".cursor/mcp.json").string(),
             R"({"mcpServers":{"quillmoor":{"command":")" + evil.string() + R"(","args":[")" + script +
                 R"(","--managed"]}}})");
  EXPECT_TRUE(status_of(Client::Cursor).managed);
  ASSERT_EQ(said(assistant_connect(ctx, Client::Cursor, Mode::Read, std::nullopt)), "true");
  // The command now comes from the Node.js the connector found itself, not from the old entry.
  EXPECT_NE(read_file((ctx.home / ".cursor/mcp.json").string()).find(ctx.node().string()), std::string::npos);
  ASSERT_EQ(said(assistant_disconnect(ctx, Client::Cursor)), "ok");
  EXPECT_FALSE(fs::exists(marker));
}

// The page's three commands, through the dispatcher, for every client.
TEST(ConnectorCommands, ConnectStatusAndDisconnectThroughTheDispatcher) {
  auto ctx = std::make_shared<ConnectorContext>();
  auto call = [&](const std::string& name, nlohmann::json payload) {
    // Stays in place if no reply comes, so a command that never answers fails the test. The reply
    // writes to this local by reference and must therefore arrive before run_command_task returns.
    CommandResult out = CommandResult::failure("no answer");
    shell::CommandCall c{name, std::move(payload), ctx, [&](CommandResult r) { out = std::move(r); }};
    shell::run_command_task(c);
    return out;
  };
  write_file((ctx->dir.path() / "Home.csv").string(), kLedger);
  ASSERT_TRUE(ledger::write_ledger_link(*ctx, (ctx->dir.path() / "Home.csv").string()));
  for (auto name : kClientNames) {
    // The mode travels as an object with the mode's name as its key and null as its value. Edit
    // works on the linked ledger, so the snapshot is null.
    auto r = call("assistant_connect", {{"client", name}, {"mode", {{"edit", nullptr}}}, {"snapshot", nullptr}});
    ASSERT_TRUE(r.ok) << name << ": " << r.error;
    EXPECT_EQ(r.json_text(), "true");
  }
  auto status = call("assistant_status", nlohmann::json::object());
  ASSERT_TRUE(status.ok) << status.error;
  std::string expected = "{\"clients\":[";
  for (auto name : kClientNames) {
    // The comma goes before each client but codex, the first one. The comparison also requires
    // kClientNames and the status to have the same order.
    expected += std::string(name == "codex" ? "" : ",") + "{\"client\":\"" + std::string(name) +
                "\",\"detected\":true,\"managed\":true,\"blocked\":false,\"mode\":\"edit\",\"issue\":null}";
  }
  EXPECT_EQ(status.json_text(), expected + "],\"node\":true}");
  for (auto name : kClientNames) {
    auto r = call("assistant_disconnect", {{"client", name}});
    ASSERT_TRUE(r.ok) << name << ": " << r.error;
    // Disconnecting has no value to return, so a success reaches the page as null.
    EXPECT_EQ(r.json_text(), "null");
  }
  EXPECT_EQ(call("assistant_status", {}).value["clients"][4]["managed"], false);
}

TEST(CarriedScript, IsTheBuiltServerByteForByte) {
  // The path is taken from this source file's own location, so the test needs the source tree with
  // the assistant server already built.
  const fs::path built = fs::path(__FILE__).parent_path() / "../../assistant-server/dist/quillmoor-mcp.cjs";
  ASSERT_TRUE(fs::exists(built));
  auto carried = shell::embedded_server_script();
  ASSERT_TRUE(carried);
  // Comparing inside EXPECT_TRUE keeps a mismatch from printing both complete scripts.
  EXPECT_TRUE(*carried == read_file(built.string()));
}

TEST(Records, GrantTextAndGenerations) {
  // Each backslash of a Windows path is doubled in the JSON text, and the generation is written as
  // a string, which keeps all its digits for readers that hold numbers as doubles.
  EXPECT_EQ(grant_text({Mode::Read, "C:\\Budget\\Home.csv", "17"}).value(),
            R"({"mode":"read","file":"C:\\Budget\\Home.csv","generation":"17"})");
  EXPECT_EQ(grant_text({Mode::Edit, "/a/\"q\"\n\x01/é.csv", "1"}).value(),
            "{\"mode\":\"edit\",\"file\":\"/a/\\\"q\\\"\\n\\u0001/é.csv\",\"generation\":\"1\"}");
  // The size of a grant with an empty path. Each added 'a' is one byte, so limit minus fixed fills
  // the grant exactly and one more is refused with the shorter-path sentence.
  const std::size_t fixed = grant_text({Mode::Read, "", "1"})->size();
  EXPECT_EQ(grant_text({Mode::Read, std::string(kGrantTextLimit - fixed, 'a'), "1"})->size(), kGrantTextLimit);
  EXPECT_EQ(grant_text({Mode::Read, std::string(kGrantTextLimit - fixed + 1, 'a'), "1"}).error(), msg::kShorterPath);
  // The byte 0xFF never occurs in UTF-8, so this path cannot be written as JSON text.
  EXPECT_EQ(grant_text({Mode::Read, "/\xFF.csv", "1"}).error(), msg::kNotSaved);

  using namespace std::chrono;
  // A clock set before 1970 gives "0" instead of a negative number, so a generation consists of
  // digits only.
  EXPECT_EQ(generation_at(system_clock::time_point(seconds(-5))), "0");
  // Nanoseconds since 1970: 1767225600 seconds followed by nine digits for the 7 ns.
  EXPECT_EQ(generation_at(system_clock::time_point(seconds(1767225600) + nanoseconds(7))), "1767225600000000007");
  const std::string now = new_generation();
  EXPECT_EQ(now.find_first_not_of("0123456789"), std::string::npos);
  // Nanoseconds since 1970 have had 19 digits since 2001, so a shorter text would mean a coarser
  // unit or a wrong clock.
  EXPECT_GE(now.size(), 19u);
  // Names match exactly: no change of case, no folder name such as claude-code in place of
  // claudeCode, and no trimming of spaces.
  EXPECT_FALSE(match_client_name("Codex") || match_client_name("claude-code") || match_mode_name(" read"));
}

}  // namespace
}  // namespace qm::assistants
