/*
 * Describes the program's menus as plain data, in two orders: the one in which submenus are built
 * and the one in which they stand on the bar. Small helpers make the entries, one function per
 * submenu groups them, and the bar order is a rearrangement of the build order. No state is kept,
 * so each call returns fresh values.
 */
#include "shell/menu_model.h"

namespace qm::shell {
namespace {

// An empty accel leaves the entry without a shortcut, as for menu-about.
MenuEntry custom(std::string id, std::string label, std::string accel = "") {
  MenuEntry e;
  e.kind = MenuEntry::Kind::Custom;
  e.id = std::move(id);
  e.label = std::move(label);
  e.accelerator = std::move(accel);
  return e;
}

// No id is set: such an entry is told by its action, and find_custom_item passes over it.
MenuEntry predefined(Predefined action, std::string label) {
  MenuEntry e;
  e.kind = MenuEntry::Kind::Predefined;
  e.action = action;
  e.label = std::move(label);
  return e;
}

// Relies on the default member values of MenuEntry describing a separator.
MenuEntry separator() { return MenuEntry{}; }

Submenu edit_menu() {
  return {"Edit",
          {predefined(Predefined::Undo, "Undo"), predefined(Predefined::Redo, "Redo"), separator(),
           predefined(Predefined::Cut, "Cut"), predefined(Predefined::Copy, "Copy"),
           predefined(Predefined::Paste, "Paste"), predefined(Predefined::SelectAll, "Select All")}};
}

Submenu file_menu() {
  return {"File",
          {custom("menu-new-transaction", "New Transaction", "CmdOrCtrl+N"), separator(),
           custom("menu-export", "Export Data...", "CmdOrCtrl+E"),
           custom("menu-import", "Import Data...", "CmdOrCtrl+I"), separator(),
           custom("menu-preferences", "Preferences...", "CmdOrCtrl+,")}};
}

Submenu view_menu() {
  return {"View",
          {custom("menu-navigate-dashboard", "Overview", "CmdOrCtrl+1"),
           custom("menu-navigate-transactions", "Transactions", "CmdOrCtrl+2"),
           custom("menu-navigate-recurring", "Recurring Transactions", "CmdOrCtrl+3"),
           custom("menu-navigate-insights", "Spending Graph", "CmdOrCtrl+4")}};
}

Submenu transaction_menu() {
  return {"Transaction",
          {custom("menu-add-income", "Add Income", "CmdOrCtrl+Shift+I"),
           custom("menu-add-expense", "Add Expense", "CmdOrCtrl+Shift+E"), separator(),
           custom("menu-manage-categories", "Manage Categories...")}};
}

Submenu window_menu() {
  return {"Window",
          {predefined(Predefined::Minimize, "Minimize"), predefined(Predefined::Maximize, "Zoom"), separator(),
           predefined(Predefined::CloseWindow, "Close Window")}};
}

Submenu help_menu() { return {"Help", {custom("menu-about", "About Quillmoor")}}; }

}  // namespace

std::vector<Submenu> menu_build_order() {
  return {edit_menu(), file_menu(), view_menu(), transaction_menu(), window_menu(), help_menu()};
}

std::vector<Submenu> app_menu_model() {
  // The indexes below are positions in menu_build_order, where built[0] is Edit and built[1] is
  // File; a change of order there must be carried over here.
  auto built = menu_build_order();
  // Edit was built first but stands second on the bar.
  return {built[1], built[0], built[2], built[3], built[4], built[5]};
}

// The pointer refers into bar, so it is valid only while that vector lives unchanged; a result
// taken from a temporary dangles. The first match wins, and an unknown id gives null.
const MenuEntry* find_custom_item(const std::vector<Submenu>& bar, const std::string& id) {
  for (const auto& s : bar) {
    for (const auto& e : s.entries) {
      if (e.kind == MenuEntry::Kind::Custom && e.id == id) return &e;
    }
  }
  return nullptr;
}

}  // namespace qm::shell
