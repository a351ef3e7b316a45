/*
 * Turns members of a call's JSON payload into typed optionals, and the first mismatch into one
 * refusal text. The required readers fetch their value through lookup, while the optional ones
 * search the payload themselves so that absence is no refusal. All of them share error_: once
 * refuse has set it, later reads return empty without looking. A caller can therefore read its
 * keys in a row and check failed() once before dereferencing the results.
 */
#include "shell/command_args.h"

namespace qm::shell {

std::string describe_json_value(const nlohmann::json& v) {
  switch (v.type()) {
    case nlohmann::json::value_t::null:
      return "null";
    case nlohmann::json::value_t::boolean:
      return std::string("boolean `") + (v.get<bool>() ? "true" : "false") + "`";
    case nlohmann::json::value_t::string:
      // The replace handler swaps invalid UTF-8 for the replacement character; with the default
      // strict handler dump would throw here, while a refusal is being worded.
      return "string " + v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
      return "integer `" + v.dump() + "`";
    case nlohmann::json::value_t::number_float:
      return "floating point `" + v.dump() + "`";
    case nlohmann::json::value_t::array:
      return "sequence";
    case nlohmann::json::value_t::object:
      return "map";
    default:
      return "value";
  }
}

// Only a reference to the payload is kept, so the JSON must outlive the reader.
ArgReader::ArgReader(std::string command, const nlohmann::json& payload)
    : command_(std::move(command)), payload_(payload) {}

void ArgReader::refuse(const std::string& key, const std::string& reason) {
  error_ = "invalid args `" + key + "` for command `" + command_ + "`: " + reason;
}

// Returns a pointer into the payload, or null once a refusal stands. A payload that is not an
// object counts as lacking the key.
const nlohmann::json* ArgReader::lookup(const std::string& key) {
  if (error_) return nullptr;
  if (payload_.is_object()) {
    auto it = payload_.find(key);
    if (it != payload_.end()) return &*it;
  }
  refuse(key, "command " + command_ + " missing required key " + key);
  return nullptr;
}

std::optional<std::string> ArgReader::string(const std::string& key) {
  const auto* v = lookup(key);
  if (!v) return std::nullopt;
  if (!v->is_string()) {
    refuse(key, "invalid type: " + describe_json_value(*v) + ", expected a string");
    return std::nullopt;
  }
  return v->get<std::string>();
}

std::optional<bool> ArgReader::boolean(const std::string& key) {
  const auto* v = lookup(key);
  if (!v) return std::nullopt;
  if (!v->is_boolean()) {
    refuse(key, "invalid type: " + describe_json_value(*v) + ", expected a boolean");
    return std::nullopt;
  }
  return v->get<bool>();
}

std::optional<std::size_t> ArgReader::variant(const std::string& key, std::span<const std::string_view> names) {
  const auto* v = lookup(key);
  if (!v) return std::nullopt;
  std::string name;
  if (v->is_string()) {
    name = v->get<std::string>();
  } else if (v->is_object()) {
    // An empty map is turned away here too, before begin() is dereferenced below.
    if (v->size() != 1) {
      refuse(key, "invalid type: map, expected a map with a single key");
      return std::nullopt;
    }
    if (!v->begin().value().is_null()) {
      refuse(key, "invalid type: " + describe_json_value(v->begin().value()) + ", expected unit");
      return std::nullopt;
    }
    name = v->begin().key();
  } else {
    refuse(key, "invalid type: " + describe_json_value(*v) + ", expected a string");
    return std::nullopt;
  }
  // With the names a and b, both "b" and {"b": null} give 1, while "B" is refused.
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (name == names[i]) return i;
  }
  std::string expected;
  for (std::size_t i = 0; i < names.size(); ++i) {
    expected += (i == 0 ? "" : ", ");
    expected += '`';
    expected += names[i];
    expected += '`';
  }
  refuse(key, "unknown variant `" + name + "`, expected one of " + expected);
  return std::nullopt;
}

std::optional<std::optional<std::string>> ArgReader::optional_string(const std::string& key) {
  // Checked here because lookup, which would refuse an absent key, is bypassed.
  if (error_) return std::nullopt;
  // The outer optional is set and the inner one empty: nothing was given and nothing refused.
  if (!payload_.is_object()) return std::optional<std::string>();
  auto it = payload_.find(key);
  if (it == payload_.end() || it->is_null()) return std::optional<std::string>();
  if (!it->is_string()) {
    refuse(key, "invalid type: " + describe_json_value(*it) + ", expected a string");
    return std::nullopt;
  }
  return std::optional<std::string>(it->get<std::string>());
}

std::optional<long long> ArgReader::whole_number(const std::string& key, const nlohmann::json& v, long long min,
                                                long long max) {
  // The stored JSON type decides, so 5.0 is refused although its value is whole.
  if (!v.is_number_integer() && !v.is_number_unsigned()) {
    refuse(key, "invalid type: " + describe_json_value(v) + ", expected an integer");
    return std::nullopt;
  }
  bool out_of_range = false;
  if (v.is_number_unsigned()) {
    const auto u = v.get<unsigned long long>();
    // The comparison with max comes before the cast to signed, so the cast cannot overflow. With a
    // range of -5 to 10, 18446744073709551615 is refused at u > max; cast first, it would become
    // -1 and pass. A negative max is tested on its own, since as unsigned it would turn into a
    // huge bound.
    out_of_range = max < 0 || u > static_cast<unsigned long long>(max) || static_cast<long long>(u) < min;
  } else {
    out_of_range = v.get<long long>() < min || v.get<long long>() > max;
  }
  if (out_of_range) {
    refuse(key, "invalid value: " + describe_json_value(v) + ", expected an integer from " + std::to_string(min) +
                    " to " + std::to_string(max));
    return std::nullopt;
  }
  return v.get<long long>();
}

std::optional<long long> ArgReader::integer(const std::string& key, long long min, long long max) {
  const auto* v = lookup(key);
  if (!v) return std::nullopt;
  return whole_number(key, *v, min, max);
}

std::optional<std::optional<long long>> ArgReader::optional_integer(const std::string& key, long long min,
                                                                   long long max) {
  if (error_) return std::nullopt;
  if (!payload_.is_object()) return std::optional<long long>();
  auto it = payload_.find(key);
  if (it == payload_.end() || it->is_null()) return std::optional<long long>();
  auto n = whole_number(key, *it, min, max);
  if (!n) return std::nullopt;
  return std::optional<long long>(*n);
}

}  // namespace qm::shell
