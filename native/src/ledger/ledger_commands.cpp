/*
 * Carries out the page's requests on the one linked budget CSV. ledger_pick chooses a file and
 * records its path as the link; ledger_read and ledger_write take the path from that link, never
 * from the page, and ledger_forget removes it. Each step returns early with its own failure
 * sentence.
 */
#include "ledger/ledger_commands.h"

#include "command/ledger_grants.h"
#include "ledger/ledger_file.h"
#include "ledger/ledger_messages.h"
#include "ledger/link_record.h"

namespace qm::ledger {
namespace {

CommandResult ledger_file_result(const std::string& name, const std::string& text) {
  nlohmann::json file = nlohmann::json::object();
  file["name"] = name;
  file["text"] = text;
  return CommandResult::success(std::move(file));
}

}  // namespace

CommandResult ledger_pick(CommandContext& ctx, bool create, const std::string& text) {
  // No title and no start folder of our own: the system's defaults apply.
  const FileFilter filter{"Budget CSV", {"csv"}};
  std::optional<std::string> chosen;
  try {
    chosen = create ? ctx.dialogs().pick_save_file("", filter, "Quillmoor.csv")
                    : ctx.dialogs().pick_open_file("", filter);
  } catch (...) {
    return CommandResult::failure(msg::kAccess);
  }
  // A cancelled dialog is a success with a null value, which sets it apart from an error.
  if (!chosen) return CommandResult::success(nullptr);
  if (chosen->empty()) return CommandResult::failure(msg::kAccess);

  auto name = check_csv_path(*chosen);
  if (!name) return CommandResult::failure(name.error());
  if (create) {
    // Without an expected fingerprint the write never replaces an existing file, so a taken name
    // is refused.
    auto written = write_ledger_csv(*chosen, text, std::nullopt);
    if (!written) return CommandResult::failure(written.error());
  }
  auto content = read_ledger_csv(*chosen);
  if (!content) return CommandResult::failure(content.error());
  // The link is written last, so a file that cannot be checked or read never becomes the linked
  // ledger.
  auto linked = write_ledger_link(ctx, *chosen);
  if (!linked) return CommandResult::failure(msg::kAccess);
  return ledger_file_result(name.value(), content.value());
}

CommandResult ledger_read(CommandContext& ctx) {
  auto path = read_ledger_link(ctx);
  if (!path) return CommandResult::failure(path.error());
  // The stored path is checked again on each read, and this also yields the name to return.
  auto name = check_csv_path(path.value());
  if (!name) return CommandResult::failure(name.error());
  auto content = read_ledger_csv(path.value());
  if (!content) return CommandResult::failure(content.error());
  return ledger_file_result(name.value(), content.value());
}

CommandResult ledger_write(CommandContext& ctx, const std::string& expected, const std::string& text) {
  auto path = read_ledger_link(ctx);
  if (!path) return CommandResult::failure(path.error());
  // `expected` is the fingerprint of the text last read, a lower-case hex SHA-256. If the file has
  // changed since, the write is refused. write_ledger_csv checks the path itself.
  auto written = write_ledger_csv(path.value(), text, expected);
  if (!written) return CommandResult::failure(written.error());
  return CommandResult::success(nullptr);
}

CommandResult ledger_forget(CommandContext& ctx) {
  // Without the grants' keeper nothing is forgotten: the link never goes
  // while grants on its ledger stay.
  LedgerGrants* grants = installed_ledger_grants();
  if (!grants) return CommandResult::failure(msg::kAccess);
  // The unlinking is handed over as a callback, so the grants' keeper decides when it runs
  // relative to its own work.
  auto forgotten = grants->forget_ledger(ctx, [&ctx] { return unlink_ledger(ctx); });
  if (!forgotten) return CommandResult::failure(forgotten.error());
  return CommandResult::success(nullptr);
}

}  // namespace qm::ledger
