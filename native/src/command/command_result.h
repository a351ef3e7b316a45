#pragma once
// The bridge's answer to one native command: its JSON result, or one English sentence
// that the page shows unchanged. The underlying error is never carried along.
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

#include "base/result.h"

namespace qm {

struct CommandResult {
  bool ok = true;
  nlohmann::json value;  // the result when ok
  std::string error;     // the sentence when not ok
  std::string text;      // when set: the result exactly as this JSON text (its member order kept)

  static CommandResult success(nlohmann::json v = nullptr) {
    CommandResult r;
    r.ok = true;
    r.value = std::move(v);
    return r;
  }
  // A result whose JSON text is sent as written; `value` holds it parsed.
  static CommandResult success_text(std::string json_text) {
    CommandResult r;
    r.ok = true;
    r.value = nlohmann::json::parse(json_text);
    r.text = std::move(json_text);
    return r;
  }
  // The JSON text the page receives for a success.
  std::string json_text() const {
    return text.empty() ? value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) : text;
  }
  static CommandResult failure(std::string sentence) {
    CommandResult r;
    r.ok = false;
    r.error = std::move(sentence);
    return r;
  }
};

// The one place a Result becomes the bridge's answer: its sentence on
// failure, otherwise the JSON that `to_json` makes of the value.
template <typename T, typename F>
CommandResult to_command_result(const Result<T>& result, F&& to_json) {
  if (!result) return CommandResult::failure(result.error());
  return CommandResult::success(to_json(result.value()));
}

// The same for a result given up by its caller: `to_json` gets the value
// itself and may move out of it (a large value is then not copied).
template <typename T, typename F>
CommandResult to_command_result(Result<T>&& result, F&& to_json) {
  if (!result) return CommandResult::failure(result.error());
  return CommandResult::success(to_json(std::move(result.value())));
}

inline CommandResult to_command_result(const Result<Done>& result) {
  if (!result) return CommandResult::failure(result.error());
  return CommandResult::success(nullptr);
}

}  // namespace qm
