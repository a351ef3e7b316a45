#include "platform/text_files.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "ledger/file_io.h"

namespace qm::platform {
namespace {

using ledger::io::UniqueFd;

const char* const kReadFailed = "Could not read the file. Check that it exists and that you may open it.";
const char* const kNotText = "The file is not UTF-8 text.";
const char* const kTooLarge = "The file is too large to open.";
const char* const kWriteFailed = "Could not save the file. Check the folder, its permissions and available space.";
constexpr std::size_t kMaxRead = 256u * 1024u * 1024u;

// The creation mask, read once: new files get the mode an ordinary save gives.
// It is read from /proc rather than by setting and restoring it, which would
// briefly loosen the mask for files other threads create meanwhile.
mode_t process_umask() {
  static const mode_t mask = [] {
    if (FILE* f = std::fopen("/proc/self/status", "re")) {
      char line[256];
      unsigned value = 0;
      bool found = false;
      while (!found && std::fgets(line, sizeof line, f)) found = std::sscanf(line, "Umask: %o", &value) == 1;
      std::fclose(f);
      if (found) return static_cast<mode_t>(value & 0777);
    }
    mode_t m = ::umask(022);
    ::umask(m);
    return m;
  }();
  return mask;
}

}  // namespace

std::optional<std::string> read_text_file(const std::string& path, std::string& error) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  struct stat st {};
  if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    error = kReadFailed;
    return std::nullopt;
  }
  if (static_cast<std::size_t>(st.st_size) > kMaxRead) {
    error = kTooLarge;
    return std::nullopt;
  }
  // One byte past the limit tells a file that grew after the size check.
  std::string text;
  if (!ledger::io::read_capped(fd.get(), kMaxRead + 1, text)) {
    error = kReadFailed;
    return std::nullopt;
  }
  if (text.size() > kMaxRead) {
    error = kTooLarge;
    return std::nullopt;
  }
  if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
    error = kNotText;
    return std::nullopt;
  }
  return text;
}

bool write_text_file(const std::string& path, const std::string& text, std::string& error) {
  error = kWriteFailed;
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path target(path);
  if (!target.is_absolute()) return false;
  // Follow a link to the file it names, so the link itself stays.
  if (fs::is_symlink(fs::symlink_status(target, ec))) {
    fs::path real = fs::canonical(target, ec);
    if (ec) return false;
    target = real;
  }
  struct stat old {};
  bool exists = ::stat(target.c_str(), &old) == 0;
  if (exists && !S_ISREG(old.st_mode)) return false;

  const fs::path folder = target.parent_path();
  std::string temp_name = ".";
  temp_name += target.filename().string();
  temp_name += ".tmpXXXXXX";
  std::string tmpl = (folder / temp_name).string();
  UniqueFd fd(::mkostemp(tmpl.data(), O_CLOEXEC));
  if (!fd.valid()) return false;
  const mode_t mode = exists ? (old.st_mode & 07777) : (0666 & ~process_umask());
  bool ok = ledger::io::write_all(fd.get(), text) && ::fchmod(fd.get(), mode) == 0 && ::fsync(fd.get()) == 0;
  ok = fd.reset() && ok;
  if (!ok || ::rename(tmpl.c_str(), target.c_str()) != 0) {
    ::unlink(tmpl.c_str());
    return false;
  }
  UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.valid()) ::fsync(dir.get());
  error.clear();
  return true;
}

}  // namespace qm::platform
