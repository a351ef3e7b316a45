/*
 * Tests the ledger commands against a temporary folder: linking a CSV, reading it, replacing it
 * and forgetting it, along with the connector lock, the grant parser and the draining of writes. A
 * path answered by a scripted dialog becomes a link record under the app folder. Reads and writes
 * take their path from that record, and a write must also give the fingerprint of the text it
 * expects to replace. Forgetting drops the record and clears connector folders, and is refused
 * while the connector lock is held. That lock and the write gate are process-wide, so a test that
 * shuts one opens it again before it ends.
 */
#include <thread>

#include "assistants/connector_lock.h"
#include "assistants/connector_messages.h"
#include "assistants/disconnect.h"
#include "assistants/records.h"
#include "ledger/ledger_commands.h"
#include "ledger/ledger_file.h"
#include "ledger/ledger_messages.h"
#include "ledger/link_record.h"
#include "ledger/write_drain.h"
#include "ledger_test_support.h"
#include "shell/dispatch.h"

namespace qm::ledger {
namespace {

using namespace qm::testing;

// Flattens a result so that one comparison covers both outcomes: a success with no value gives
// "ok: null", a failure gives its bare error sentence.
std::string sentence(const CommandResult& r) { return r.ok ? "ok: " + r.value.dump() : r.error; }

// Neither the app folder nor the CSV exists at the start. Writing a link creates the app folder,
// which is why "app" shows up in listings only for tests that link something.
class LedgerCommands : public ::testing::Test {
 protected:
  // Declared first because the members below build their paths from it, and members are
  // initialised in declaration order.
  TempDir dir;
  fs::path app = dir.path() / "app";
  FakeContext ctx{app, dir.path() / "home", dir.path() / "config"};
  std::string record() const { return (app / kLinkRecordName).string(); }
  std::string csv = dir / "Home.csv";

