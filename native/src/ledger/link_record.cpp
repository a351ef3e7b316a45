#include "ledger/link_record.h"

#include <nlohmann/json.hpp>

#include "ledger/ledger_file.h"
#include "ledger/ledger_messages.h"
#include "platform/file_kit.h"
#include "platform/utf8.h"

namespace qm::ledger {
namespace {

namespace fs = std::filesystem;

// Every failure of the record is the access sentence.
const char* record_sentence(platform::FileFault) { return msg::kAccess; }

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
  // Made on every call, so the folder exists after any ledger command. The
  // program's context already made and checked it; a linked folder is
  // followed, as the record's own reads follow links.
  if (!platform::make_private_folder(*dir, platform::FolderLink::Follow)) return R::fail(msg::kAccess);
  return *dir / kLinkRecordName;
}

Result<std::string> read_ledger_link(CommandContext& ctx) {
  using R = Result<std::string>;
  auto record = ledger_link_path(ctx);
  if (!record) return R::fail(record.error());
  platform::ReadOptions o;
  o.sentence = record_sentence;
  o.limit = kLinkRecordLimit;
  o.follow_links = true;
  o.encoding = platform::Encoding::Utf8;
  auto read = platform::read_file(record.value().string(), o);
  if (!read) return R::fail(read.error());
  const std::string& bytes = read.value().bytes;
  // The JSON reader would skip a byte-order mark; the record must not have one.
  if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) return R::fail(msg::kAccess);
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
  return platform::remove_file(record.value(), {.sentence = record_sentence});
}

Result<std::string> link_record_text(const std::string& csv_path) {
  using R = Result<std::string>;
  if (csv_path.find('\0') != std::string::npos || !platform::is_valid_utf8(csv_path)) return R::fail(msg::kAccess);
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

  // The record is flushed before it takes its name, so a crash cannot leave
  // an empty record in place of the earlier one.
  platform::ReplaceOptions o;
  o.sentence = record_sentence;
  o.new_mode = 0600;
  return platform::replace_file(record.value().string(), text.value(), o);
}

}  // namespace qm::ledger
