#pragma once
// The page's permission list for the shell's built-in services: which
// "plugin:<service>|<command>" calls a page may make, from which window, and
// the one scope (the addresses the opener may open).
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace qm::config {

struct PermissionEntry {
  std::string command;               // "plugin:service|name"
  std::vector<std::string> windows;  // window-label patterns ("main")
  bool local_only = true;            // only pages served from the embedded assets
  int scope = 0;                     // 0: none; 1: the opener's address scope
};

// The resolved list, sorted by command.
const std::vector<PermissionEntry>& permission_list();
const PermissionEntry* find_permission(std::string_view command);

// Matches a window label against a pattern ("*" matches any run of characters).
bool window_pattern_matches(std::string_view pattern, std::string_view label);

// Checks a "plugin:" call: allowed, or refused with the sentence
// "Command <cmd> not allowed by ACL".
Result<Done> check_plugin_call(std::string_view command, std::string_view window_label,
                                             bool local_page);

// True when `url` is the page's own origin (quillmoor://localhost), so the
// calling page is one of the embedded pages.
bool is_local_page_url(std::string_view url);

// Scope 1 of "plugin:opener|open_url": the product's web service and the
// maker's site (any path), and the Node.js download page (that one address).
// Addresses are compared parsed: scheme, host and port; userinfo is refused.
bool opener_scope_allows(std::string_view url);

// One allow pattern: an absolute address, optionally ending in "/*" (any path
// on that origin).
bool url_pattern_matches(std::string_view pattern, std::string_view url);

}  // namespace qm::config
