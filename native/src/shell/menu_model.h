#pragma once
// The application menu bar as data: six submenus of custom items (sent to the
// page as "menu-event"), predefined items (acted on natively) and separators.
#include <string>
#include <vector>

#include "platform/menu_bar.h"

namespace qm::shell {

// The entries' vocabulary is the window's (platform/menu_bar.h); this room
// chooses the entries.
using platform::gtk_accelerator;
using platform::MenuEntry;
using platform::Predefined;
using platform::Submenu;

// The submenus in the order they are built: Edit, File, View, Transaction, Window, Help.
std::vector<Submenu> menu_build_order();
// The bar, left to right: File, Edit, View, Transaction, Window, Help.
std::vector<Submenu> app_menu_model();

// Looks a custom item up by id; nullptr when none has it.
const MenuEntry* find_custom_item(const std::vector<Submenu>& bar, const std::string& id);

}  // namespace qm::shell
