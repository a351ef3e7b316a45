#pragma once
// Per-user folders named by the application identifier.
#include <filesystem>
#include <optional>

namespace qm::platform {

// $HOME (absolute), else the account's home folder.
std::optional<std::filesystem::path> home_folder();
// ${XDG_CONFIG_HOME:-~/.config} (absolute XDG values only), without the identifier.
std::optional<std::filesystem::path> config_home();
// ${XDG_DATA_HOME:-~/.local/share}/<identifier> (absolute XDG values only).
std::optional<std::filesystem::path> data_root();
// ${XDG_CACHE_HOME:-~/.cache}/<identifier>.
std::optional<std::filesystem::path> cache_root();

}  // namespace qm::platform
