#include "assistants/client_table.h"

#include <sys/stat.h>

#include "assistants/connector_folder.h"
#include "assistants/connector_messages.h"

namespace qm::assistants {
namespace {

namespace fs = std::filesystem;

const std::vector<ClientSpec>& table() {
  static const std::vector<ClientSpec> rows = {
      {Client::Codex, "codex", "ChatGPT desktop / Codex", BaseFolder::Home, ".codex/config.toml",
       SettingsFormat::Toml, {".codex"}, {"Codex", "ChatGPT"}},
      {Client::Claude, "claude", "Claude Desktop", BaseFolder::Config, "Claude/claude_desktop_config.json",
       SettingsFormat::Json, {}, {"Claude"}},
      {Client::Cursor, "cursor", "Grok Build / Cursor", BaseFolder::Home, ".cursor/mcp.json", SettingsFormat::Json,
       {".cursor"}, {"Cursor", "Grok Build"}},
      {Client::Gemini, "gemini", "Gemini CLI", BaseFolder::Home, ".gemini/settings.json", SettingsFormat::Json,
       {".gemini"}, {}},
      {Client::ClaudeCode, "claude-code", "Claude Code", BaseFolder::Home, ".claude.json", SettingsFormat::Json,
       {".claude"}, {}},
  };
  return rows;
}

// The detection tests follow links; anything that cannot be examined fails
// the test and nothing more.
bool is_file(const fs::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool is_folder(const fs::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::optional<fs::path> absolute(std::optional<fs::path> p) {
  if (!p || !p->is_absolute()) return std::nullopt;
  return p;
}

}  // namespace

const ClientSpec& client_spec(Client c) { return table()[static_cast<std::size_t>(c)]; }

Result<ClientPaths> resolve_client_paths(CommandContext& ctx, Client client) {
  using R = Result<ClientPaths>;
  const auto home = absolute(ctx.home_dir());
  if (!home) return R::fail(msg::kUnsafe);
  const auto config = absolute(ctx.config_dir());
  if (!config) return R::fail(msg::kUnsafe);
  const ClientSpec& spec = client_spec(client);

  ClientPaths out{client, (spec.settings_base == BaseFolder::Home ? *home : *config) / spec.settings_path, {}, false};
  out.detected = is_file(out.settings_file);
  for (auto m : spec.home_markers) out.detected = out.detected || is_folder(*home / m);
  for (auto m : spec.config_markers) out.detected = out.detected || is_folder(*config / m);

  std::optional<fs::path> app_data;
  try {
    app_data = absolute(ctx.app_data_dir());
  } catch (...) {
    app_data.reset();
  }
  if (!app_data) return R::fail(msg::kNotSaved);
  out.connector_dir = connector_dir(*app_data, spec.folder_id);
  return out;
}

}  // namespace qm::assistants
