/*
 * Decides which "plugin:" calls a page may make and which addresses the opener may open. The
 * service table is flattened once into a sorted static list; check_plugin_call looks a command up
 * there, then weighs the page's locality and the window label. is_local_page_url and the address
 * patterns both go through parse_uri and origin_of, so they compare parsed parts and not raw text.
 * An unknown command or an address that does not parse counts as refused.
 */
#include "config/permissions.h"

#include <glib.h>

#include <algorithm>
#include <memory>

#include "config/app_config.h"
#include "base/glib_ptr.h"

namespace qm::config {
namespace {

// One row of the table. A service may have several rows, as "app" does, because permission_list
// joins them by full command name.
struct ServiceCommands {
  const char* service;
  std::vector<const char*> commands;
};

// The commands of each service that the page may call, in two groups by
// what a call gets (shell/plugin_services.cpp). Window and web-view commands
// are queries (plus the maximize and developer-tools toggles); nothing that
// closes, hides, moves or resizes the window, and no process exit.
const std::vector<ServiceCommands>& resolved_services() {
  static const std::vector<ServiceCommands> services = {
      // ---- Carried out here.
      {"app", {"identifier", "name", "version"}},
      {"dialog", {"open", "save"}},
      {"event", {"emit", "listen", "unlisten"}},
      {"fs", {"read_text_file", "write_text_file"}},
      {"opener", {"open_url"}},
      {"process", {"restart"}},
      {"resources", {"close"}},
      {"updater", {"check", "download_and_install"}},

      // ---- Allowed, but refused with "Command <cmd> is not available in
      // this program.": no body here.
      {"app", {"bundle_type", "register_listener", "remove_listener", "shell_version", "supports_multiple_windows"}},
      {"event", {"emit_to"}},
      {"image", {"from_bytes", "from_path", "new", "rgba", "size"}},
      {"menu",
       {"append", "create_default", "get", "insert", "is_checked", "is_enabled", "items", "new", "popup",
        "prepend", "remove", "remove_at", "set_accelerator", "set_as_app_menu", "set_as_help_menu_for_nsapp",
        "set_as_window_menu", "set_as_windows_menu_for_nsapp", "set_checked", "set_enabled", "set_icon",
        "set_text", "text"}},
      {"path",
       {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve", "resolve_directory",
        "resolve_external_bin"}},
      {"tray",
       {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_icon_templated",
        "set_icon_with_as_template", "set_menu", "set_native_icon", "set_show_menu_on_left_click",
        "set_show_menu_on_right_click", "set_temp_dir_path", "set_title", "set_tooltip", "set_visible",
        "show_menu"}},
      {"updater", {"download", "install"}},
      {"webview", {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"}},
      {"window",
       {"activity_name", "available_monitors", "current_monitor", "cursor_position", "get_all_windows",
        "inner_position", "inner_size", "internal_toggle_maximize", "is_always_on_top", "is_closable",
        "is_decorated", "is_enabled", "is_focused", "is_fullscreen", "is_maximizable", "is_maximized",
        "is_minimizable", "is_minimized", "is_resizable", "is_visible", "monitor_from_point", "outer_position",
        "outer_size", "primary_monitor", "scale_factor", "scene_identifier", "theme", "title"}},
  };
  return services;
}

using UriPtr = platform::GUriPtr;

// Copies the text because GLib needs a terminated string. Null means it is not a valid absolute
// address, so a bare path such as "/a" fails too.
UriPtr parse_uri(std::string_view text) {
  std::string s(text);
  platform::GErrorOut err;
  return UriPtr(g_uri_parse(s.c_str(), G_URI_FLAGS_NONE, err.out()));
}

// Folds ASCII letters only, whatever the locale, so that schemes and hosts compare without regard
// to case.
std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(g_ascii_tolower(c)); });
  return s;
}

// Fills in the default port, so that an https address without a port and one with ":443" both give
// 443 and compare equal. Other schemes without a port keep -1, which is_local_page_url relies on.
int effective_port(GUri* u) {
  int port = g_uri_get_port(u);
  if (port != -1) return port;
  std::string scheme = lower(g_uri_get_scheme(u) ? g_uri_get_scheme(u) : "");
  if (scheme == "https") return 443;
  if (scheme == "http") return 80;
  return -1;
}

// Two origins are equal only when scheme, host and port all match. The strings are expected in
// lower case, as origin_of makes them.
struct Origin {
  std::string scheme, host;
  int port = -1;
  bool operator==(const Origin&) const = default;
};

std::optional<Origin> origin_of(GUri* u) {
  // Userinfo is refused because the text before "@" can look like a host while the real host
  // follows it. The null test must come first, since the getters need a valid address.
  if (!u || !g_uri_get_host(u) || g_uri_get_userinfo(u)) return std::nullopt;
  Origin o{lower(g_uri_get_scheme(u)), lower(g_uri_get_host(u)), effective_port(u)};
  if (o.host.empty()) return std::nullopt;
  return o;
}

}  // namespace

