#include "assistants/client_table.h"

#include <sys/stat.h>

#include <vector>

#include "assistants/connector_folder.h"
#include "assistants/connector_messages.h"
#include "platform/file_kit.h"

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

// Whether two folders are written alike, part by part (a trailing slash aside).
bool same_parts(const fs::path& a, const fs::path& b) {
  auto ia = a.begin(), ib = b.begin();
  for (;; ++ia, ++ib) {
    while (ia != a.end() && ia->empty()) ++ia;
    while (ib != b.end() && ib->empty()) ++ib;
    if (ia == a.end() || ib == b.end()) return ia == a.end() && ib == b.end();
    if (*ia != *ib) return false;
  }
}

// The folders the connector works under, with the folders above them, which
// are the system's, resolved once: the home folder's parent gets its real
// path (a system may keep homes behind a link such as /home -> /var/home). A
// folder inside the home folder follows the home folder; one elsewhere gets
// the real path of its own parent. The home folder itself and everything
// below these folders keep their links, so the guarded file steps still
// refuse a linked home folder or a link inside it.
struct Bases {
  fs::path home, config, app_data;
};

Bases settled_bases(const fs::path& home, const fs::path& config, const fs::path& app_data) {
  Bases b;
  b.home = platform::with_real_parent(home);
  // A folder lies in the home folder when one of the folders on its way,
  // looked at from the root down, is the home folder once its parent is
  // resolved: /var/home/ann/.config lies in the home /home/ann when /home
  // links to /var/home, and the other way round. What follows that folder
  // is kept as written, links included.
  auto settle = [&](const fs::path& folder, const fs::path& outside) {
    std::vector<fs::path> parts;
    for (const auto& part : folder.relative_path()) {
      if (!part.empty()) parts.push_back(part);
    }
    fs::path prefix = folder.root_path();
    for (std::size_t i = 0;; ++i) {
      // `prefix` holds the first i parts.
      if (same_parts(platform::with_real_parent(prefix), b.home)) {
        fs::path at = b.home;
        for (std::size_t j = i; j < parts.size(); ++j) at /= parts[j];
        return at;
      }
      if (i == parts.size()) return outside;
      prefix /= parts[i];
    }
  };
  b.config = settle(config, platform::with_real_parent(config));
  // Outside the home folder the app data folder is the XDG data folder and
  // the identifier; the data folder's parent is resolved, as the
  // configuration folder's is.
  b.app_data = settle(app_data, platform::with_real_parent(app_data.parent_path()) / app_data.filename());
  return b;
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

  std::optional<fs::path> app_data;
  try {
    app_data = absolute(ctx.app_data_dir());
  } catch (...) {
    app_data.reset();
  }
  if (!app_data) return R::fail(msg::kNotSaved);
  const Bases bases = settled_bases(*home, *config, *app_data);

  ClientPaths out{client, (spec.settings_base == BaseFolder::Home ? bases.home : bases.config) / spec.settings_path,
                  {}, false};
  out.detected = is_file(out.settings_file);
  for (auto m : spec.home_markers) out.detected = out.detected || is_folder(bases.home / m);
  for (auto m : spec.config_markers) out.detected = out.detected || is_folder(bases.config / m);
  out.connector_dir = connector_dir(bases.app_data, spec.folder_id);
  return out;
}

}  // namespace qm::assistants
