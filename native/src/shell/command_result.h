#pragma once
// The outcome of one native command: its JSON result, or one English sentence
// that the page shows unchanged. The underlying error is never carried along.
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

namespace qm {

struct CommandResult {
  bool ok = true;
  nlohmann::json value;  // the result when ok
  std::string error;     // the sentence when not ok

  static CommandResult success(nlohmann::json v = nullptr) {
    CommandResult r;
    r.ok = true;
    r.value = std::move(v);
    return r;
  }
  static CommandResult failure(std::string sentence) {
    CommandResult r;
    r.ok = false;
    r.error = std::move(sentence);
    return r;
  }
};

}  // namespace qm
