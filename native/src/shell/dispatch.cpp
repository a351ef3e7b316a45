/*
 * Runs a command of the page as a task and answers it once. dispatch_command checks the name,
 * moves the call to shared storage and spawns the task; there run_body reads the arguments and
 * calls the ledger, recognition or assistant function, and run_command_task hands the result to
 * respond. Refused arguments and exceptions from the body become failure results, so the page gets
 * an answer for them too.
 */
#include "shell/dispatch.h"

#include <array>
#include <exception>

#include "assistants/connect.h"
#include "assistants/connector_messages.h"
#include "assistants/disconnect.h"
#include "assistants/status.h"
#include "command/ledger_grants.h"
#include "ledger/ledger_commands.h"
#include "ledger/ledger_messages.h"
#include "recognition/recognize_image.h"
#include "shell/command_args.h"
#include "shell/task_runtime.h"

namespace qm::shell {
namespace {

constexpr std::array<std::string_view, 8> kCommands = {
    "ledger_pick",     "ledger_read",      "ledger_write",      "ledger_forget",
    "recognize_image", "assistant_status", "assistant_connect", "assistant_disconnect"};

// The sentence a command answers with when its body fails unexpectedly.
// Forgetting the ledger withdraws the connector's grants on it: the two
// command rooms meet here, where the program's commands are put together.
[[maybe_unused]] const bool kLedgerGrantsInstalled = [] {
  install_ledger_grants(assistants::ledger_grants());
  return true;
}();

// Chosen by name prefix; a name with neither prefix gets the recognition sentence.
const char* fallback_sentence(std::string_view name) {
  if (name.starts_with("ledger_")) return ledger::msg::kAccess;
  if (name.starts_with("assistant_")) return assistants::msg::kNotSaved;
  return recognition::kUseBundledScanner;
}

std::optional<assistants::Client> read_client_argument(ArgReader& args) {
  auto i = args.variant("client", assistants::kClientNames);
  if (!i) return std::nullopt;
  // The position was found in kClientNames, so kClients must list its entries in the same order.
  return assistants::kClients[*i];
}

std::optional<assistants::Mode> read_mode_argument(ArgReader& args) {
  auto i = args.variant("mode", assistants::kModeNames);
  if (!i) return std::nullopt;
  // The cast holds only while kModeNames follows the numeric order of Mode's enumerators, counted
  // from 0.
  return static_cast<assistants::Mode>(*i);
}

CommandResult run_body(CommandCall& call) {
  ArgReader args(call.name, call.payload);
  CommandContext& ctx = *call.context;
  const std::string& n = call.name;
  // error() dereferences an optional, so this may be called only once failed() is true.
  auto refused = [&] { return CommandResult::failure(args.error()); };

  if (n == "ledger_pick") {
    auto create = args.boolean("create");
    auto text = args.string("text");
    // One check covers both reads: a reader returns empty only when a refusal stands, so the
    // dereferences below are valid.
    if (args.failed()) return refused();
    return ledger::ledger_pick(ctx, *create, *text);
  }
  if (n == "ledger_read") return ledger::ledger_read(ctx);
  if (n == "ledger_write") {
    auto expected = args.string("expected");
    auto text = args.string("text");
    if (args.failed()) return refused();
    return ledger::ledger_write(ctx, *expected, *text);
  }
  if (n == "ledger_forget") return ledger::ledger_forget(ctx);
  if (n == "recognize_image") {
    auto image = args.string("image");
    auto barcode = args.boolean("barcode");
    if (args.failed()) return refused();
    return recognition::recognize_image(*image, *barcode);
  }
  if (n == "assistant_status") {
    auto status = assistants::assistant_status(ctx);
    if (!status) return CommandResult::failure(status.error());
    return CommandResult::success_text(assistants::serialize_assistant_status(status.value()));
  }
  if (n == "assistant_connect") {
    auto client = read_client_argument(args);
    auto mode = read_mode_argument(args);
    auto snapshot = args.optional_string("snapshot");
    if (args.failed()) return refused();
    // *snapshot is itself an optional, empty when the key was null or absent.
    return to_command_result(assistants::assistant_connect(ctx, *client, *mode, *snapshot),
                             [](bool connected) { return nlohmann::json(connected); });
  }
  if (n == "assistant_disconnect") {
    auto client = read_client_argument(args);
    if (args.failed()) return refused();
    return to_command_result(assistants::assistant_disconnect(ctx, *client));
  }
  // Reached only by a name without a branch above, such as one added to kCommands alone.
  return CommandResult::failure(command_not_found(n));
}

}  // namespace

bool is_command_name(std::string_view name) {
  for (auto c : kCommands) {
    if (c == name) return true;
  }
  return false;
}

std::string command_not_found(std::string_view name) { return "Command " + std::string(name) + " not found"; }

void run_command_task(CommandCall& call) {
  CommandResult result;
  try {
    result = run_body(call);
  } catch (const std::exception&) {
    result = CommandResult::failure(fallback_sentence(call.name));
  } catch (...) {
    result = CommandResult::failure(fallback_sentence(call.name));
  }
  // Taken out and cleared before the call, so running the same CommandCall again sends no second
  // answer.
  auto respond = std::move(call.respond);
  call.respond = nullptr;
  if (respond) respond(std::move(result));
}

bool dispatch_command(CommandCall call) {
  if (!is_command_name(call.name)) return false;
  // The task can outlive this function, so it shares ownership of the call; the payload that
  // ArgReader refers to lives there too.
  auto task = std::make_shared<CommandCall>(std::move(call));
  spawn_task([task] { run_command_task(*task); });
  return true;
}

// The call is moved from even when the result is false, so a caller must keep whatever it needs to
// answer by itself.
bool dispatch_command_once(CommandCall&& call) { return dispatch_command(std::move(call)); }

}  // namespace qm::shell
