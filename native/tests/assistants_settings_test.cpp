// The managed entry in JSON and TOML settings: exact bytes before and after,
// what is refused, and what counts as customised.
#include <gtest/gtest.h>

#include "assistants/connector_messages.h"
#include "assistants/server_entry.h"

namespace qm::assistants {
namespace {

const std::string kScript = "/home/me/.local/share/com.vantreel.quillmoor/assistants/claude/quillmoor-mcp.cjs";
const std::string kNode = "/usr/bin/node";

// Folds a result into one string, so that a single comparison covers the error, the flag and the
// text. A failure gives the bare message, and a success gives "present|" or "absent|" followed by
// the new file text.
std::string outcome(const Result<MergedSettings>& r) {
  if (!r) return r.error();
  return std::string(r->entry_present ? "present|" : "absent|") + r->text;
}

TEST(JsonEntry, AddToAnAbsentFileGivesElevenLines) {
  auto r = merge_json_entry(std::nullopt, "C:\\a\\quillmoor-mcp.cjs", kNode);
  ASSERT_TRUE(r) << r.error();
  // The flag tells what the settings held before the call, so it is false here although the
  // returned text now has the entry.
  EXPECT_FALSE(r->entry_present);
  // The keys come out sorted, with "args" before "command", and each backslash of the script path
  // is doubled, as JSON strings require.
  EXPECT_EQ(r->text,
            "{\n"
            "  \"mcpServers\": {\n"
            "    \"quillmoor\": {\n"
            "      \"args\": [\n"
            "        \"C:\\\\a\\\\quillmoor-mcp.cjs\",\n"
            "        \"--managed\"\n"
            "      ],\n"
            "      \"command\": \"/usr/bin/node\"\n"
            "    }\n"
            "  }\n"
            "}\n");
}

TEST(JsonEntry, OtherContentStaysSortedAndReindented) {
  const std::string before =
      R"({"zeta":[1,2.5,{}],"Alpha":"é/\u0001","mcpServers":{"other":{"command":"x","args":[]}},"n":-12345678901234})";
  auto added = merge_json_entry(before, kScript, kNode);
  ASSERT_TRUE(added) << added.error();
  EXPECT_EQ(added->text,
            "{\n"
            "  \"Alpha\": \"é/\\u0001\",\n"
            "  \"mcpServers\": {\n"
            "    \"other\": {\n"
            "      \"args\": [],\n"
            "      \"command\": \"x\"\n"
            "    },\n"
            "    \"quillmoor\": {\n"
            "      \"args\": [\n"
            "        \"" + kScript + "\",\n"
            "        \"--managed\"\n"
            "      ],\n"
            "      \"command\": \"/usr/bin/node\"\n"
            "    }\n"
            "  },\n"
            "  \"n\": -12345678901234,\n"
            "  \"zeta\": [\n"
            "    1,\n"
            "    2.5,\n"
            "    {}\n"
            "  ]\n"
            "}\n");
  // Removing it again gives the same document without the entry.
  auto removed = merge_json_entry(added->text, kScript, std::nullopt);
  ASSERT_TRUE(removed);
  // Removing uses the same function with no Node.js path. Here the flag is true because the text
  // passed in had the entry.
  EXPECT_TRUE(removed->entry_present);
  EXPECT_EQ(removed->text.find("quillmoor"), std::string::npos);
  EXPECT_NE(removed->text.find("\"other\""), std::string::npos);
  // Without the entry, the remove form finds nothing to do.
  EXPECT_FALSE(merge_json_entry(before, kScript, std::nullopt)->entry_present);
  // Removing from an absent file is a success with nothing found, not an error.
  EXPECT_FALSE(merge_json_entry(std::nullopt, kScript, std::nullopt)->entry_present);
}

TEST(JsonEntry, ACommandElsewhereIsStillManaged) {
  // An entry counts as managed by its args, the script path followed by "--managed", and not by
  // its command. An entry written for a Node.js that has since moved can therefore still be
  // refreshed or removed.
  const std::string before =
      R"({"mcpServers":{"quillmoor":{"args":[")" + kScript + R"(","--managed"],"command":"/opt/old/node"}}})";
  auto added = merge_json_entry(before, kScript, kNode);
  ASSERT_TRUE(added);
  EXPECT_TRUE(added->entry_present);
  EXPECT_NE(added->text.find("\"command\": \"/usr/bin/node\""), std::string::npos);
  auto removed = merge_json_entry(before, kScript, std::nullopt);
  ASSERT_TRUE(removed);
  // The server object stays, empty, when its last entry goes.
  EXPECT_EQ(removed->text, "{\n  \"mcpServers\": {}\n}\n");
}

TEST(JsonEntry, FilesThatCannotBeRewrittenExactlyAreRefused) {
  // This nests 200 arrays and closes each of them, so the text is well formed and is refused for
  // its depth alone.
  std::string deep(200, '[');
  deep += std::string(200, ']');
  // Rewriting goes through a parsed document, so whatever the parsed form cannot hold would be
  // lost or changed: one of two equal keys, the digits of a number too large for 64 bits, a
  // comment. An "mcpServers" that is null or an array gives no object to add to. The empty text is
  // refused too, unlike an absent file, which gets a new document.
  const std::vector<std::string> unsafe = {
      "",
      "\xEF\xBB\xBF{}",
      R"({"a":1,"a":2})",
      R"({"mcpServers":{"x":{"k":1,"k":1}}})",
      R"({"n":123456789012345678901234567890})",
      R"({"n":-99999999999999999999})",
      "{\"a\":" + deep + "}",
      "{} // note",
      R"({"a":1,})",
      "[]",
      R"({"mcpServers":null})",
      R"({"mcpServers":[]})",
      "{\"a\":\"\xFF\"}",
      "{} x",
  };
  // Both directions have to refuse, since a removal rewrites the whole file just as an addition
  // does.
  for (const auto& text : unsafe) {
    EXPECT_EQ(outcome(merge_json_entry(text, kScript, kNode)), msg::kUnsafe) << text.substr(0, 40);
    EXPECT_EQ(outcome(merge_json_entry(text, kScript, std::nullopt)), msg::kUnsafe) << text.substr(0, 40);
  }
  // Large numbers that fit, and a depth well inside the limit, are kept.
  const std::string big = R"({"f":1e300,"n":18446744073709551615,"x":[[[[[[[[[[1]]]]]]]]]]})";
  // 18446744073709551615 is 2^64 - 1, the largest unsigned 64-bit value. Read as a floating-point
  // number it would come back with other digits.
  EXPECT_NE(outcome(merge_json_entry(big, kScript, kNode)).find("18446744073709551615"), std::string::npos);
}

TEST(JsonEntry, ACustomisedEntryIsNeverTouched) {
  // Wraps the given members as the "quillmoor" entry, so that the cases below differ only in what
  // the entry holds.
  auto entry = [](const std::string& members) { return R"({"mcpServers":{"quillmoor":{)" + members + "}}}"; };
  const std::string args = R"("args":[")" + kScript + R"(","--managed"])";
  // One difference from the managed form is enough: an extra member, even an empty "env"; args
  // without "--managed"; another script path; a command that is not a string; args that are a
  // string and not an array; or an entry that is no object at all.
  const std::vector<std::string> customised = {
      entry(args + R"(,"command":"n","env":{})"),
      entry(R"("args":[")" + kScript + R"("],"command":"n")"),
      entry(R"("args":["/HOME/me/x.cjs","--managed"],"command":"n")"),
      entry(args + R"(,"command":5)"),
      entry(R"("args":")" + kScript + R"(","command":"n")"),
      R"({"mcpServers":{"quillmoor":"node"}})",
  };
  for (const auto& text : customised) {
    // These files are valid JSON, so the answer is kCustomized and not kUnsafe. Both adding and
    // removing refuse, which keeps the user's own changes.
    EXPECT_EQ(outcome(merge_json_entry(text, kScript, kNode)), msg::kCustomized) << text;
    EXPECT_EQ(outcome(merge_json_entry(text, kScript, std::nullopt)), msg::kCustomized) << text;
  }
}

// ---- TOML

const std::string kBlock = "[mcp_servers.quillmoor]\ncommand = \"/usr/bin/node\"\nargs = [\"" + kScript +
                           "\", \"--managed\"]\n";

TEST(TomlEntry, AddToAnAbsentOrEmptyFileWritesOnlyTheEntry) {
  // Empty text is a valid TOML document, so it is treated like an absent file here, whereas the
  // JSON form refuses it.
  for (const auto& current : {std::optional<std::string>(), std::optional<std::string>("")}) {
    auto r = merge_toml_entry(current, kScript, kNode);
    ASSERT_TRUE(r) << r.error();
    EXPECT_FALSE(r->entry_present);
    EXPECT_EQ(r->text, kBlock);
    // Nothing follows the bar: taking the entry out of a file that held nothing else leaves an
    // empty text.
    EXPECT_EQ(outcome(merge_toml_entry(r->text, kScript, std::nullopt)), "present|");
  }
}

// Connecting then disconnecting gives back the original bytes, whatever
// form the server table has; comments, blank lines and styles stay.
TEST(TomlEntry, AddThenRemoveGivesBackTheOriginal) {
  struct Case {
    const char* name;
    std::string before;
    std::string added;
  };
  // The new block goes after the last table of the server group, which is why it stands before
  // [tui] in "header table". With dotted keys there is no such table, so it goes to the end of the
  // file. A blank line sets it apart from its neighbours, and a last line without a line break
  // gets one first, so "a = 1" becomes "a = 1", a blank line and then the block.
  const std::vector<Case> cases = {
      {"no table", "# my settings\nmodel = 'o4'  # fast\n\n[profiles.work]\nmodel = \"x\"\n",
       "# my settings\nmodel = 'o4'  # fast\n\n[profiles.work]\nmodel = \"x\"\n\n" + kBlock},
      {"header table",
       "[mcp_servers]\n# servers below\n\n[mcp_servers.other]\ncommand = 'npx'\nargs = [\n  \"-y\",\n]\n\n[tui]\n"
       "theme = \"dark\"\n",
       "[mcp_servers]\n# servers below\n\n[mcp_servers.other]\ncommand = 'npx'\nargs = [\n  \"-y\",\n]\n\n" + kBlock +
           "\n[tui]\ntheme = \"dark\"\n"},
      {"implicit table", "a = 1\n[mcp_servers.other]\ncommand = \"x\"\n",
       "a = 1\n[mcp_servers.other]\ncommand = \"x\"\n\n" + kBlock},
      {"dotted keys", "mcp_servers.other.command = \"x\"\nname = \"me\"\n\n[tui]\nx = 1\n",
       "mcp_servers.other.command = \"x\"\nname = \"me\"\n\n[tui]\nx = 1\n\n" + kBlock},
      {"no final line break", "a = 1", "a = 1\n\n" + kBlock},
  };
  for (const auto& c : cases) {
    auto added = merge_toml_entry(c.before, kScript, kNode);
    ASSERT_TRUE(added) << c.name << ": " << added.error();
    EXPECT_FALSE(added->entry_present) << c.name;
    EXPECT_EQ(added->text, c.added) << c.name;
    // Connecting again changes nothing.
    EXPECT_EQ(outcome(merge_toml_entry(added->text, kScript, kNode)), "present|" + c.added) << c.name;
    // The removal starts from the text just produced, so the blank line added along with the block
    // has to go too, or the comparison below fails.
    auto removed = merge_toml_entry(added->text, kScript, std::nullopt);
    ASSERT_TRUE(removed) << c.name << ": " << removed.error();
    EXPECT_TRUE(removed->entry_present);
    // The line break added to an unfinished last line is the one thing a removal does not undo: "a
    // = 1" comes back as "a = 1\n".
    const std::string back = c.before.back() == '\n' ? c.before : c.before + "\n";
    EXPECT_EQ(removed->text, back) << c.name;
  }
}

TEST(TomlEntry, CrLfFilesKeepTheirLineEnds) {
  // The inserted lines must take the file's own CRLF endings, the blank line before the header
  // included. Plain line feeds would leave a file with mixed endings.
  const std::string before = "a = 1\r\n[mcp_servers.x]\r\ncommand = \"y\"\r\n";
  auto added = merge_toml_entry(before, kScript, kNode);
  ASSERT_TRUE(added) << added.error();
  EXPECT_EQ(added->text, before + "\r\n[mcp_servers.quillmoor]\r\ncommand = \"/usr/bin/node\"\r\nargs = [\"" +
                             kScript + "\", \"--managed\"]\r\n");
  EXPECT_EQ(merge_toml_entry(added->text, kScript, std::nullopt)->text, before);
  // A byte-order mark stays where it is.
  auto marked = merge_toml_entry("\xEF\xBB\xBF" + before, kScript, kNode);
  ASSERT_TRUE(marked) << marked.error();
  // The mark has to stay the first three bytes, with the rest matching the unmarked result byte
  // for byte. The JSON form refuses a file that starts with this mark.
  EXPECT_EQ(marked->text, "\xEF\xBB\xBF" + added->text);
  EXPECT_EQ(merge_toml_entry(marked->text, kScript, std::nullopt)->text, "\xEF\xBB\xBF" + before);
}

TEST(TomlEntry, AManagedEntryKeepsItsPlaceAndForm) {
  // Dotted keys under the server table's header, with another command.
  const std::string dotted = "[mcp_servers]\nquillmoor.command = '/opt/node'  # mine\nquillmoor.args = ['" + kScript +
                             "', '--managed']\nother.command = \"x\"\n";
  // Only the value of the command is replaced, and it is written in double quotes whatever quotes
  // it had. The args keep their single quotes, and the comment after the command stays.
  auto added = merge_toml_entry(dotted, kScript, kNode);
  ASSERT_TRUE(added) << added.error();
  EXPECT_TRUE(added->entry_present);
  EXPECT_EQ(added->text, "[mcp_servers]\nquillmoor.command = \"/usr/bin/node\"  # mine\nquillmoor.args = ['" +
                             kScript + "', '--managed']\nother.command = \"x\"\n");
  auto removed = merge_toml_entry(dotted, kScript, std::nullopt);
  ASSERT_TRUE(removed) << removed.error();
  // Both dotted lines go, along with the comment that ended the first one. The header stays
  // because another server is still under it.
  EXPECT_EQ(removed->text, "[mcp_servers]\nother.command = \"x\"\n");

  // A header table: only the command's value changes, wherever it stands.
  const std::string header = "[mcp_servers.\"quillmoor\"] # ours\n\tcommand\t=\t'/opt/nöde'  # née\nargs = [\n  \"" +
                             kScript + "\",\n  \"--managed\",\n]\n";
  // A quoted "quillmoor" in the header is the same key as a bare one. The old value and the
  // comment after it hold letters of more than one byte, so a position counted in characters but
  // used as a byte offset would cut the line in the wrong place. The tabs around the equals sign
  // must survive as well.
  auto refreshed = merge_toml_entry(header, kScript, kNode);
  ASSERT_TRUE(refreshed) << refreshed.error();
  EXPECT_EQ(refreshed->text, "[mcp_servers.\"quillmoor\"] # ours\n\tcommand\t=\t\"/usr/bin/node\"  # née\nargs = [\n  \"" +
                                 kScript + "\",\n  \"--managed\",\n]\n");
  // The comment on the entry's own header line belongs to the entry and goes with it, so nothing
  // is left of this file.
  EXPECT_EQ(outcome(merge_toml_entry(header, kScript, std::nullopt)), "present|");

  // Our entry alone under an implicit server table: removing leaves no trace.
  const std::string only = "model = 1\n\n" + kBlock + "\n# end\n";
  // The block has a blank line on each side. One goes with the entry, so the two remaining parts
  // are still one blank line apart.
  EXPECT_EQ(outcome(merge_toml_entry(only, kScript, std::nullopt)), "present|model = 1\n\n# end\n");
  // An explicit server table header stays when its last entry goes.
  EXPECT_EQ(outcome(merge_toml_entry("[mcp_servers]\n\n" + kBlock, kScript, std::nullopt)), "present|[mcp_servers]\n");
}

TEST(TomlEntry, RefusedAndCustomisedForms) {
  const std::string args = "args = [\"" + kScript + "\", \"--managed\"]";
  struct Case {
    std::string text;
    const char* result;
  };
  // Where the fault lies decides the answer. Text that does not parse, or a server table in a form
  // that cannot take a new [mcp_servers.quillmoor] block, such as an inline table, a number or an
  // array of tables, gives kUnsafe. If the server table is fine but the entry differs from the
  // managed form, the answer is kCustomized. The last case shows that even an empty sub-table
  // counts as a change.
  const std::vector<Case> cases = {
      {"a = ", msg::kUnsafe},
      {"a = 1\na = 2\n", msg::kUnsafe},
      {"a = \"\xFF\"\n", msg::kUnsafe},
      {"mcp_servers = { other = { command = \"x\" } }\n", msg::kUnsafe},
      {"mcp_servers = 3\n", msg::kUnsafe},
      {"[[mcp_servers]]\nx = 1\n", msg::kUnsafe},
      {"[mcp_servers]\nquillmoor = { command = \"n\", " + args + " }\n", msg::kCustomized},
      {"[[mcp_servers.quillmoor]]\ncommand = \"n\"\n" + args + "\n", msg::kCustomized},
      {"[mcp_servers.quillmoor]\ncommand = \"n\"\n" + args + "\nenv = { A = \"1\" }\n", msg::kCustomized},
      {"[mcp_servers.quillmoor]\ncommand = 1\n" + args + "\n", msg::kCustomized},
      {"[mcp_servers.quillmoor]\ncommand = \"n\"\nargs = [\"" + kScript + "\"]\n", msg::kCustomized},
      {"[mcp_servers.quillmoor]\ncommand = \"n\"\n" + args + "\n[mcp_servers.quillmoor.env]\n", msg::kCustomized},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(outcome(merge_toml_entry(c.text, kScript, kNode)), c.result) << c.text;
    EXPECT_EQ(outcome(merge_toml_entry(c.text, kScript, std::nullopt)), c.result) << c.text;
  }
}

TEST(ServerEntry, PathsThatAreNotTextAreNotSaved) {
  // The bytes 0xFF and 0xFE never occur in UTF-8, so such a path cannot be written as a JSON or
  // TOML string. It is checked once in the script path and once in the Node.js path. The error is
  // kNotSaved because the path is at fault and not the settings file.
  EXPECT_EQ(outcome(merge_server_entry(SettingsFormat::Json, std::nullopt, "/a/\xFF.cjs", std::filesystem::path(kNode))),
            msg::kNotSaved);
  EXPECT_EQ(outcome(merge_server_entry(SettingsFormat::Toml, std::nullopt, kScript, std::filesystem::path("/\xFE"))),
            msg::kNotSaved);
}

}  // namespace
}  // namespace qm::assistants
