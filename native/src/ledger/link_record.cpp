#include "ledger/link_record.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "ledger/file_io.h"
#include "ledger/ledger_file.h"
#include "ledger/ledger_messages.h"
#include "ledger/utf8.h"

namespace qm::ledger {
namespace {

using io::UniqueFd;
namespace fs = std::filesystem;

}  // namespace

Result<fs::path> ledger_link_path(CommandContext& ctx) {
  using R = Result<fs::path>;
  std::optional<fs::path> dir;
  try {
    dir = ctx.app_data_dir();
  } catch (...) {
    return R::fail(msg::kAccess);
  }
  if (!dir || dir->empty() || !dir->is_absolute()) return R::fail(msg::kAccess);
  std::error_code ec;
  if (!fs::is_directory(*dir, ec)) {
    fs::create_directories(*dir, ec);
    if (ec) return R::fail(msg::kAccess);
    ::chmod(dir->c_str(), 0700);
  }
  return *dir / kLinkRecordName;
}

Result<std::string> read_ledger_link(CommandContext& ctx) {
  using R = Result<std::string>;
  auto record = ledger_link_path(ctx);
  if (!record) return R::fail(record.error());
  UniqueFd fd(::open(record.value().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (!fd.valid()) return R::fail(msg::kAccess);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return R::fail(msg::kAccess);
  std::string bytes;
  if (!io::read_capped(fd.get(), kLinkRecordLimit + 1, bytes) || bytes.size() > kLinkRecordLimit) {
    return R::fail(msg::kAccess);
  }
  // The JSON reader would skip a byte-order mark; the record must not have one.
  if (bytes.rfind("\xEF\xBB\xBF", 0) == 0 || !is_valid_utf8(bytes)) return R::fail(msg::kAccess);
  nlohmann::json value = nlohmann::json::parse(bytes, nullptr, /*allow_exceptions=*/false);
  if (!value.is_string()) return R::fail(msg::kAccess);
  std::string path = value.get<std::string>();
  if (path.find('\0') != std::string::npos) return R::fail(msg::kAccess);
  auto checked = check_csv_path(path);
  if (!checked) return R::fail(checked.error());
  return path;
}

Result<Done> unlink_ledger(CommandContext& ctx) {
  using R = Result<Done>;
  auto record = ledger_link_path(ctx);
  if (!record) return R::fail(record.error());
  if (::unlink(record.value().c_str()) != 0 && errno != ENOENT) return R::fail(msg::kAccess);
  return Done{};
}

Result<std::string> link_record_text(const std::string& csv_path) {
  using R = Result<std::string>;
  if (csv_path.find('\0') != std::string::npos || !is_valid_utf8(csv_path)) return R::fail(msg::kAccess);
  // The library writes \b \t \n \f \r, \u00xx in lower case for the other
  // control characters, and every other character as its own UTF-8 bytes.
  return nlohmann::json(csv_path).dump(-1, ' ', /*ensure_ascii=*/false, nlohmann::json::error_handler_t::strict);
}

Result<Done> write_ledger_link(CommandContext& ctx, const std::string& csv_path) {
  using R = Result<Done>;
  auto record = ledger_link_path(ctx);
  if (!record) return R::fail(record.error());
  auto text = link_record_text(csv_path);
  if (!text) return R::fail(text.error());

  UniqueFd dir(::open(record.value().parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir.valid()) return R::fail(msg::kAccess);
  std::string tmp_name;
  UniqueFd tmp = io::create_temp_at(dir.get(), O_WRONLY, 0600, tmp_name);
  if (!tmp.valid()) return R::fail(msg::kAccess);
  // The record is flushed before it takes its name, so a crash cannot leave
  // an empty record in place of the earlier one.
  bool ok = io::write_all(tmp.get(), text.value()) && ::fsync(tmp.get()) == 0;
  ok = tmp.reset() && ok;
  if (!ok || ::renameat(dir.get(), tmp_name.c_str(), dir.get(), kLinkRecordName) != 0) {
    ::unlinkat(dir.get(), tmp_name.c_str(), 0);
    return R::fail(msg::kAccess);
  }
  ::fsync(dir.get());
  return Done{};
}

}  // namespace qm::ledger