  void link(const std::string& path) { ASSERT_TRUE(write_ledger_link(ctx, path).ok()); }
};

TEST_F(LedgerCommands, NothingLinked) {
  EXPECT_EQ(sentence(ledger_read(ctx)), msg::kAccess);
  EXPECT_EQ(sentence(ledger_write(ctx, ledger_fingerprint(""), ledger_text())), msg::kAccess);
}

TEST_F(LedgerCommands, ReadGivesNameAndTextAsStored) {
  fs::create_directory(dir / "Data");
  const std::string path = dir / "Data/Home.CSV";
  // A byte order mark, quotes and a CRLF: bytes that a reader which tidied its text would lose.
  // The content is no valid ledger either, so reading does not check the framing.
  const std::string text = "\xEF\xBB\xBFrecord,\"a\"\r\n";
  write_file(path, text);
  link(path);
  auto r = ledger_read(ctx);
  ASSERT_TRUE(r.ok) << r.error;
  // The name is the last part of the path with its case kept. The dump escapes the quotes and the
  // line ending but leaves the byte order mark as raw bytes.
  EXPECT_EQ(r.value.dump(), "{\"name\":\"Home.CSV\",\"text\":\"\xEF\xBB\xBFrecord,\\\"a\\\"\\r\\n\"}");
}

TEST_F(LedgerCommands, WriteReplacesTheLinkedFile) {
  write_file(csv, ledger_text("old"));
  link(csv);
  auto r = ledger_write(ctx, ledger_fingerprint(ledger_text("old")), ledger_text("new"));
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_TRUE(r.value.is_null());
  EXPECT_EQ(ledger_fingerprint(read_file(csv)), ledger_fingerprint(ledger_text("new")));
  // The file now holds "new", so the fingerprint of "old" is stale and the second write must not
  // go through.
  EXPECT_EQ(sentence(ledger_write(ctx, ledger_fingerprint(ledger_text("old")), ledger_text("x"))), msg::kChanged);
  // Listing the whole folder also proves that the write left no lock file or temporary file
  // behind.
  EXPECT_EQ(entries(dir.path()), (std::set<std::string>{"Home.csv", "app"}));

  fs::remove(csv);
  // The fingerprint is that of the last text stored, so only the missing file can cause the
  // refusal. A write with an expected fingerprint must not bring a deleted file back.
  EXPECT_EQ(sentence(ledger_write(ctx, ledger_fingerprint(ledger_text("new")), ledger_text("x"))), msg::kAccess);
  EXPECT_FALSE(fs::exists(csv));
}

TEST_F(LedgerCommands, PickOpensAnExistingFileAndLinksIt) {
  write_file(csv, "not a ledger at all");
  // Each entry answers one dialog; std::nullopt stands for a cancelled one.
  ctx.scripted().answers = {csv};
  auto r = ledger_pick(ctx, false, "");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.value["name"], "Home.csv");
  // Opening links the file whatever its text is; the ledger framing is demanded only of text that
  // is to be written.
  EXPECT_EQ(r.value["text"], "not a ledger at all");
  EXPECT_EQ(ctx.scripted().calls, std::vector<std::string>{"open"});
  EXPECT_EQ(ctx.scripted().last_title, "");
  EXPECT_EQ(ctx.scripted().last_filter.name, "Budget CSV");
  EXPECT_EQ(ctx.scripted().last_filter.extensions, std::vector<std::string>{"csv"});
  // The record is the path as a single JSON string, quotes included.
  EXPECT_EQ(read_file(record()), "\"" + csv + "\"");
  EXPECT_EQ(entries(app), (std::set<std::string>{kLinkRecordName}));
  EXPECT_EQ(read_file(csv), "not a ledger at all");
}

TEST_F(LedgerCommands, PickCreatesANewFile) {
  const std::string path = dir / "NAME.CSV";
  ctx.scripted().answers = {path};
  auto r = ledger_pick(ctx, true, ledger_text());
  ASSERT_TRUE(r.ok) << r.error;
  // The dialog proposes Quillmoor.csv, but the path it answers decides the name, and an upper-case
  // extension is accepted.
  EXPECT_EQ(ctx.scripted().calls, std::vector<std::string>{"save:Quillmoor.csv"});
  EXPECT_EQ(r.value.dump(), nlohmann::json({{"name", "NAME.CSV"}, {"text", ledger_text()}}).dump());
  EXPECT_EQ(read_file(path), ledger_text());
  EXPECT_EQ(read_ledger_link(ctx).value(), path);
  EXPECT_EQ(entries(dir.path()), (std::set<std::string>{"NAME.CSV", "app"}));
}

// A pick replaces the link only after everything else has succeeded. The record's bytes are
// compared after every case, so a pick that wrote the record first and failed later would be
// caught.
TEST_F(LedgerCommands, CancelledOrRefusedPicksKeepTheEarlierLink) {
  write_file(csv, ledger_text());
  link(csv);
  const std::string before = read_file(record());
  // One byte over the limit, the smallest size that has to be refused.
  write_file(dir / "Big.csv", std::string(kLedgerSizeLimit + 1, 'a'));
  write_file(dir / "notes.txt", "x");

  struct Case {
    bool create;
    std::string text;
    std::optional<std::string> answer;
    std::string result;
  };
  // In order: both dialogs cancelled, which counts as a success with a null value; creating over
  // an existing file; creating with text that is no ledger; then opening paths that are of the
  // wrong type, relative, empty, too large or missing.
  const std::vector<Case> cases = {
      {false, "", std::nullopt, "ok: null"},
      {true, ledger_text(), std::nullopt, "ok: null"},
      {true, ledger_text("other"), csv, msg::kNameTaken},
      {true, "", dir / "Empty.csv", msg::kNotFullLedger},
      {false, "", dir / "notes.txt", msg::kNotCsvPath},
      {false, "", std::string("relative.csv"), msg::kNotCsvPath},
      {false, "", std::string(""), msg::kAccess},
      {false, "", dir / "Big.csv", msg::kNotRegular},
      {false, "", dir / "Missing.csv", msg::kAccess},
  };
  for (const auto& c : cases) {
    ctx.scripted().answers = {c.answer};
    EXPECT_EQ(sentence(ledger_pick(ctx, c.create, c.text)), c.result) << c.text.substr(0, 10) << " " << *c.answer;
    EXPECT_EQ(read_file(record()), before);
  }
  EXPECT_EQ(read_file(csv), ledger_text());
  // The text is checked before anything is created, so the refused create leaves no empty file.
  EXPECT_FALSE(fs::exists(dir / "Empty.csv"));
  EXPECT_EQ(entries(app), (std::set<std::string>{kLinkRecordName}));
}

TEST_F(LedgerCommands, PickFailsWhenTheRecordCannotBeWritten) {
  write_file(csv, ledger_text());
  // Home.csv is a regular file, so no folder can be made beneath it and saving the record must
  // fail. The CSV itself is readable, which leaves the record as the only cause of the error.
  FakeContext broken(dir.path() / "Home.csv" / "app");  // app data below a file
  broken.scripted().answers = {csv};
  EXPECT_EQ(sentence(ledger_pick(broken, false, "")), msg::kAccess);
}

// A connector folder with the given files.
void connector(const fs::path& app, const std::string& folder_id, const std::string& grant) {
  const fs::path c = app / "assistants" / folder_id;
  fs::create_directories(c);
  write_file((c / "access.json").string(), grant);
  write_file((c / "summary.json").string(), "{}");
  write_file((c / "quillmoor-mcp.cjs").string(), "//");
}

// A grant survives only if it parses and its mode is summary. The four folders cover an edit
// grant, a summary grant, text that does not parse and a read grant in array form. Unreadable
// grants are revoked as well, since nothing shows that they are harmless.
TEST_F(LedgerCommands, ForgetRemovesTheLinkAndRevokesReadAndEditGrants) {
  write_file(csv, ledger_text());
  link(csv);
  connector(app, "codex", R"({"mode":"edit","file":"/d/Home.csv","generation":"1"})");
  connector(app, "claude", R"({"mode":"summary","file":"/x/summary.json","generation":"2"})");
  connector(app, "cursor", "not a grant");
  connector(app, "claude-code", R"(["read","/d/Home.csv","3"])");

  auto r = ledger_forget(ctx);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_TRUE(r.value.is_null());
  EXPECT_FALSE(fs::exists(record()));
  // The whole content goes, summary and script included, while the folder itself stays.
  for (const char* gone : {"codex", "cursor", "claude-code"}) {
    EXPECT_TRUE(fs::is_empty(app / "assistants" / gone)) << gone;
  }
  EXPECT_EQ(entries(app / "assistants" / "claude"),
            (std::set<std::string>{"access.json", "summary.json", "quillmoor-mcp.cjs"}));
  EXPECT_EQ(read_file(csv), ledger_text());  // the CSV is never touched
  EXPECT_EQ(sentence(ledger_read(ctx)), msg::kAccess);
  EXPECT_EQ(sentence(ledger_write(ctx, ledger_fingerprint(ledger_text()), ledger_text())), msg::kAccess);

  // Nothing linked and nothing connected: still a success.
  EXPECT_EQ(sentence(ledger_forget(ctx)), "ok: null");
}

// One connector that cannot be cleared must not keep the others connected. The error is reported
// at the end, after the link and the remaining grants are gone. The link here names a file that
// does not exist, which forgetting does not mind.
TEST_F(LedgerCommands, ForgetGoesOnPastAGrantThatIsALink) {
  link(csv);
  // An object without the required keys does not parse as a grant, so this folder is due to be
  // cleared.
  connector(app, "claude", "{}");
  fs::path codex = app / "assistants" / "codex";
  fs::create_directories(codex);
  write_file(dir / "elsewhere.json", R"({"mode":"edit","file":"/d/Home.csv","generation":"1"})");
  fs::create_symlink(dir / "elsewhere.json", codex / "access.json");

  EXPECT_EQ(sentence(ledger_forget(ctx)), assistants::msg::kUnsafe);
  EXPECT_FALSE(fs::exists(record()));
  // Neither the symbolic link nor the file it points to is removed, although the target holds a
  // valid edit grant.
  EXPECT_TRUE(fs::is_symlink(codex / "access.json"));
  EXPECT_TRUE(fs::exists(dir / "elsewhere.json"));
  EXPECT_TRUE(fs::is_empty(app / "assistants" / "claude"));
}

// The lock has to be taken before the first removal. Otherwise a busy connector would leave the
// link gone and its grant still in place.
TEST_F(LedgerCommands, ForgetWhileTheConnectorIsBusyRemovesNothing) {
  link(csv);
  connector(app, "codex", R"({"mode":"edit","file":"/d/Home.csv","generation":"1"})");
  {
    auto held = assistants::ConnectorLock::try_take();
    ASSERT_TRUE(held);
    // The lock is not recursive: a second attempt fails at once, even on the thread that holds it.
    EXPECT_FALSE(assistants::ConnectorLock::try_take());
    EXPECT_EQ(sentence(ledger_forget(ctx)), assistants::kConnectorBusy);
  }
  EXPECT_TRUE(fs::exists(record()));
  EXPECT_TRUE(fs::exists(app / "assistants" / "codex" / "access.json"));
  // The holder went out of scope above, so the same call now succeeds.
  EXPECT_EQ(sentence(ledger_forget(ctx)), "ok: null");
}

// Arguments are read by the dispatcher, in the command's order, before the
// command body runs; a refused call touches nothing.
TEST_F(LedgerCommands, ArgumentErrorsComeFirstAndTouchNothing) {
  write_file(csv, ledger_text());
  link(csv);
  auto shared = std::make_shared<FakeContext>(app);
  auto call = [&](const std::string& name, nlohmann::json payload) {
    // Starts as a failure so that a command that never answers shows up as "no answer". The reply
    // lambda writes to this local, so the answer has to arrive before run_command_task returns.
    CommandResult out = CommandResult::failure("no answer");
    shell::CommandCall c{name, std::move(payload), shared, [&](CommandResult r) { out = std::move(r); }};
    shell::run_command_task(c);
    return sentence(out);
  };
  const std::string missing_expected =
      "invalid args `expected` for command `ledger_write`: command ledger_write missing required key expected";
  EXPECT_EQ(call("ledger_write", nlohmann::json::object()), missing_expected);
  // A valid text does not help: expected is read first, so its absence is what gets reported.
  EXPECT_EQ(call("ledger_write", {{"text", ledger_text("new")}}), missing_expected);
  // A null is not the same as a missing key, but it is refused too. Finding the prefix at position
  // 0 checks how the message starts and leaves its tail open.
  EXPECT_EQ(call("ledger_write", {{"expected", nullptr}, {"text", ledger_text("new")}})
                .rfind("invalid args `expected` for command `ledger_write`: ", 0),
            0u);
  EXPECT_EQ(call("ledger_write", {{"expected", ledger_fingerprint(ledger_text())}, {"text", 5}})
                .rfind("invalid args `text` for command `ledger_write`: ", 0),
            0u);
  EXPECT_EQ(call("ledger_pick", {{"create", true}}),
            "invalid args `text` for command `ledger_pick`: command ledger_pick missing required key text");
  // The string "yes" is not converted to a boolean.
  EXPECT_EQ(call("ledger_pick", {{"create", "yes"}, {"text", ""}}).rfind("invalid args `create`", 0), 0u);
  EXPECT_TRUE(shared->scripted().calls.empty());  // no dialog was shown
  EXPECT_EQ(read_file(csv), ledger_text());
  EXPECT_EQ(entries(dir.path()), (std::set<std::string>{"Home.csv", "app"}));

  // Keys a command does not read are ignored.
  EXPECT_EQ(call("ledger_read", {{"path", "/etc/passwd"}}).rfind("ok: ", 0), 0u);
  EXPECT_EQ(call("ledger_write", {{"expected", ledger_fingerprint(ledger_text())}, {"text", ledger_text("new")}, {"path", "/x.csv"}}),
            "ok: null");
  EXPECT_EQ(read_file(csv), ledger_text("new"));
}

// A holder destroyed while an exception unwinds marks the lock as broken, because the work it
// guarded may be half done. From then on try_take refuses, although nobody holds the lock, until
// it is repaired. The repair also keeps later tests in this process from finding it broken.
TEST(ConnectorLock, AHolderEndingByAnExceptionBreaksIt) {
  try {
    auto held = assistants::ConnectorLock::try_take();
    ASSERT_TRUE(held);
    throw std::runtime_error("internal failure");
  } catch (const std::runtime_error&) {
  }
  EXPECT_TRUE(assistants::ConnectorLock::broken());
  EXPECT_FALSE(assistants::ConnectorLock::try_take());
  assistants::ConnectorLock::repair_for_tests();
  EXPECT_TRUE(assistants::ConnectorLock::try_take());
}

// A grant is an object with exactly the three keys in any order, or an array of exactly three
// values. The mode may be a plain string or an object whose single key has a null value.
TEST(ParseGrant, ReadingRules) {
  struct Case {
    std::string text;
    bool ok;
  };
  // The refusals pin down how strict the parser is: a number for generation, an unknown, repeated
  // or missing key, a mode with other case or a leading space, trailing text, arrays of two or
  // four items, and a byte order mark. An empty file string still parses.
  const std::vector<Case> cases = {
      {R"({"mode":"read","file":"/d/a.csv","generation":"1"})", true},
      {" \r\n{ \"generation\" : \"x\", \"file\":\"\", \"mode\":{\"edit\":null} }\n", true},
      {R"(["summary","/s.json","9"])", true},
      {R"({"mode":"read","file":"/d/a.csv","generation":1})", false},
      {R"({"mode":"read","file":"/d/a.csv","generation":"1","x":"y"})", false},
      {R"({"mode":"read","mode":"edit","file":"/d/a.csv","generation":"1"})", false},
      {R"({"mode":"read","file":"/d/a.csv"})", false},
      {R"({"mode":"Read","file":"/d/a.csv","generation":"1"})", false},
      {R"({"mode":" read","file":"/d/a.csv","generation":"1"})", false},
      {R"({"mode":{"edit":1},"file":"/d/a.csv","generation":"1"})", false},
      {R"({"mode":"read","file":"/d/a.csv","generation":"1"} x)", false},
      {R"(["read","/d/a.csv"])", false},
      {R"(["read","/d/a.csv","1","2"])", false},
      {"\xEF\xBB\xBF{\"mode\":\"read\",\"file\":\"/d/a.csv\",\"generation\":\"1\"}", false},
  };
  for (const auto& c : cases) EXPECT_EQ(assistants::parse_grant(c.text).has_value(), c.ok) << c.text;
  EXPECT_EQ(assistants::parse_grant(R"({"mode":{"edit":null},"file":"f","generation":"g"})")->mode,
            assistants::Mode::Edit);
}

// A WriteTicket counts as a write in flight for as long as it lives. Draining waits until the
// count reaches zero, here well inside its two seconds, and then keeps the gate shut.
TEST_F(LedgerCommands, DrainWaitsForAWriteInFlightThenRefusesNewOnes) {
  write_file(csv, ledger_text());
  std::optional<WriteTicket> in_flight;
  in_flight.emplace();
  std::thread finisher([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    in_flight.reset();
  });
  auto start = std::chrono::steady_clock::now();
  drain_ledger_writes(std::chrono::seconds(2));
  auto waited = std::chrono::steady_clock::now() - start;
  // Joined before the checks so that the thread is done with in_flight, which it shares by
  // reference.
  finisher.join();
  EXPECT_EQ(ledger_writes_in_flight(), 0);
  // A little under the 100 ms sleep, because the thread may have started sleeping before the clock
  // was read.
  EXPECT_GE(waited, std::chrono::milliseconds(90));  // it did wait for the write

  // Path, text and fingerprint are all valid, so only the shut gate can refuse this write. The
  // listing shows that it left no lock file.
  auto refused = write_ledger_csv(csv, ledger_text("new"), ledger_fingerprint(ledger_text()));
  EXPECT_EQ(refused.error(), msg::kAccess);
  EXPECT_EQ(entries(dir.path()), (std::set<std::string>{"Home.csv"}));
  // The gate is process-wide; left shut, it would make later writes in this process fail.
  reopen_ledger_writes_for_tests();
  EXPECT_TRUE(write_ledger_csv(csv, ledger_text("new"), ledger_fingerprint(ledger_text())).ok());
}

}  // namespace
}  // namespace qm::ledger
