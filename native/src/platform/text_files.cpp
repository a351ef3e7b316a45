/*
 * Reads and saves whole text files for callers that show errors as sentences. The file work is
 * done by read_file and replace_file; the functions here set their options, turn faults into fixed
 * messages and add the text and path checks.
 */
#include "platform/text_files.h"

#include <filesystem>

#include "platform/file_kit.h"
#include "platform/utf8.h"

namespace qm::platform {
namespace {

const char* const kReadFailed = "Could not read the file. Check that it exists and that you may open it.";
const char* const kNotText = "The file is not UTF-8 text.";
const char* const kTooLarge = "The file is too large to open.";
const char* const kWriteFailed = "Could not save the file. Check the folder, its permissions and available space.";
constexpr std::size_t kMaxRead = 256u * 1024u * 1024u;

// Grew counts as too large; each other fault gets the general read message.
const char* read_sentence(FileFault fault) {
  return fault == FileFault::TooLarge || fault == FileFault::Grew ? kTooLarge : kReadFailed;
}

const char* write_sentence(FileFault) { return kWriteFailed; }

}  // namespace

Result<std::string> read_text_file(const std::string& path) {
  using R = Result<std::string>;
  ReadOptions o;
  o.sentence = read_sentence;
  o.limit = kMaxRead;
  o.follow_links = true;
  auto read = read_file(path, o);
  if (!read) return R::fail(read.error());
  if (!is_utf8_text(read.value().bytes)) return R::fail(kNotText);
  return std::move(read.value().bytes);
}

Result<Done> write_text_file(const std::string& path, const std::string& text) {
  using R = Result<Done>;
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path target(path);
  // A relative path is refused, so the file written does not depend on the current directory.
  if (!target.is_absolute()) return R::fail(kWriteFailed);
  // Follow a link to the file it names, so the link itself stays.
  if (fs::is_symlink(fs::symlink_status(target, ec))) {
    // canonical needs an existing target, so saving through a dangling link fails here and creates
    // nothing.
    fs::path real = fs::canonical(target, ec);
    if (ec) return R::fail(kWriteFailed);
    target = real;
  }
  ReplaceOptions o;
  o.sentence = write_sentence;
  o.keep = Keep::Mode;  // a folder or device at the name is never replaced
  return replace_file(target.string(), text, o);
}

}  // namespace qm::platform
