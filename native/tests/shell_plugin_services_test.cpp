// The page's built-in services: file dialogs admit chosen paths, and the
// text-file service accepts only those.
#include <gtest/gtest.h>

#include "shell/plugin_services.h"
#include "fake_context.h"

using nlohmann::json;
using namespace qm::shell;

namespace {

// One program run as the services see it. The environment points at this object's own members and
// its opener captures `this`, so an Env must stay where it was made and not be copied or moved.
struct Env {
  qm::testing::ScriptedDialogs dialogs;
  ChosenPaths chosen;
  std::vector<std::string> opened;
  PluginEnv env;
  Env() {
    env.dialogs = &dialogs;
    env.chosen = &chosen;
    // Records the address and opens nothing, which lets a test see exactly what got past the scope
    // check.
    env.open_url = [this](const std::string& url) -> qm::Result<qm::Done> {
      opened.push_back(url);
      return qm::Done{};
    };
    env.emit = [](const std::string&, const json&) {};
    // Fails with a fixed sentence so that a test can call restart and find this text passed
    // through unchanged.
    env.restart = [] { return qm::Result<qm::Done>::fail("Could not restart Quillmoor."); };
  }
  qm::CommandResult call(const std::string& cmd, json args) { return run_plugin_command(cmd, args, env); }
};

// Walks one path through its states: refused before any choice, still refused after a cancelled
// dialog, then writable and readable once a save dialog has returned it.
TEST(ChosenPaths, OnlyFilesPickedInADialogThisRunAreReadOrWritten) {
  qm::testing::TempDir dir;
  const std::string path = (dir.path() / "backup.json").string();
  Env e;

  auto refused = e.call("plugin:fs|write_text_file", {{"path", path}, {"text", "{}"}});
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.error, "forbidden path: " + path);
  // The refusal has to come before the file is opened, or an empty file would be left behind.
  EXPECT_FALSE(std::filesystem::exists(path));

  e.dialogs.answers = {std::nullopt};  // cancelled: null, nothing admitted
  auto cancelled = e.call("plugin:dialog|save", {{"options", {{"defaultPath", "backup.json"}}}});
  ASSERT_TRUE(cancelled.ok);
  EXPECT_TRUE(cancelled.value.is_null());
  EXPECT_FALSE(e.call("plugin:fs|read_text_file", {{"path", path}}).ok);

  e.dialogs.answers = {path};
  auto chosen = e.call("plugin:dialog|save",
                       {{"options", {{"defaultPath", "backup.json"}, {"filters", {{{"name", "JSON"}, {"extensions", {"json"}}}}}}}});
  ASSERT_TRUE(chosen.ok);
  // The dialog only returns and admits the path; the file first comes into being with the write
  // below.
  EXPECT_EQ(chosen.value, path);
  auto written = e.call("plugin:fs|write_text_file", {{"path", path}, {"text", "{\"a\":1}\n"}});
  ASSERT_TRUE(written.ok) << written.error;
  EXPECT_TRUE(written.value.is_null());
  auto read = e.call("plugin:fs|read_text_file", {{"path", path}});
  ASSERT_TRUE(read.ok) << read.error;
  EXPECT_EQ(read.value, "{\"a\":1}\n");

  // Another spelling of the same file is not the chosen path.
  const std::string other = (dir.path() / "." / "backup.json").string();
  // Admission goes by the path's text: the extra "." names the same file but makes a different
  // string.
  EXPECT_EQ(e.call("plugin:fs|read_text_file", {{"path", other}}).error, "forbidden path: " + other);
  // A second program run starts with nothing chosen.
  Env next;
  EXPECT_FALSE(next.call("plugin:fs|read_text_file", {{"path", path}}).ok);
}

// The path was never chosen and `text` is missing, yet only the missing key is reported. The
// message names the command without its plugin prefix.
TEST(ChosenPaths, ArgumentsAreCheckedBeforeThePath) {
  Env e;
  auto r = e.call("plugin:fs|write_text_file", {{"path", "/tmp/x"}});
  EXPECT_EQ(r.error, "invalid args `text` for command `write_text_file`: command write_text_file missing required key text");
}

// The two addresses differ only in scheme. The refused one never reaches the opener, so the record
// holds a single entry.
TEST(Opener, OpensOnlyAddressesInItsScope) {
  Env e;
  EXPECT_TRUE(e.call("plugin:opener|open_url", {{"url", "https://app.quillmoor.com/privacy"}}).ok);
  auto refused = e.call("plugin:opener|open_url", {{"url", "http://app.quillmoor.com/privacy"}});
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.error, kOpenerRefused);
  EXPECT_EQ(e.opened, std::vector<std::string>{"https://app.quillmoor.com/privacy"});
}

TEST(Services, ListedCommandsWithoutABodyFailWithAFixedSentence) {
  Env e;
  auto r = e.call("plugin:tray|new", json::object());
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, "Command plugin:tray|new is not available in this program.");
  EXPECT_EQ(e.call("plugin:app|version", json::object()).value, "1.0.4");
  EXPECT_TRUE(e.call("plugin:event|listen", {{"event", "menu-event"}, {"handler", 1}}).value.is_number());
  EXPECT_EQ(e.call("plugin:process|restart", json::object()).error, "Could not restart Quillmoor.");
}

TEST(Services, UpdaterCommandsReadTheirArgumentsBeforeTheUpdaterRuns) {
  Env e;
  // With no updater set, the command counts as unavailable, whatever its arguments.
  EXPECT_EQ(e.call("plugin:updater|check", json::object()).error,
            "Command plugin:updater|check is not available in this program.");
  qm::update::Updater updater({});  // no feed address: the check says so
  e.env.updater = &updater;
  EXPECT_EQ(e.call("plugin:updater|check", {{"timeout", 20000}}).error, "Updater does not have any endpoints set.");
  // The same updater without a feed now reports the timeout, which shows that arguments are read
  // before endpoints are looked at.
  EXPECT_EQ(e.call("plugin:updater|check", {{"timeout", "soon"}}).error,
            "invalid args `timeout` for command `check`: invalid type: string \"soon\", expected an integer");
  // Zero lies outside the accepted ids. The upper bound is 2^53 - 1, the largest integer
  // JavaScript treats as safe.
  EXPECT_EQ(e.call("plugin:updater|download_and_install", {{"rid", 0}}).error,
            "invalid args `rid` for command `download_and_install`: invalid value: integer `0`, expected an integer "
            "from 1 to 9007199254740991");
  // 7 is a valid id, but no check has produced an update under it.
  EXPECT_EQ(e.call("plugin:updater|download_and_install", {{"rid", 7}, {"onEvent", 3}}).error,
            "This update is no longer available. Check for updates again.");
  // Closing an id that holds nothing succeeds, while leaving the id out is an error.
  EXPECT_TRUE(e.call("plugin:resources|close", {{"rid", 7}}).ok);
  EXPECT_FALSE(e.call("plugin:resources|close", json::object()).ok);
}

}  // namespace
