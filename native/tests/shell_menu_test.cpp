// The menu bar's model and accelerators.
#include <gtest/gtest.h>

#include <set>

#include "shell/menu_model.h"

using namespace qm::shell;
using Kind = MenuEntry::Kind;

namespace {

// Flattens an entry to one line so a whole submenu compares as a list of strings. Custom entries
// keep both bars even without an accelerator, as in "menu-about|About Quillmoor|".
std::string describe(const MenuEntry& e) {
  switch (e.kind) {
    case Kind::Separator:
      return "---";
    case Kind::Predefined:
      return "[" + e.label + "]";
    case Kind::Custom:
      return e.id + "|" + e.label + "|" + e.accelerator;
  }
  return "";
}

TEST(MenuBar, SixSubmenusWithTheirEntriesInOrder) {
  const std::vector<std::pair<std::string, std::vector<std::string>>> expected = {
      {"File",
       {"menu-new-transaction|New Transaction|CmdOrCtrl+N", "---", "menu-export|Export Data...|CmdOrCtrl+E",
        "menu-import|Import Data...|CmdOrCtrl+I", "---", "menu-preferences|Preferences...|CmdOrCtrl+,"}},
      {"Edit", {"[Undo]", "[Redo]", "---", "[Cut]", "[Copy]", "[Paste]", "[Select All]"}},
      {"View",
       {"menu-navigate-dashboard|Overview|CmdOrCtrl+1", "menu-navigate-transactions|Transactions|CmdOrCtrl+2",
        "menu-navigate-recurring|Recurring Transactions|CmdOrCtrl+3",
        "menu-navigate-insights|Spending Graph|CmdOrCtrl+4"}},
      {"Transaction",
       {"menu-add-income|Add Income|CmdOrCtrl+Shift+I", "menu-add-expense|Add Expense|CmdOrCtrl+Shift+E", "---",
        "menu-manage-categories|Manage Categories...|"}},
      {"Window", {"[Minimize]", "[Zoom]", "---", "[Close Window]"}},
      {"Help", {"menu-about|About Quillmoor|"}},
  };
  auto bar = app_menu_model();
  // Must stop the test on a mismatch, because the loop below indexes both lists with the same
  // counter.
  ASSERT_EQ(bar.size(), expected.size());
  std::set<std::string> ids;
  for (std::size_t i = 0; i < bar.size(); ++i) {
    EXPECT_EQ(bar[i].label, expected[i].first);
    std::vector<std::string> got;
    for (const auto& e : bar[i].entries) {
      got.push_back(describe(e));
      // The set spans all submenus: insert reports false for an id seen before, and a repeated id
      // would make two menu choices indistinguishable to a handler that is given only the id.
      if (e.kind == Kind::Custom) EXPECT_TRUE(ids.insert(e.id).second) << e.id;
    }
    EXPECT_EQ(got, expected[i].second) << bar[i].label;
  }
  // Build order is separate from display order: Edit is built first although File stands first in
  // the bar.
  EXPECT_EQ(menu_build_order().front().label, "Edit");
  EXPECT_EQ(find_custom_item(bar, "menu-add-expense")->accelerator, "CmdOrCtrl+Shift+E");
  EXPECT_EQ(find_custom_item(bar, "menu-nope"), nullptr);
  // Labels use three full stops, never the ellipsis character.
  for (const auto& s : bar)
    for (const auto& e : s.entries) EXPECT_EQ(e.label.find("\xE2\x80\xA6"), std::string::npos);
}

// The command modifier becomes Control, letters turn to lower case, and punctuation is spelled
// out, so "CmdOrCtrl+," gives "<Control>comma". In "CmdOrCtrl++" the last plus is the key itself.
TEST(MenuBar, AcceleratorsInGtkForm) {
  const std::pair<const char*, const char*> ok[] = {
      {"CmdOrCtrl+N", "<Control>n"},          {"CmdOrCtrl+,", "<Control>comma"},
      {"CmdOrCtrl+4", "<Control>4"},          {"CmdOrCtrl+Shift+I", "<Control><Shift>i"},
      {"Ctrl+Alt+F5", "<Control><Alt>F5"},    {"CmdOrCtrl++", "<Control>plus"},
  };
  for (const auto& [in, out] : ok) EXPECT_EQ(gtk_accelerator(in).value_or("<none>"), out) << in;
  // In turn: empty, no key after the modifier, an unknown modifier, two letters as the key, and a
  // letter outside ASCII.
  for (const char* bad : {"", "CmdOrCtrl+", "Hyper+N", "CmdOrCtrl+NN", "CmdOrCtrl+é"}) {
    EXPECT_FALSE(gtk_accelerator(bad).has_value()) << bad;
  }
  // Ties the converter to the real menu: a new accelerator it cannot translate fails here.
  for (const auto& s : app_menu_model())
    for (const auto& e : s.entries)
      if (!e.accelerator.empty()) EXPECT_TRUE(gtk_accelerator(e.accelerator)) << e.accelerator;
}

}  // namespace
