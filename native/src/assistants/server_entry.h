#pragma once
// The one member of a client's server table that the connector owns: the
// entry "quillmoor", which runs the installed script with Node.js and the
// single argument "--managed". Adding or removing it is pure text work on
// the settings file's bytes; everything else in the file stays.
#include <filesystem>
#include <optional>
#include <string>

#include "assistants/client_table.h"
#include "base/result.h"

namespace qm::assistants {

inline constexpr std::string_view kEntryKey = "quillmoor";
inline constexpr std::string_view kManagedArg = "--managed";

struct MergedSettings {
  std::string text;    // the settings file's new content
  bool entry_present;  // the server table held "quillmoor" before the change
};

// With `node` the add form (the entry is set to run `script` with that
// Node.js), without it the remove form. `current` is the file's bytes, or
// nullopt when there is no file. An entry under "quillmoor" that is not
// exactly the managed form is never changed: the customised sentence.
// Settings that cannot be read exactly give the unsafe sentence.
Result<MergedSettings> merge_server_entry(SettingsFormat format, const std::optional<std::string>& current,
                                          const std::filesystem::path& script,
                                          const std::optional<std::filesystem::path>& node);

// The two formats, on UTF-8 path texts.
Result<MergedSettings> merge_json_entry(const std::optional<std::string>& current, const std::string& script,
                                        const std::optional<std::string>& node);
Result<MergedSettings> merge_toml_entry(const std::optional<std::string>& current, const std::string& script,
                                        const std::optional<std::string>& node);

}  // namespace qm::assistants
