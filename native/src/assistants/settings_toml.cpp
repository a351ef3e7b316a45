// The managed entry in a TOML settings file. The library reads the file
// strictly and tells where each key and value stands; the edit itself
// splices whole lines (or the one command value) of the original text, so
// every other byte stays as written. The result is read again and must give
// exactly the intended tree, or nothing is written.
#include <toml++/toml.h>

#include <algorithm>
#include <set>
#include <vector>

#include "assistants/connector_messages.h"
#include "assistants/server_entry.h"
#include "platform/utf8.h"

namespace qm::assistants {
namespace {

constexpr std::string_view kServersKey = "mcp_servers";
constexpr std::string_view kBom = "\xEF\xBB\xBF";

std::optional<toml::table> parse(std::string_view text) {
  try {
    return toml::parse(text);
  } catch (const toml::parse_error&) {
    return std::nullopt;
  }
}

// The text as lines, each with its line ending.
struct Lines {
  explicit Lines(std::string_view text) : text(text) {
    std::size_t at = 0;
    while (at < text.size()) {
      starts.push_back(at);
      auto nl = text.find('\n', at);
      at = nl == std::string_view::npos ? text.size() : nl + 1;
    }
  }
  std::size_t count() const { return starts.size(); }
  std::string_view line(std::size_t i) const {  // 0-based
    std::size_t end = i + 1 < starts.size() ? starts[i + 1] : text.size();
    return text.substr(starts[i], end - starts[i]);
  }
  bool blank(std::size_t i) const { return line(i).find_first_not_of(" \t\r\n") == std::string_view::npos; }
  bool comment_or_blank(std::size_t i) const {
    auto l = line(i);
    auto first = l.find_first_not_of(" \t\r\n");
    return first == std::string_view::npos || l[first] == '#';
  }
  bool header(std::size_t i) const {
    auto l = line(i);
    auto first = l.find_first_not_of(" \t");
    return first != std::string_view::npos && l[first] == '[';
  }
  // A library position (1-based line, 1-based column in characters) as a byte offset.
  std::size_t offset(const toml::source_position& p) const {
    if (p.line == 0 || p.line > starts.size()) return text.size();
    std::size_t at = starts[p.line - 1];
    for (toml::source_index col = 1; col < p.column && at < text.size(); ++col) {
      const auto lead = static_cast<unsigned char>(text[at]);
      at += lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    }
    return std::min(at, text.size());
  }

  std::string_view text;
  std::vector<std::size_t> starts;
};

// A TOML basic string.
std::string toml_string(std::string_view s) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "\"";
  for (char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\f': out += "\\f"; break;
      case '\r': out += "\\r"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 0xF];
        } else {
          out += ch;
        }
    }
  }
  return out + "\"";
}

bool is_managed(const toml::node* entry, const std::string& script) {
  const toml::table* t = entry ? entry->as_table() : nullptr;
  if (!t || t->is_inline() || t->size() != 2) return false;
  const toml::node* command = t->get("command");
  const toml::array* args = t->get_as<toml::array>("args");
  if (!command || !command->is_string() || !args || args->size() != 2) return false;
  auto first = args->get(0)->value<std::string>();
  auto second = args->get(1)->value<std::string>();
  return args->get(0)->is_string() && args->get(1)->is_string() && first == script && second == kManagedArg;
}

// The last line that any part of `n` occupies.
void last_line(const toml::node& n, toml::source_index& line) {
  line = std::max(line, n.source().end.line);
  if (const auto* t = n.as_table()) {
    for (auto&& [k, v] : *t) {
      line = std::max(line, k.source().end.line);
      last_line(v, line);
    }
  } else if (const auto* a = n.as_array()) {
    for (const auto& v : *a) last_line(v, line);
  }
}

// An empty server table leaves no trace when nothing wrote its header.
void drop_empty_servers(toml::table& root) {
  if (const auto* s = root.get_as<toml::table>(kServersKey); s && s->empty()) root.erase(kServersKey);
}

toml::table new_entry(const std::string& script, const std::string& node) {
  return toml::table{{"command", node}, {"args", toml::array{script, std::string(kManagedArg)}}};
}

}  // namespace

