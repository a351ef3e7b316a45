// The managed entry in a JSON settings file. The file is rewritten whole in
// one layout (sorted members, two-space indent), so it is first checked to
// be something that layout gives back exactly: no byte-order mark, no
// repeated member, no integer the reader cannot hold, a bounded depth.
#include <nlohmann/json.hpp>
#include <set>
#include <vector>

#include "assistants/connector_messages.h"
#include "assistants/server_entry.h"

namespace qm::assistants {
namespace {

using nlohmann::json;

constexpr std::size_t kMaxDepth = 128;

// A reader that only watches: repeated members, depth and numbers that
// would lose digits. Any of them stops the reading.
class Precheck : public nlohmann::json_sax<json> {
 public:
  bool refused = false;

  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t& token) override {
    // An integer too large for 64 bits arrives here; it would come back as
    // a different number.
    if (token.find_first_of(".eE") == string_t::npos) return refuse();
    return true;
  }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override {
    keys_.emplace_back();
    return keys_.size() <= kMaxDepth || refuse();
  }
  bool key(string_t& k) override { return keys_.back().insert(k).second || refuse(); }
  bool end_object() override {
    keys_.pop_back();
    return true;
  }
  bool start_array(std::size_t) override {
    keys_.emplace_back();  // arrays count towards the depth; they hold no keys
    return keys_.size() <= kMaxDepth || refuse();
  }
  bool end_array() override {
    keys_.pop_back();
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return refuse(); }

 private:
  bool refuse() {
    refused = true;
    return false;
  }
  std::vector<std::set<std::string>> keys_;
};

bool is_managed(const json& entry, const std::string& script) {
  if (!entry.is_object() || entry.size() != 2) return false;
  auto command = entry.find("command");
  auto args = entry.find("args");
  if (command == entry.end() || args == entry.end() || !command->is_string()) return false;
  return args->is_array() && args->size() == 2 && (*args)[0].is_string() && (*args)[1].is_string() &&
         (*args)[0].get_ref<const std::string&>() == script && (*args)[1].get_ref<const std::string&>() == kManagedArg;
}

}  // namespace

Result<MergedSettings> merge_json_entry(const std::optional<std::string>& current, const std::string& script,
                                        const std::optional<std::string>& node) {
  using R = Result<MergedSettings>;
  const std::string text = current ? *current : std::string("{}");
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) return R::fail(msg::kUnsafe);
  Precheck check;
  if (!json::sax_parse(text, &check) || check.refused) return R::fail(msg::kUnsafe);
  json root = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (root.is_discarded() || !root.is_object()) return R::fail(msg::kUnsafe);

  auto servers = root.find("mcpServers");
  if (servers == root.end()) {
    root["mcpServers"] = json::object();
    servers = root.find("mcpServers");
  } else if (!servers->is_object()) {
    return R::fail(msg::kUnsafe);
  }
  auto entry = servers->find(std::string(kEntryKey));
  const bool present = entry != servers->end();
  if (present && !is_managed(*entry, script)) return R::fail(msg::kCustomized);
  if (node) {
    (*servers)[std::string(kEntryKey)] = {{"command", *node}, {"args", {script, std::string(kManagedArg)}}};
  } else if (present) {
    servers->erase(std::string(kEntryKey));
  }
  // Members come out in byte order of their keys (the library's objects are
  // sorted maps); only quotes, backslashes and control characters are escaped.
  return MergedSettings{root.dump(2, ' ', false) + "\n", present};
}

}  // namespace qm::assistants
