#pragma once
// Reads a command's arguments from the call's JSON object, one declared key
// after another; the first refused key ends the call with the invalid-argument
// text, and later keys are not read.
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qm::shell {

class ArgReader {
 public:
  ArgReader(std::string command, const nlohmann::json& payload);

  std::optional<std::string> string(const std::string& key);
  std::optional<bool> boolean(const std::string& key);
  // The position in `names` of the name given: a string, or an object of
  // exactly one member whose value is null (the member's key is the name).
  // Names match exactly.
  std::optional<std::size_t> variant(const std::string& key, std::span<const std::string_view> names);
  // A string, null or absent: the outer optional is empty when refused.
  std::optional<std::optional<std::string>> optional_string(const std::string& key);
  // A whole number from `min` to `max`; the optional form also takes null or absent.
  std::optional<long long> integer(const std::string& key, long long min, long long max);
  std::optional<std::optional<long long>> optional_integer(const std::string& key, long long min, long long max);

  bool failed() const { return error_.has_value(); }
  const std::string& error() const { return *error_; }

 private:
  const nlohmann::json* lookup(const std::string& key);
  std::optional<long long> whole_number(const std::string& key, const nlohmann::json& v, long long min, long long max);
  void refuse(const std::string& key, const std::string& reason);

  std::string command_;
  const nlohmann::json& payload_;
  std::optional<std::string> error_;
};

// How the JSON reader names a value of the wrong type, e.g. "null",
// "boolean `true`", "string \"x\"", "integer `5`", "sequence", "map".
std::string describe_json_value(const nlohmann::json& value);

}  // namespace qm::shell
