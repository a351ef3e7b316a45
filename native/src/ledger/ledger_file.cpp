#include "ledger/ledger_file.h"

#include <fcntl.h>
#include <openssl/evp.h>

#include "ledger/ledger_messages.h"
#include "ledger/write_drain.h"
#include "platform/file_kit.h"
#include "platform/utf8.h"

namespace qm::ledger {
namespace {

using platform::FileFault;
using platform::UniqueFd;
using Text = Result<std::string>;

constexpr int kSwapRetries = 8;
// The longest file name the file systems here take; the lock file's name
// beside the CSV must fit it too.
constexpr std::size_t kNameMax = 255;

const char* ledger_sentence(FileFault fault) {
  switch (fault) {
    case FileFault::Link:
    case FileFault::NotRegular:
    case FileFault::TooLarge:
      return msg::kNotRegular;
    case FileFault::Grew:
      return msg::kTooLarge;
    case FileFault::Changed:
      return msg::kChanged;
    case FileFault::Exists:
      return msg::kNameTaken;
    default:
      return msg::kAccess;
  }
}

// Links, folders, FIFOs, sockets and devices are refused; the bytes must be
// strict UTF-8 and at most 15 MB.
platform::ReadOptions ledger_read_options() {
  platform::ReadOptions o;
  o.sentence = ledger_sentence;
  o.limit = kLedgerSizeLimit;
  o.encoding = platform::Encoding::Utf8;
  // A writer's rename may land between the look-up and the open; the name
  // then holds the whole new text, so the read looks again.
  o.swap_retries = kSwapRetries;
  return o;
}

}  // namespace

Result<std::string> check_csv_path(const std::string& path) {
  if (path.find('\0') != std::string::npos) return Text::fail(msg::kAccess);
  std::string folder, name;
  platform::split_path(path, folder, name);
  if (name.empty() || name == "." || name == "..") return Text::fail(msg::kAccess);
  if (!platform::is_valid_utf8(name)) return Text::fail(msg::kAccess);
  if (path.front() != '/') return Text::fail(msg::kNotCsvPath);
  std::string lower = name;
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if (lower.size() < 4 || lower.compare(lower.size() - 4, 4, ".csv") != 0) return Text::fail(msg::kNotCsvPath);
  // A name whose lock file could not be created could be read but never written.
  if (lock_file_name(name).size() > kNameMax) return Text::fail(msg::kNotCsvPath);
  return name;
}

Result<std::string> read_ledger_csv(const std::string& path) {
  std::string folder, name;
  platform::split_path(path, folder, name);
  if (name.empty()) return Text::fail(msg::kAccess);
  UniqueFd dir = platform::open_folder(folder);
  if (!dir.valid()) return Text::fail(msg::kAccess);
  auto read = platform::read_file_at(dir.get(), name, ledger_read_options());
  if (!read) return Text::fail(read.error());
  return std::move(read.value().bytes);
}

std::string ledger_fingerprint(std::string_view text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_Digest(text.data(), text.size(), digest, &len, EVP_sha256(), nullptr);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(len * 2);
  for (unsigned int i = 0; i < len; ++i) {
    out += kHex[digest[i] >> 4];
    out += kHex[digest[i] & 0x0F];
  }
  return out;
}

std::string lock_file_name(const std::string& file_name) { return "." + file_name + ".quillmoor.lock"; }

Result<Done> write_ledger_csv(const std::string& path, const std::string& text,
                               const std::optional<std::string>& expected) {
  using R = Result<Done>;
  auto checked = check_csv_path(path);
  if (!checked) return R::fail(checked.error());
  const std::string name = checked.value();

  // The text's framing is checked in memory before anything touches the disk.
  if (text.size() < kHeaderPrefix.size() || text.size() > kLedgerSizeLimit ||
      text.compare(0, kHeaderPrefix.size(), kHeaderPrefix) != 0 ||
      text.find(kEndRecordMark) == std::string::npos) {
    return R::fail(msg::kNotFullLedger);
  }

  WriteTicket ticket;
  if (!ticket.admitted()) return R::fail(msg::kAccess);

  // Every step below works relative to one descriptor of the CSV's folder,
  // so the folder cannot be swapped for another in the middle of the write.
  std::string folder, ignored;
  platform::split_path(path, folder, ignored);
  UniqueFd dir = platform::open_folder(folder);
  if (!dir.valid()) return R::fail(msg::kLocked);

  const std::string lock_name = lock_file_name(name);
  if (!platform::create_exclusive_at(dir.get(), lock_name, O_WRONLY, 0644).valid()) return R::fail(msg::kLocked);
  // Removed after the replace has dealt with its temporary file.
  platform::ScopedEntry lock_entry(dir.get(), lock_name);

  platform::ReplaceOptions o;
  o.sentence = ledger_sentence;
  if (expected) {
    // The CSV must still hold what the page last read; it is re-read and its
    // fingerprint compared once the new text is on disk.
    o.recheck = ledger_read_options();
    o.still_expected = [&](const platform::FileRead& current) { return ledger_fingerprint(current.bytes) == *expected; };
    o.refuse_read_only = true;
    o.keep = platform::Keep::ModeAndOwner;
  } else {
    o.overwrite = platform::Overwrite::Never;
  }
  return platform::replace_file_at(dir.get(), name, text, o);
}

}  // namespace qm::ledger
