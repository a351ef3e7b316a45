#include "assistants/revoke.h"

#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>

#include "assistants/connector_lock.h"
#include "platform/file_kit.h"

namespace qm::assistants {
namespace {

namespace fs = std::filesystem;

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

const char* guarded_sentence(platform::FileFault fault) {
  switch (fault) {
    case platform::FileFault::Grew:
    case platform::FileFault::SizeChanged:
      return kChangedWhileRead;
    case platform::FileFault::RemoveFailed:
      return kConnectorNotSaved;
    default:
      return kUnsafeSettings;
  }
}

// A connector file's content, or absent when there is none: no link on the
// way, at most 8 MiB, and exactly the size it had when looked up.
Result<platform::FileRead> read_guarded_file(const fs::path& path) {
  auto safe = platform::check_plain_folders(path.parent_path(), guarded_sentence);
  if (!safe) return Result<platform::FileRead>::fail(safe.error());
  platform::ReadOptions o;
  o.sentence = guarded_sentence;
  o.limit = kGuardedReadLimit;
  o.missing_is_absent = true;
  o.exact_size = true;
  return platform::read_file(path.string(), o);
}

Result<Done> remove_guarded_file(const fs::path& path) {
  return platform::remove_file(path, {.sentence = guarded_sentence, .plain_folders = true});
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
