// Command dispatch: name matching, argument reading in declared order, and
// one answer per call from the shared task runtime.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>

#include "shell/dispatch.h"
#include "fake_context.h"

using nlohmann::json;
using qm::CommandResult;
using qm::shell::CommandCall;

namespace {

// Holds what a test checks after the call is over. A value-initialised one reads as a failure with
// no text, which is also how it looks if no response ever came.
struct Answer {
  bool ok;
  json value;
  std::string error;
};

// Runs one call's task where the test runs and returns its answer.
Answer run(const std::string& name, json payload) {
  // Declared first so that it is destroyed last: the call and its context, which works inside this
  // folder, are gone before the folder is removed.
  qm::testing::TempDir dir;
  CommandCall call;
  call.name = name;
  call.payload = std::move(payload);
  call.context = std::make_shared<qm::testing::FakeContext>(dir.path());
  Answer answer{};
  // Counted because an unanswered call would leave an empty error, and the table rows that expect
  // no argument error would then pass.
  int answers = 0;
  // Captures locals by reference, so the response has to arrive before this function returns. That
  // holds only while the task runs on the calling thread.
  call.respond = [&](CommandResult r) {
    ++answers;
    answer = {r.ok, r.value, r.error};
  };
  qm::shell::run_command_task(call);
  EXPECT_EQ(answers, 1);
  return answer;
}

// Checks the name lookup and the dispatcher against the same wrong names, so the two can't drift
// apart unnoticed.
TEST(DispatchNames, OnlyTheEightExactNamesAreDispatched) {
  for (const char* name : {"ledger_pick", "ledger_read", "ledger_write", "ledger_forget", "recognize_image",
                           "assistant_status", "assistant_connect", "assistant_disconnect"}) {
    EXPECT_TRUE(qm::shell::is_command_name(name)) << name;
  }
  // Near misses: changed case, a space at either end, a bare prefix, a name with one letter more,
  // a plugin prefix, nothing at all, and a name cut short. Trimming, case folding or prefix
  // matching would let one of them in.
  for (const char* name : {"Ledger_read", "LEDGER_READ", "ledger_read ", " ledger_read", "ledger_", "ledger_reader",
                           "plugin:ledger_read", "", "recognize"}) {
    // The brackets make a leading or trailing space visible in the failure message.
    EXPECT_FALSE(qm::shell::is_command_name(name)) << "[" << name << "]";
    // Payload and context stay unset, because an unknown name has to be turned away before either
    // is needed.
    CommandCall call;
    call.name = name;
    bool answered = false;
    call.respond = [&](CommandResult) { answered = true; };
    // False means the responder was not called and won't be, so answering an unknown name is left
    // to the caller.
    EXPECT_FALSE(qm::shell::dispatch_command(std::move(call)));
    EXPECT_FALSE(answered);
  }
  // The name is quoted as received: its trailing space plus the sentence's own gives two spaces
  // before "not found".
  EXPECT_EQ(qm::shell::command_not_found("ledger_read "), "Command ledger_read  not found");
}

struct ArgCase {
  const char* command;
  const char* payload;
  const char* error;  // the invalid-argument text, or nullptr when the body runs
};

// Adds nothing to the base class; it exists so that each table row runs as a test of its own.
class ArgumentReading : public ::testing::TestWithParam<ArgCase> {};

TEST_P(ArgumentReading, FirstRefusedKeyEndsTheCall) {
  const auto& c = GetParam();
  Answer a = run(c.command, json::parse(c.payload));
  if (c.error) {
    EXPECT_FALSE(a.ok);
    EXPECT_EQ(a.error, c.error);
  } else {
    // Searching backwards from position 0 can match only at the very start, so npos means the text
    // does not begin with "invalid args". The body may still fail for its own reasons in these
    // rows, so ok is not checked.
    EXPECT_EQ(a.error.rfind("invalid args", 0), std::string::npos) << a.error;
  }
}

// Rows with two faults pin the reading order: with expected 5 and text 7, only `expected` is
// reported. A required key that is null counts as a wrong type, not as missing, while `snapshot`
// may be null or absent. A choice such as `client` is accepted as a string or as a map with one
// key whose value is null, and its spelling must match exactly. Unknown keys are ignored, and a
// payload that is no object is reported as lacking its first key.
INSTANTIATE_TEST_SUITE_P(
    Table, ArgumentReading,
    ::testing::Values(
        ArgCase{"ledger_write", R"({"expected": null, "text": "x"})",
                "invalid args `expected` for command `ledger_write`: invalid type: null, expected a string"},
        ArgCase{"ledger_write", R"({"expected": "ab"})",
                "invalid args `text` for command `ledger_write`: command ledger_write missing required key text"},
        ArgCase{"ledger_write", R"({})",
                "invalid args `expected` for command `ledger_write`: command ledger_write missing required key "
                "expected"},
        ArgCase{"ledger_write", R"({"expected": 5, "text": 7})",
                "invalid args `expected` for command `ledger_write`: invalid type: integer `5`, expected a string"},
        ArgCase{"ledger_pick", R"({"create": "yes", "text": ""})",
                "invalid args `create` for command `ledger_pick`: invalid type: string \"yes\", expected a boolean"},
        ArgCase{"ledger_pick", R"({"create": false})",
                "invalid args `text` for command `ledger_pick`: command ledger_pick missing required key text"},
        ArgCase{"recognize_image", R"({"image": "aGk="})",
                "invalid args `barcode` for command `recognize_image`: command recognize_image missing required key "
                "barcode"},
        ArgCase{"recognize_image", R"({"image": ["a"], "barcode": 1.5})",
                "invalid args `image` for command `recognize_image`: invalid type: sequence, expected a string"},
        ArgCase{"recognize_image", R"({"image": "aGk=", "barcode": true, "extra": {}})",
                "Use the bundled scanner on this system."},
        ArgCase{"assistant_connect", R"({"client": "Codex", "mode": "read"})",
                "invalid args `client` for command `assistant_connect`: unknown variant `Codex`, expected one of "
                "`codex`, `claude`, `cursor`, `gemini`, `claudeCode`"},
        ArgCase{"assistant_connect", R"({"client": "codex", "mode": "write"})",
                "invalid args `mode` for command `assistant_connect`: unknown variant `write`, expected one of "
                "`summary`, `read`, `edit`"},
        ArgCase{"assistant_connect", R"({"client": "codex", "mode": "summary", "snapshot": {}})",
                "invalid args `snapshot` for command `assistant_connect`: invalid type: map, expected a string"},
        ArgCase{"assistant_connect", R"({"client": "claudeCode", "mode": "edit"})", nullptr},
        ArgCase{"assistant_connect", R"({"client": {"codex": null}, "mode": {"edit": null}})", nullptr},
        ArgCase{"assistant_connect", R"({"client": "codex", "mode": {"edit": 1}})",
                "invalid args `mode` for command `assistant_connect`: invalid type: integer `1`, expected unit"},
        ArgCase{"assistant_connect", R"({"client": {"codex": null, "claude": null}, "mode": "edit"})",
                "invalid args `client` for command `assistant_connect`: invalid type: map, expected a map with a "
                "single key"},
        ArgCase{"assistant_disconnect", R"({"client": "claude-code"})",
                "invalid args `client` for command `assistant_disconnect`: unknown variant `claude-code`, expected "
                "one of `codex`, `claude`, `cursor`, `gemini`, `claudeCode`"},
        ArgCase{"assistant_connect", R"({"client": "claude", "mode": "summary", "snapshot": null})", nullptr},
        ArgCase{"assistant_disconnect", R"({"client": true})",
                "invalid args `client` for command `assistant_disconnect`: invalid type: boolean `true`, expected a "
                "string"},
        ArgCase{"assistant_disconnect", R"("not an object")",
                "invalid args `client` for command `assistant_disconnect`: command assistant_disconnect missing "
                "required key client"}));

TEST(DispatchRuntime, EveryCallIsAnsweredOnceFromAWorker) {
  qm::testing::TempDir dir;
  auto ctx = std::make_shared<qm::testing::FakeContext>(dir.path());
  constexpr int kCalls = 8;
  // Sized once and never grown, since the responders keep pointers to its elements.
  std::vector<std::promise<Answer>> answers(kCalls);
  const auto caller = std::this_thread::get_id();
  // Atomic because responders may run on several threads at once.
  std::atomic<int> on_caller{0};
  for (int i = 0; i < kCalls; ++i) {
    CommandCall call;
    call.name = i % 2 ? "assistant_status" : "recognize_image";
    // One payload serves both commands: recognize_image needs these keys, and assistant_status
    // still reaches its own error with them present.
    call.payload = {{"image", "x"}, {"barcode", false}};
    call.context = ctx;
    // Taken as a pointer and captured by value, because the loop's variables may be gone when the
    // worker answers.
    auto* slot = &answers[i];
    call.respond = [slot, caller, &on_caller](CommandResult r) {
      if (std::this_thread::get_id() == caller) ++on_caller;
      slot->set_value({r.ok, r.value, r.error});  // a second answer would throw
    };
    ASSERT_TRUE(qm::shell::dispatch_command(std::move(call)));
  }
  for (int i = 0; i < kCalls; ++i) {
    auto f = answers[i].get_future();
    // The time limit turns a lost answer into a failed test; calling get() straight away would
    // block for good.
    ASSERT_EQ(f.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    Answer a = f.get();
    EXPECT_FALSE(a.ok);
    // The status has no home folder to look in here.
    EXPECT_EQ(a.error, i % 2 ? "Could not safely read this client\u2019s settings. Check the file or use manual setup."
                             : "Use the bundled scanner on this system.");
  }
  // Read after every future is ready. Each responder counts before it sets its value, so no
  // increment can still be on its way.
  EXPECT_EQ(on_caller.load(), 0);
}

}  // namespace