// Built on the first call and then shared unchanged, so references and entry pointers stay valid
// while the program runs.
const std::vector<PermissionEntry>& permission_list() {
  static const std::vector<PermissionEntry> list = [] {
    std::vector<PermissionEntry> out;
    for (const auto& s : resolved_services()) {
      for (const char* c : s.commands) {
        PermissionEntry e;
        // Service "app" with command "name" gives "plugin:app|name", the exact text a caller must
        // send.
        e.command = std::string("plugin:") + s.service + "|" + c;
        e.windows = {"main"};
        e.local_only = true;
        e.scope = (e.command == "plugin:opener|open_url") ? 1 : 0;
        out.push_back(std::move(e));
      }
    }
    // find_permission does a binary search by this same order; an unsorted list would make it miss
    // entries.
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.command < b.command; });
    return out;
  }();
  return list;
}

const PermissionEntry* find_permission(std::string_view command) {
  const auto& list = permission_list();
  auto it = std::lower_bound(list.begin(), list.end(), command,
                             [](const PermissionEntry& e, std::string_view c) { return e.command < c; });
  // lower_bound gives the first entry not below the command, which may be a different one or the
  // end, so equality is still checked.
  if (it == list.end() || it->command != command) return nullptr;
  return &*it;
}

// Besides "*", GLib's matcher takes "?" as exactly one character. A pattern without either, such
// as "main", matches only that label.
bool window_pattern_matches(std::string_view pattern, std::string_view label) {
  std::string p(pattern), l(label);
  return g_pattern_match_simple(p.c_str(), l.c_str());
}

Result<Done> check_plugin_call(std::string_view command, std::string_view window_label,
                                             bool local_page) {
  const PermissionEntry* e = find_permission(command);
  // The entry must exist, the page must be local if the entry asks for it, and one window pattern
  // must fit. A failure of any of them gives the same sentence. The entry's scope is not weighed
  // here; opener_scope_allows judges the address itself.
  bool allowed = e != nullptr && (!e->local_only || local_page) &&
                 std::any_of(e->windows.begin(), e->windows.end(),
                             [&](const std::string& p) { return window_pattern_matches(p, window_label); });
  if (allowed) return Done{};
  return Result<Done>::fail("Command " + std::string(command) + " not allowed by ACL");
}

bool is_local_page_url(std::string_view url) {
  UriPtr u = parse_uri(url);
  if (!u) return false;
  auto o = origin_of(u.get());
  if (!o) return false;
  // The page's scheme has no default port, so -1 means that none was written; an address with an
  // explicit port does not pass here.
  if (o->scheme == kPageScheme && o->host == kPageHost && o->port == -1) return true;
  // A development build serves the page from its development server instead.
  if (!dev_server_url().empty()) {
    UriPtr d = parse_uri(dev_server_url());
    auto dev = d ? origin_of(d.get()) : std::nullopt;
    // An unusable development address yields false, not a match. Ports count here, so another
    // server on the same host is not local.
    return dev && *dev == *o;
  }
  return false;
}

bool url_pattern_matches(std::string_view pattern, std::string_view url) {
  bool any_path = pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == "/*";
  std::string base(any_path ? pattern.substr(0, pattern.size() - 1) : pattern);  // keeps the "/"
  UriPtr p = parse_uri(base);
  UriPtr u = parse_uri(url);
  if (!p || !u) return false;
  auto po = origin_of(p.get());
  auto uo = origin_of(u.get());
  if (!po || !uo || !(*po == *uo)) return false;
  if (any_path) return true;
  // One exact address: same path, no query and no fragment.
  std::string pp = g_uri_get_path(p.get()), up = g_uri_get_path(u.get());
  return pp == up && !g_uri_get_query(u.get()) && !g_uri_get_fragment(u.get()) && !g_uri_get_query(p.get());
}

bool opener_scope_allows(std::string_view url) {
  const std::string patterns[] = {std::string(service_origin()) + "/*", std::string(maker_site_origin()) + "/*",
                                  std::string(node_download_page())};
  return std::any_of(std::begin(patterns), std::end(patterns),
                     [&](const std::string& p) { return url_pattern_matches(p, url); });
}

}  // namespace qm::config
