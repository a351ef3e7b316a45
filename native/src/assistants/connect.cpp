#include "assistants/connect.h"

#include <nlohmann/json.hpp>

#include "assistants/connector_folder.h"
#include "assistants/connector_lock.h"
#include "assistants/connector_messages.h"
#include "assistants/guarded_files.h"
#include "assistants/node_check.h"
#include "assistants/server_entry.h"
#include "ledger/ledger_file.h"
#include "ledger/link_record.h"

namespace qm::assistants {
namespace {

namespace fs = std::filesystem;

Result<Done> check_summary(const ClientPaths& paths, const std::string& target,
                           const std::optional<std::string>& snapshot) {
  using R = Result<Done>;
  if (!snapshot) return R::fail(msg::kNotSaved);
  if (!same_path(target, (paths.connector_dir / kSummaryName).string())) return R::fail(msg::kInvalidSummary);
  if (snapshot->size() > kSnapshotLimit) return R::fail(msg::kInvalidSummary);
  // The JSON library skips a leading byte-order mark, which is not JSON: the
  // server would refuse the stored file, so such text does not parse here.
  if (snapshot->starts_with("\xEF\xBB\xBF")) return R::fail(msg::kNotSaved);
  const nlohmann::json value = nlohmann::json::parse(*snapshot, nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded()) return R::fail(msg::kNotSaved);
  if (!value.is_object()) return R::fail(msg::kInvalidSummary);
  auto format = value.find("format");
  if (format == value.end() || !format->is_string() || format->get_ref<const std::string&>() != kSummaryFormat) {
    return R::fail(msg::kInvalidSummary);
  }
  return Done{};
}

}  // namespace

ConnectDialog connect_dialog(Client client, Mode mode, const std::string& csv_path) {
  constexpr const char* kWhole = "the full linked budget, including transactions and people.";
  ConnectDialog d;
  d.title = "Connect " + std::string(client_spec(client).display_name) + "?";
  switch (mode) {
    case Mode::Summary:
      d.message = "Read only the saved summary shown in Personal AI. Updating it is manual.";
      break;
    case Mode::Read:
      d.message = std::string("Read ") + kWhole + "\n" + csv_path;
      break;
    case Mode::Edit:
      d.message = std::string("Read, edit and delete entries in ") + kWhole + "\n" + csv_path;
      break;
  }
  d.message +=
      "\n\nThe assistant may send tool results to its provider. This adds or refreshes only the Quillmoor server. "
      "Restart the client after setup.";
  d.confirm = mode == Mode::Edit ? "Allow editing" : "Connect";
  d.decline = "Cancel";
  return d;
}

Result<Done> apply_connection(const ClientPaths& paths, std::string_view script, const fs::path& node, Mode mode,
                              const std::string& target, const std::optional<std::string>& snapshot) {
  using R = Result<Done>;
  const ClientSpec& spec = client_spec(paths.client);
  // Checks first: nothing is written until every one has passed.
  auto settings = read_guarded_file(paths.settings_file);
  if (!settings) return R::fail(settings.error());
  const fs::path script_path = paths.connector_dir / kScriptName;
  auto merged = merge_server_entry(spec.settings_format, settings.value(), script_path, node);
  if (!merged) return R::fail(merged.error());

  if (mode == Mode::Summary) {
    auto summary = check_summary(paths, target, snapshot);
    if (!summary) return summary;
  } else if (!ledger::check_csv_path(target)) {
    // The linked ledger's own rule for a CSV path.
    return R::fail(msg::kNotSaved);
  }

  const fs::path grant_path = paths.connector_dir / kGrantName;
  auto grant_file = read_guarded_file(grant_path);
  if (!grant_file) return R::fail(grant_file.error());
  std::optional<Grant> existing;
  if (grant_file.value()) existing = parse_grant(*grant_file.value());
  // A reconnection in the same mode to the same file, with the managed entry
  // already in place, keeps the grant as it is stored.
  const bool keep = merged->entry_present && existing && existing->mode == mode && same_path(existing->file, target);
  auto text = grant_text({mode, target, keep ? existing->generation : new_generation()});
  if (!text) return R::fail(text.error());

  // Writes, in this order; the first failure ends the work.
  auto written = write_file_if_changed(script_path, script);
  if (!written) return written;
  if (!(merged->entry_present && settings.value() && merged->text == *settings.value())) {
    written = replace_file_atomically(paths.settings_file, settings.value(), merged->text);
    if (!written) return written;
  }
  const fs::path summary_path = paths.connector_dir / kSummaryName;
  written = mode == Mode::Summary ? write_file_if_changed(summary_path, *snapshot) : remove_guarded_file(summary_path);
  if (!written) return written;
  return write_file_if_changed(grant_path, text.value());
}

Result<bool> assistant_connect(CommandContext& ctx, Client client, Mode mode,
                               const std::optional<std::string>& snapshot) {
  using R = Result<bool>;
  auto paths = resolve_client_paths(ctx, client);
  if (!paths) return R::fail(paths.error());
  auto node = find_node(ctx);
  if (!node) return R::fail(msg::kInstallNode);

  std::string target;
  if (mode == Mode::Summary) {
    target = (paths->connector_dir / kSummaryName).string();
  } else {
    auto link = ledger::read_ledger_link(ctx);
    if (!link) return R::fail(link.error());
    target = link.value();
  }
  const ConnectDialog d = connect_dialog(client, mode, target);
  // Nothing is locked or written while the dialog is open.
  if (!ctx.dialogs().confirm(d.title, d.message, d.confirm, d.decline)) return false;

  auto version = check_node_version(*node);
  if (!version) return R::fail(version.error());
  auto lock = ConnectorLock::try_take();
  if (!lock) return R::fail(kConnectorBusy);

  if (mode != Mode::Summary) {
    // The link may have changed while the dialog was open: it must still
    // name the file the dialog showed, and that file must look like a ledger.
    auto link = ledger::read_ledger_link(ctx);
    if (!link) return R::fail(link.error());
    if (!same_path(link.value(), target)) return R::fail(msg::kCheckLinkedCsv);
    auto csv = ledger::read_ledger_csv(target);
    if (!csv) return R::fail(csv.error());
    if (!csv.value().starts_with(ledger::kHeaderPrefix)) return R::fail(msg::kCheckLinkedCsv);
  }
  auto script = ctx.server_script();
  if (!script) return R::fail(msg::kNotSaved);
  auto applied = apply_connection(paths.value(), *script, *node, mode, target, snapshot);
  if (!applied) return R::fail(applied.error());
  return true;
}

}  // namespace qm::assistants
