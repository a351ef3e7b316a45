#pragma once
// The application menu bar as data: six submenus of custom items (sent to the
// page as "menu-event"), predefined items (acted on natively) and separators.
#include <optional>
#include <string>
#include <vector>

namespace qm::shell {

enum class Predefined { None, Undo, Redo, Cut, Copy, Paste, SelectAll, Minimize, Maximize, CloseWindow };

struct MenuEntry {
  enum class Kind { Custom, Predefined, Separator } kind = Kind::Separator;
  std::string id;           // custom items: a "menu-..." id
  std::string label;
  std::string accelerator;  // shell syntax, e.g. "CmdOrCtrl+Shift+I"; empty for none
  Predefined action = Predefined::None;
};

struct Submenu {
  std::string label;
  std::vector<MenuEntry> entries;
};

// The submenus in the order they are built: Edit, File, View, Transaction, Window, Help.
std::vector<Submenu> menu_build_order();
// The bar, left to right: File, Edit, View, Transaction, Window, Help.
std::vector<Submenu> app_menu_model();

// An accelerator in the shell's syntax turned into a GTK accelerator string
// ("CmdOrCtrl+," -> "<Control>comma"); nullopt when it cannot be read.
std::optional<std::string> gtk_accelerator(const std::string& accelerator);

// Looks a custom item up by id; nullptr when none has it.
const MenuEntry* find_custom_item(const std::vector<Submenu>& bar, const std::string& id);

}  // namespace qm::shell
