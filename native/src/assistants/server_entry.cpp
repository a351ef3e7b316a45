/*
 * Turns the script and Node.js paths into text and hands them, with the settings, to the JSON or
 * TOML merger, whose result goes back unchanged.
 */
#include "assistants/server_entry.h"

#include "assistants/connector_messages.h"
#include "platform/utf8.h"

namespace qm::assistants {

Result<MergedSettings> merge_server_entry(SettingsFormat format, const std::optional<std::string>& current,
                                          const std::filesystem::path& script,
                                          const std::optional<std::filesystem::path>& node) {
  using R = Result<MergedSettings>;
  const std::string script_text = script.string();
  // Linux paths may hold any bytes, but the mergers work on UTF-8, so others are refused before
  // merging.
  if (!platform::is_valid_utf8(script_text)) return R::fail(msg::kNotSaved);
  std::optional<std::string> node_text;
  if (node) {
    node_text = node->string();
    if (!platform::is_valid_utf8(*node_text)) return R::fail(msg::kNotSaved);
  }
  return format == SettingsFormat::Json ? merge_json_entry(current, script_text, node_text)
                                        : merge_toml_entry(current, script_text, node_text);
}

}  // namespace qm::assistants
