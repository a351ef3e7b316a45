/*
 * Works out each client's state from its grant, settings file and installed script, then writes
 * the rows as JSON. The settings check is a dry run of removing the entry: the edited text is
 * dropped, and only the failure or the presence flag is used. A missing half or an outdated script
 * asks for a refresh.
 */
#include "assistants/status.h"

#include <nlohmann/json.hpp>

#include "assistants/connector_folder.h"
#include "assistants/connector_messages.h"
#include "assistants/guarded_files.h"
#include "assistants/node_check.h"
#include "assistants/server_entry.h"

namespace qm::assistants {

ClientStatus probe_client_status(const ClientPaths& paths, std::optional<std::string_view> script) {
  ClientStatus s;
  s.client = paths.client;
  s.detected = paths.detected;
  // A grant that cannot be read safely counts as none.
  auto grant_file = read_guarded_file(paths.connector_dir / kGrantName);
  std::optional<std::string> grant;
  if (grant_file && grant_file.value()) grant = *grant_file.value();

  const std::filesystem::path script_path = paths.connector_dir / kScriptName;
  // Whether the entry exists is not known on these paths, so the grant alone decides `managed`,
  // and the mode stays unset.
  auto blocked = [&](const std::string& sentence) {
    s.blocked = true;
    s.managed = grant.has_value();
    s.issue = sentence;
    return s;
  };
  auto settings = read_guarded_file(paths.settings_file);
  if (!settings) return blocked(settings.error());
  // No node asks for a removal, so a customized entry fails here and is shown as blocked.
  auto entry = merge_server_entry(client_spec(paths.client).settings_format, settings.value(), script_path,
                                  std::nullopt);
  if (!entry) return blocked(entry.error());

  // A mode needs both halves: a grant without an entry, or an entry without a grant, stays managed
  // but gets kRefresh below.
  if (grant && entry->entry_present) {
    if (auto g = parse_grant(*grant)) s.mode = g->mode;
  }
  s.managed = grant.has_value() || entry->entry_present;
  if (!s.managed) return s;
  if (!s.mode) {
    s.issue = msg::kRefresh;
    return s;
  }
  auto installed = read_guarded_file(script_path);
  // With no built-in script this is false, so even an installed copy reports kRefresh.
  const bool current = installed && installed.value() && script && *installed.value() == *script;
  if (!current) s.issue = msg::kRefresh;
  return s;
}

std::string serialize_assistant_status(const AssistantStatus& status) {
  // Members are kept in insertion order; an absent mode or issue is null.
  using Json = nlohmann::ordered_json;
  Json clients = Json::array();
  for (const ClientStatus& c : status.clients) {
    Json row = Json::object();
    row["client"] = std::string(client_name(c.client));
    row["detected"] = c.detected;
    row["managed"] = c.managed;
    row["blocked"] = c.blocked;
    row["mode"] = c.mode ? Json(std::string(mode_name(*c.mode))) : Json(nullptr);
    row["issue"] = c.issue ? Json(*c.issue) : Json(nullptr);
    clients.push_back(std::move(row));
  }
  Json out = Json::object();
  out["clients"] = std::move(clients);
  out["node"] = status.node;
  // Compact, with non-ASCII text written as its UTF-8 bytes.
  return out.dump(-1, ' ', /*ensure_ascii=*/false);
}

Result<AssistantStatus> assistant_status(CommandContext& ctx) {
  AssistantStatus status;
  const auto script = ctx.server_script();
  for (Client c : kClients) {
    auto paths = resolve_client_paths(ctx, c);
    // One client's failure ends the whole call, and rows already gathered are dropped.
    if (!paths) return Result<AssistantStatus>::fail(paths.error());
    status.clients.push_back(probe_client_status(paths.value(), script));
  }
  status.node = find_node(ctx).has_value();
  return status;
}

}  // namespace qm::assistants
