/*
 * Works out the per-user folders from environment variables, with the account database as the
 * fallback for the home folder. It computes paths and creates nothing; an empty result means that
 * no absolute home was found.
 */
#include "platform/folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "config/app_config.h"

namespace qm::platform {
namespace {

std::optional<std::filesystem::path> home() {
  const char* h = std::getenv("HOME");
  // A relative or empty HOME is passed over, since paths built on it would depend on the working
  // directory.
  if (h && h[0] == '/') return std::filesystem::path(h);
  // getpwuid_r: commands on several workers may ask at once.
  passwd pw{};
  passwd* found = nullptr;
  char buf[16384];
  if (getpwuid_r(getuid(), &pw, buf, sizeof buf, &found) == 0 && found && found->pw_dir && found->pw_dir[0] == '/') {
    return std::filesystem::path(found->pw_dir);
  }
  return std::nullopt;
}

// With HOME=/home/a and XDG_CACHE_HOME unset or relative, cache_root gives
// /home/a/.cache/<identifier>; an absolute value wins without home() being asked.
std::optional<std::filesystem::path> xdg(const char* var, const char* fallback) {
  const char* v = std::getenv(var);
  if (v && v[0] == '/') return std::filesystem::path(v) / std::string(config::kIdentifier);
  auto h = home();
  if (!h) return std::nullopt;
  return *h / fallback / std::string(config::kIdentifier);
}

}  // namespace

std::optional<std::filesystem::path> home_folder() { return home(); }

std::optional<std::filesystem::path> config_home() {
  const char* v = std::getenv("XDG_CONFIG_HOME");
  if (v && v[0] == '/') return std::filesystem::path(v);
  auto h = home();
  if (!h) return std::nullopt;
  return *h / ".config";
}

std::optional<std::filesystem::path> data_root() { return xdg("XDG_DATA_HOME", ".local/share"); }
std::optional<std::filesystem::path> cache_root() { return xdg("XDG_CACHE_HOME", ".cache"); }

}  // namespace qm::platform
