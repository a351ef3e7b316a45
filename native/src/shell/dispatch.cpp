#include "shell/dispatch.h"

#include <array>
#include <exception>

#include "assistants/assistant_commands.h"
#include "assistants/revoke.h"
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

const char* fallback_sentence(std::string_view name) {
  if (name.starts_with("ledger_")) return ledger::msg::kAccess;
  if (name.starts_with("assistant_")) return assistants::kConnectorNotSaved;
  return recognition::kUseBundledScanner;
}

CommandResult run_body(CommandCall& call) {
  ArgReader args(call.name, call.payload);
  CommandContext& ctx = *call.context;
  const std::string& n = call.name;
  auto refused = [&] { return CommandResult::failure(args.error()); };

  if (n == "ledger_pick") {
    auto create = args.boolean("create");
    auto text = args.string("text");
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
  if (n == "assistant_status") return assistants::assistant_status(ctx);
  if (n == "assistant_connect") {
    auto client = args.one_of("client", assistants::kClientKeys);
    auto mode = args.one_of("mode", assistants::kModeKeys);
    auto snapshot = args.optional_string("snapshot");
    if (args.failed()) return refused();
    return assistants::assistant_connect(ctx, *client, *mode, *snapshot);
  }
  if (n == "assistant_disconnect") {
    auto client = args.one_of("client", assistants::kClientKeys);
    if (args.failed()) return refused();
    return assistants::assistant_disconnect(ctx, *client);
  }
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
  auto respond = std::move(call.respond);
  call.respond = nullptr;
  if (respond) respond(std::move(result));
}

bool dispatch_command(CommandCall call) {
  if (!is_command_name(call.name)) return false;
  auto task = std::make_shared<CommandCall>(std::move(call));
  spawn_task([task] { run_command_task(*task); });
  return true;
}

bool dispatch_command_once(CommandCall&& call) { return dispatch_command(std::move(call)); }

}  // namespace qm::shell
