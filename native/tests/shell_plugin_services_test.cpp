// The page's built-in services: file dialogs admit chosen paths, the
// text-file service accepts only those, and writes replace files whole.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "platform/text_files.h"
#include "shell/plugin_services.h"
#include "shell_test_support.h"

using nlohmann::json;
using namespace qm::shell;

namespace {

struct Env {
  qm::testing::ScriptedDialogs dialogs;
  ChosenPaths chosen;
  std::vector<std::string> opened;
  PluginEnv env;
  Env() {
    env.dialogs = &dialogs;
    env.chosen = &chosen;
    env.open_url = [this](const std::string& url) -> std::optional<std::string> {
      opened.push_back(url);
      return std::nullopt;
    };
    env.emit = [](const std::string&, const json&) {};
    env.restart = [] { return std::optional<std::string>("Could not restart Quillmoor."); };
  }
  qm::CommandResult call(const std::string& cmd, json args) { return run_plugin_command(cmd, args, env); }
};

std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(ChosenPaths, OnlyFilesPickedInADialogThisRunAreReadOrWritten) {
  qm::testing::TempDir dir;
  const std::string path = (dir.path() / "backup.json").string();
  Env e;

  auto refused = e.call("plugin:fs|write_text_file", {{"path", path}, {"text", "{}"}});
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.error, "forbidden path: " + path);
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
  EXPECT_EQ(chosen.value, path);
  auto written = e.call("plugin:fs|write_text_file", {{"path", path}, {"text", "{\"a\":1}\n"}});
  ASSERT_TRUE(written.ok) << written.error;
  EXPECT_TRUE(written.value.is_null());
  auto read = e.call("plugin:fs|read_text_file", {{"path", path}});
  ASSERT_TRUE(read.ok) << read.error;
  EXPECT_EQ(read.value, "{\"a\":1}\n");

  // Another spelling of the same file is not the chosen path.
  const std::string other = (dir.path() / "." / "backup.json").string();
  EXPECT_EQ(e.call("plugin:fs|read_text_file", {{"path", other}}).error, "forbidden path: " + other);
  // A second program run starts with nothing chosen.
  Env next;
  EXPECT_FALSE(next.call("plugin:fs|read_text_file", {{"path", path}}).ok);
}

TEST(ChosenPaths, ArgumentsAreCheckedBeforeThePath) {
  Env e;
  auto r = e.call("plugin:fs|write_text_file", {{"path", "/tmp/x"}});
  EXPECT_EQ(r.error, "invalid args `text` for command `write_text_file`: command write_text_file missing required key text");
}

TEST(TextFiles, ReplacingKeepsTheModeAndLeavesNoTemporaryFile) {
  qm::testing::TempDir dir;
  const auto path = dir.path() / "notes.txt";
  { std::ofstream(path) << "old"; }
  ::chmod(path.c_str(), 0640);
  auto written = qm::platform::write_text_file(path.string(), "new text");
  ASSERT_TRUE(written.ok()) << written.error();
  EXPECT_EQ(slurp(path), "new text");
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  int entries = 0;
  for (auto& _ : std::filesystem::directory_iterator(dir.path())) (void)_, ++entries;
  EXPECT_EQ(entries, 1);
}

TEST(TextFiles, ANewFileTakesTheProcessCreationMaskWhichStaysSet) {
  const mode_t before = ::umask(027);
  qm::testing::TempDir dir;
  const auto path = dir.path() / "new.txt";
  auto written = qm::platform::write_text_file(path.string(), "first");
  ASSERT_TRUE(written.ok()) << written.error();
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  // The mask is left as it was set.
  EXPECT_EQ(::umask(before), 027u);
}

TEST(TextFiles, WritingThroughALinkChangesTheFileAndKeepsTheLink) {
  qm::testing::TempDir dir;
  const auto real = dir.path() / "real.txt";
  const auto link = dir.path() / "link.txt";
  { std::ofstream(real) << "old"; }
  std::filesystem::create_symlink(real, link);
  auto written = qm::platform::write_text_file(link.string(), "via link");
  ASSERT_TRUE(written.ok()) << written.error();
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(slurp(real), "via link");
}

TEST(TextFiles, FailuresAreSentencesAndLoseNothing) {
  qm::testing::TempDir dir;
  auto missing = qm::platform::read_text_file((dir.path() / "missing.txt").string());
  EXPECT_FALSE(missing);
  EXPECT_EQ(missing.error(), "Could not read the file. Check that it exists and that you may open it.");
  EXPECT_FALSE(qm::platform::read_text_file(dir.path().string()));  // a folder
  const auto bad = dir.path() / "latin1.txt";
  { std::ofstream(bad, std::ios::binary) << "caf\xe9"; }
  auto latin1 = qm::platform::read_text_file(bad.string());
  EXPECT_FALSE(latin1);
  EXPECT_EQ(latin1.error(), "The file is not UTF-8 text.");
  auto no_folder = qm::platform::write_text_file((dir.path() / "no-such-folder" / "x.txt").string(), "x");
  EXPECT_FALSE(no_folder);
  EXPECT_EQ(no_folder.error(), "Could not save the file. Check the folder, its permissions and available space.");
  EXPECT_FALSE(qm::platform::write_text_file(dir.path().string(), "x"));  // a folder is never replaced
  EXPECT_TRUE(std::filesystem::is_directory(dir.path()));
}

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

}  // namespace