Result<MergedSettings> merge_toml_entry(const std::optional<std::string>& current, const std::string& script,
                                        const std::optional<std::string>& node) {
  using R = Result<MergedSettings>;
  const std::string whole = current.value_or("");
  if (!platform::is_valid_utf8(whole)) return R::fail(msg::kUnsafe);
  const bool bom = whole.starts_with(kBom);
  const std::string_view body = bom ? std::string_view(whole).substr(kBom.size()) : std::string_view(whole);
  auto root = parse(body);
  if (!root) return R::fail(msg::kUnsafe);

  const Lines lines(body);
  // New lines end the way the file's first line ends.
  const std::size_t first_nl = body.find('\n');
  const std::string nl = first_nl != std::string_view::npos && first_nl > 0 && body[first_nl - 1] == '\r' ? "\r\n" : "\n";
  std::string block;
  if (node) {
    block = "[mcp_servers.quillmoor]" + nl + "command = " + toml_string(*node) + nl + "args = [" + toml_string(script) + ", " +
            toml_string(kManagedArg) + "]" + nl;
  }
  auto at_end = [&] {
    std::string out(body);
    if (!out.empty() && out.back() != '\n') out += nl;
    if (!out.empty()) out += nl;
    return out + block;
  };

  std::string edited;
  bool present = false;
  const toml::node* servers_node = root->get(kServersKey);
  if (!servers_node) {
    if (!node) return MergedSettings{whole, false};
    edited = at_end();
  } else {
    const toml::table* servers = servers_node->as_table();
    if (!servers || servers->is_inline()) return R::fail(msg::kUnsafe);
    const toml::node* entry = servers->get(kEntryKey);
    present = entry != nullptr;
    if (present && !is_managed(entry, script)) return R::fail(msg::kCustomized);
    if (!present && !node) return MergedSettings{whole, false};

    if (node && present) {
      // Only the command can differ in a managed entry: its value is
      // replaced where it stands.
      const toml::node& command = *entry->as_table()->get("command");
      edited = std::string(body);
      if (command.value<std::string>() != *node) {
        const std::size_t from = lines.offset(command.source().begin);
        const std::size_t to = lines.offset(command.source().end);
        edited.replace(from, to - from, toml_string(*node));
      }
    } else if (node) {
      // After the server table's last line when a header follows there (a
      // new header must not capture the key-value lines after it), else at
      // the end of the document.
      toml::source_index last = 0;
      last_line(*servers, last);
      std::size_t next = last;  // 0-based index of the line after `last`
      while (next < lines.count() && lines.comment_or_blank(next) && !lines.header(next)) ++next;
      if (last == 0 || last >= lines.count() || !(next == lines.count() || lines.header(next))) {
        edited = at_end();
      } else {
        edited = std::string(body.substr(0, lines.starts[last])) + nl + block +
                 std::string(body.substr(lines.starts[last]));
      }
    } else {
      const toml::table& t = *entry->as_table();
      std::set<std::size_t> gone;  // 0-based line indices
      auto drop = [&](std::size_t first, std::size_t last) {
        for (std::size_t i = first; i <= last; ++i) gone.insert(i - 1);
      };
      toml::source_index entry_last = 0;
      for (auto&& [k, v] : t) {
        drop(k.source().begin.line, v.source().end.line);
        entry_last = std::max(entry_last, v.source().end.line);
      }
      const toml::source_index head = t.source().begin.line;
      if (head >= 1 && head <= lines.count() && lines.header(head - 1)) {
        drop(head, std::max(head, entry_last));
        if (head >= 2 && lines.blank(head - 2)) gone.insert(head - 2);
      }
      for (std::size_t i = 0; i < lines.count(); ++i) {
        if (!gone.count(i)) edited += lines.line(i);
      }
    }
  }

  // The edit must give exactly the intended tree, and the entry must read
  // back in the managed form.
  toml::table expected = *root;
  if (node) {
    if (!expected.get_as<toml::table>(kServersKey)) expected.insert_or_assign(kServersKey, toml::table{});
    expected.get_as<toml::table>(kServersKey)->insert_or_assign(kEntryKey, new_entry(script, *node));
  } else {
    expected.get_as<toml::table>(kServersKey)->erase(kEntryKey);
  }
  auto reread = parse(edited);
  if (!reread) return R::fail(msg::kUnsafe);
  const toml::table* reread_servers = reread->get_as<toml::table>(kServersKey);
  if (node && (!reread_servers || !is_managed(reread_servers->get(kEntryKey), script))) return R::fail(msg::kUnsafe);
  drop_empty_servers(expected);
  drop_empty_servers(*reread);
  if (!(*reread == expected)) return R::fail(msg::kUnsafe);
  return MergedSettings{(bom ? std::string(kBom) : std::string()) + edited, present};
}

}  // namespace qm::assistants
