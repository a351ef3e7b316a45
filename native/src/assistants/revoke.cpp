#include "assistants/revoke.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include "assistants/connector_lock.h"
#include "ledger/file_io.h"

namespace qm::assistants {
namespace {

namespace fs = std::filesystem;
using ledger::io::UniqueFd;

constexpr std::size_t kGuardedReadLimit = 8u * 1024u * 1024u;
constexpr const char* kChangedWhileRead = kConnectorBusy;

std::optional<Mode> read_mode(const nlohmann::json& v) {
  std::string name;
  if (v.is_string()) {
    name = v.get<std::string>();
  } else if (v.is_object() && v.size() == 1 && v.begin().value().is_null()) {
    name = v.begin().key();
  } else {
    return std::nullopt;
  }
  if (name == "summary") return Mode::Summary;
  if (name == "read") return Mode::Read;
  if (name == "edit") return Mode::Edit;
  return std::nullopt;
}

// Every existing folder from `folder` up to the root must be a plain folder,
// not a link. Missing folders are fine.
bool safe_ancestors(const fs::path& folder) {
  if (!folder.is_absolute()) return false;
  fs::path entry = folder;
  while (true) {
    struct stat st {};
    if (::lstat(entry.c_str(), &st) != 0) {
      if (errno != ENOENT) return false;
    } else if (!S_ISDIR(st.st_mode)) {
      return false;
    }
    fs::path parent = entry.parent_path();
    if (parent == entry || parent.empty()) return true;
    entry = parent;
  }
}

struct GuardedRead {
  bool absent = false;
  std::string bytes;
};

Result<GuardedRead> read_guarded_file(const fs::path& path) {
  using R = Result<GuardedRead>;
  if (!safe_ancestors(path.parent_path())) return R::fail(kUnsafeSettings);
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return GuardedRead{true, {}};
    return R::fail(kUnsafeSettings);
  }
  if (!S_ISREG(st.st_mode) || static_cast<std::size_t>(st.st_size) > kGuardedReadLimit) {
    return R::fail(kUnsafeSettings);
  }
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (!fd.valid()) return R::fail(kUnsafeSettings);
  struct stat opened {};
  if (::fstat(fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_ino != st.st_ino ||
      opened.st_dev != st.st_dev) {
    return R::fail(kUnsafeSettings);
  }
  GuardedRead out;
  if (!ledger::io::read_capped(fd.get(), kGuardedReadLimit + 1, out.bytes)) return R::fail(kUnsafeSettings);
  if (out.bytes.size() != static_cast<std::size_t>(st.st_size)) return R::fail(kChangedWhileRead);
  return out;
}

Result<Done> remove_guarded_file(const fs::path& path) {
  using R = Result<Done>;
  if (!safe_ancestors(path.parent_path())) return R::fail(kUnsafeSettings);
  if (::unlink(path.c_str()) != 0 && errno != ENOENT && errno != ENOTDIR) return R::fail(kConnectorNotSaved);
  return Done{};
}

// Removes the connector's own files of one client, grant first, so that a
// running assistant server loses access at once. The client's settings file
// is not touched.
Result<Done> remove_connector_files(const fs::path& connector_dir) {
  for (const char* file : {"access.json", "summary.json", "quillmoor-mcp.cjs"}) {
    auto removed = remove_guarded_file(connector_dir / file);
    if (!removed) return removed;
  }
  return Done{};
}

}  // namespace

std::optional<Grant> parse_grant(std::string_view bytes) {
  // The JSON reader would skip a byte-order mark; a grant must not have one.
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") return std::nullopt;
  bool repeated = false;
  std::set<std::string> keys;
  auto watch = [&](int depth, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
    if (depth == 1 && event == nlohmann::json::parse_event_t::key) {
      if (!keys.insert(parsed.get<std::string>()).second) repeated = true;
    }
    return true;
  };
  nlohmann::json doc = nlohmann::json::parse(bytes.begin(), bytes.end(), watch, /*allow_exceptions=*/false);
  if (doc.is_discarded() || repeated) return std::nullopt;
  const nlohmann::json *mode, *file, *generation;
  if (doc.is_object()) {
    if (doc.size() != 3 || !doc.contains("mode") || !doc.contains("file") || !doc.contains("generation")) {
      return std::nullopt;
    }
    mode = &doc["mode"];
    file = &doc["file"];
    generation = &doc["generation"];
  } else if (doc.is_array() && doc.size() == 3) {
    mode = &doc[0];
    file = &doc[1];
    generation = &doc[2];
  } else {
    return std::nullopt;
  }
  auto m = read_mode(*mode);
  if (!m || !file->is_string() || !generation->is_string()) return std::nullopt;
  return Grant{*m, file->get<std::string>(), generation->get<std::string>()};
}

Result<Done> forget_ledger_and_revoke_grants(CommandContext& ctx, const std::function<Result<Done>()>& unlink) {
  using R = Result<Done>;
  auto lock = ConnectorLock::try_take();
  if (!lock) return R::fail(kConnectorBusy);

  auto unlinked = unlink();
  if (!unlinked) return R::fail(unlinked.error());

  std::optional<std::string> last_failure;
  std::optional<fs::path> app_data;
  try {
    app_data = ctx.app_data_dir();
  } catch (...) {
    app_data.reset();
  }
  for (const char* folder_id : kClientFolderIds) {
    if (!app_data) {
      last_failure = kConnectorNotSaved;
      continue;
    }
    const fs::path connector_dir = *app_data / "assistants" / folder_id;
    auto grant_file = read_guarded_file(connector_dir / "access.json");
    if (!grant_file) {
      last_failure = grant_file.error();
      continue;
    }
    if (grant_file.value().absent) continue;
    auto grant = parse_grant(grant_file.value().bytes);
    if (grant && grant->mode == Mode::Summary) continue;
    auto removed = remove_guarded_file(connector_dir / "access.json");
    if (!removed) {
      last_failure = removed.error();
      continue;
    }
    // Only the connector's own files go here: the managed entry in the
    // client's settings file is not edited by this code and stays. What is
    // left behind shows on the Connect page as a managed client with an
    // issue, which the user can disconnect; its result is not reported.
    (void)remove_connector_files(connector_dir);
  }
  if (last_failure) return R::fail(*last_failure);
  return Done{};
}

namespace {

class ConnectorGrants final : public LedgerGrants {
 public:
  Result<Done> forget_ledger(CommandContext& ctx, const std::function<Result<Done>()>& unlink) override {
    return forget_ledger_and_revoke_grants(ctx, unlink);
  }
};

}  // namespace

LedgerGrants& ledger_grants() {
  static ConnectorGrants grants;
  return grants;
}

}  // namespace qm::assistants
