/*
 * Finds the running program's file, opens addresses through GIO and replaces the process with a
 * new run.
 */
#include "platform/desktop.h"

#include <gio/gio.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <optional>

#include "base/glib_ptr.h"
#include "platform/main_thread.h"

namespace qm::platform {

const std::string& program_path() {
  static const std::string path = [] {
    std::error_code ec;
    // Once the file is unlinked, Linux adds " (deleted)" to this link's target, so the first
    // answer is kept.
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : p.string();
  }();
  return path;
}

Result<Done> open_in_default_handler(const std::string& url) {
  std::optional<std::string> error;
  run_on_main([&] {
    GErrorOut err;
    if (!g_app_info_launch_default_for_uri(url.c_str(), nullptr, err.out())) {
      error = "No program is set up to open this address.";
    }
  });
  if (error) return Result<Done>::fail(*error);
  return Done{};
}

void exec_program(const std::string& path) {
  // A successful execv discards the stdio buffers, so unflushed output would be lost.
  std::fflush(stdout);
  std::fflush(stderr);
  // The new run gets only its own path as an argument.
  char* const argv[] = {const_cast<char*>(path.c_str()), nullptr};
  ::execv(path.c_str(), argv);
}

}  // namespace qm::platform
