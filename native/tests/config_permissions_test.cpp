// The page permission list, its window and local-page rules, and the opener's
// address scope.
#include <gtest/gtest.h>

#include <set>

#include "config/permissions.h"

using namespace qm::config;

namespace {

TEST(PermissionList, HoldsTheResolvedCommandsOfFourteenServices) {
  const auto& list = permission_list();
  // An exact count, so adding or dropping a single command fails here until the number is changed
  // on purpose.
  EXPECT_EQ(list.size(), 107u);
  std::set<std::string> services;
  for (const auto& e : list) {
    // This one is an ASSERT because the next line cuts off seven characters, the length of
    // "plugin:", and relies on them being there.
    ASSERT_EQ(e.command.rfind("plugin:", 0), 0u);
    // For "plugin:dialog|save" the bar is at index 13, and 13 - 7 = 6 characters from index 7 give
    // "dialog". The set drops repeats, so its size is the number of services.
    services.insert(e.command.substr(7, e.command.find('|') - 7));
    EXPECT_EQ(e.windows, std::vector<std::string>{"main"});
    EXPECT_TRUE(e.local_only);
    // One command carries a scope: opening an address, whose targets are limited by the rules
    // tested in OpenerScope.
    EXPECT_EQ(e.scope, e.command == "plugin:opener|open_url" ? 1 : 0) << e.command;
  }
  EXPECT_EQ(services.size(), 14u);
}

TEST(PermissionList, CallsAreCheckedByCommandWindowAndPage) {
  struct Case {
    const char* command;
    const char* window;
    bool local;
    bool allowed;
  };
  // A command has to be on the list in exactly this spelling, so "Dialog" is refused. The last
  // three rows use listed commands and fail only through the window or through a page that is not
  // local; all three conditions must hold together.
  const Case cases[] = {
      {"plugin:dialog|save", "main", true, true},
      {"plugin:fs|write_text_file", "main", true, true},
      {"plugin:event|listen", "main", true, true},
      {"plugin:updater|download_and_install", "main", true, true},
      {"plugin:window|internal_toggle_maximize", "main", true, true},
      {"plugin:process|exit", "main", true, false},
      {"plugin:window|close", "main", true, false},
      {"plugin:window|set_size", "main", true, false},
      {"plugin:window|hide", "main", true, false},
      {"plugin:fs|remove", "main", true, false},
      {"plugin:dialog|message", "main", true, false},
      {"plugin:Dialog|save", "main", true, false},
      {"plugin:dialog|save", "other", true, false},
      {"plugin:dialog|save", "main", false, false},
      {"plugin:opener|open_url", "main", false, false},
  };
  for (const auto& c : cases) {
    // Despite the variable's name, an ok result means the call is allowed, and an error carries
    // the refusal text.
    auto refusal = check_plugin_call(c.command, c.window, c.local);
    EXPECT_EQ(refusal.ok(), c.allowed) << c.command << " " << c.window << " " << c.local;
    // The text names the command alone, so a wrong window or a foreign page reads the same as an
    // unknown command.
    if (!refusal) EXPECT_EQ(refusal.error(), std::string("Command ") + c.command + " not allowed by ACL");
  }
}

TEST(PermissionList, WindowPatterns) {
  EXPECT_TRUE(window_pattern_matches("main", "main"));
  // Without a star the whole name has to match, so "main" does not cover names that merely begin
  // with it, and upper and lower case differ.
  EXPECT_FALSE(window_pattern_matches("main", "main2"));
  EXPECT_FALSE(window_pattern_matches("main", "Main"));
  EXPECT_TRUE(window_pattern_matches("ma*", "main"));
}

TEST(PermissionList, OnlyThePagesOwnOriginIsLocal) {
  EXPECT_TRUE(is_local_page_url("quillmoor://localhost/"));
  EXPECT_TRUE(is_local_page_url("quillmoor://localhost/index.html#/transactions?type=income"));
  // Scheme and host are compared without regard to case, as is usual for addresses. Path, query
  // and fragment play no part, but an added port or user name makes the page foreign.
  EXPECT_TRUE(is_local_page_url("QUILLMOOR://LOCALHOST/"));
  EXPECT_FALSE(is_local_page_url("quillmoor://elsewhere/"));
  EXPECT_FALSE(is_local_page_url("quillmoor://localhost:8080/"));
  EXPECT_FALSE(is_local_page_url("quillmoor://user@localhost/"));
  EXPECT_FALSE(is_local_page_url("http://localhost/"));
  EXPECT_FALSE(is_local_page_url("https://example.com/"));
  EXPECT_FALSE(is_local_page_url("about:blank"));
  EXPECT_FALSE(is_local_page_url(""));
}

TEST(OpenerScope, AllowsTheThreeTargetsOnly) {
  struct Case {
    const char* url;
    bool allowed;
  };
  // The host is compared as a whole, so an allowed name at the start of a longer host, in the
  // query or before an @ does not count. Port 443 is the default for https and therefore equals no
  // port, while 8443 is refused. On app.quillmoor.com any of the tried paths is allowed, but
  // nodejs.org is open for one exact path: a further segment or a query already fails.
  const Case cases[] = {
      {"https://app.quillmoor.com/privacy", true},
      {"https://app.quillmoor.com/", true},
      {"https://app.quillmoor.com", true},
      {"https://APP.quillmoor.com/a/b?c=d#e", true},
      {"https://app.quillmoor.com:443/privacy", true},
      {"https://www.vantreel.com/support", true},
      {"https://nodejs.org/en/download", true},
      {"http://app.quillmoor.com/privacy", false},
      {"https://app.quillmoor.com:8443/privacy", false},
      {"https://app.quillmoor.com.evil.example/", false},
      {"https://evil.example/?https://app.quillmoor.com/", false},
      {"https://user:pw@app.quillmoor.com/", false},
      {"https://app.quillmoor.com@evil.example/", false},
      {"https://nodejs.org/en/download/current", false},
      {"https://nodejs.org/en/download?x=1", false},
      {"https://nodejs.org/", false},
      {"http://nodejs.org/en/download", false},
      {"mailto:help@vantreel.com", false},
      {"javascript:alert(1)", false},
      {"not a url", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(opener_scope_allows(c.url), c.allowed) << c.url;
}

}  // namespace
