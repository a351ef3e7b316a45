#pragma once
// The only way the connector reads, writes and removes a file, its own or a
// client's settings: no link anywhere on the folder chain or at the name,
// only regular files of at most 8 MiB, and new content only through a
// flushed temporary file renamed over a target that still holds exactly
// what the caller last read. Failures are the connector's three file
// sentences.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace qm::assistants {

inline constexpr std::size_t kGuardedFileLimit = 8u * 1024u * 1024u;  // 8,388,608 bytes

// Every existing folder from `folder` up to the root is a plain folder, not
// a link; missing folders pass. The unsafe sentence otherwise.
Result<Done> check_safe_ancestors(const std::filesystem::path& folder);

// The file's bytes, or nullopt when there is no file (or no folder on the
// way). A link, a folder, a FIFO or device, a file over the limit or one
// that cannot be read gives the unsafe sentence; one whose size changed
// while it was read gives the changed sentence.
Result<std::optional<std::string>> read_guarded_file(const std::filesystem::path& path);

// Gives `path` the bytes `content`, provided it still holds `expected`
// (nullopt: it must not exist). Missing folders are made (0700), a new file
// is 0600 and a replaced one keeps its mode. The target is read again, and
// its identity checked, right before the rename; another writer's change in
// between gives the changed sentence and the target keeps it.
Result<Done> replace_file_atomically(const std::filesystem::path& path, const std::optional<std::string>& expected,
                                     std::string_view content);

// Writes only when the file does not already hold exactly `content`.
Result<Done> write_file_if_changed(const std::filesystem::path& path, std::string_view content);

// Removes the file (a link itself, never its target); no file is success,
// a folder at the name the not-saved sentence.
Result<Done> remove_guarded_file(const std::filesystem::path& path);

}  // namespace qm::assistants
