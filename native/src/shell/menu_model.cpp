#include "shell/menu_model.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace qm::shell {
namespace {

MenuEntry custom(std::string id, std::string label, std::string accel = "") {
  MenuEntry e;
  e.kind = MenuEntry::Kind::Custom;
  e.id = std::move(id);
  e.label = std::move(label);
  e.accelerator = std::move(accel);
  return e;
}

MenuEntry predefined(Predefined action, std::string label) {
  MenuEntry e;
  e.kind = MenuEntry::Kind::Predefined;
  e.action = action;
  e.label = std::move(label);
  return e;
}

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
  auto built = menu_build_order();
  // Edit was built first but stands second on the bar.
  return {built[1], built[0], built[2], built[3], built[4], built[5]};
}

std::optional<std::string> gtk_accelerator(const std::string& accelerator) {
  static const std::map<std::string, std::string> modifiers = {
      {"cmdorctrl", "<Control>"}, {"commandorcontrol", "<Control>"}, {"ctrl", "<Control>"},
      {"control", "<Control>"},   {"shift", "<Shift>"},              {"alt", "<Alt>"},
      {"option", "<Alt>"},        {"super", "<Super>"},              {"meta", "<Super>"}};
  static const std::map<std::string, std::string> keys = {
      {",", "comma"},      {".", "period"},     {"/", "slash"},       {";", "semicolon"}, {"=", "equal"},
      {"-", "minus"},      {"+", "plus"},  {"plus", "plus"},    {"space", "space"},   {"tab", "Tab"},     {"enter", "Return"},
      {"escape", "Escape"}, {"esc", "Escape"},  {"backspace", "BackSpace"}, {"delete", "Delete"}};
  if (accelerator.empty()) return std::nullopt;
  std::vector<std::string> parts;
  std::size_t start = 0;
  // Split on "+", keeping a trailing "+" key ("CmdOrCtrl++") intact.
  for (std::size_t i = 0; i < accelerator.size(); ++i) {
    if (accelerator[i] == '+' && i > start) {
      parts.push_back(accelerator.substr(start, i - start));
      start = i + 1;
    }
  }
  if (start >= accelerator.size()) return std::nullopt;
  parts.push_back(accelerator.substr(start));

  std::string out;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    std::string m = parts[i];
    std::transform(m.begin(), m.end(), m.begin(), [](unsigned char c) { return std::tolower(c); });
    auto it = modifiers.find(m);
    if (it == modifiers.end()) return std::nullopt;
    if (out.find(it->second) == std::string::npos) out += it->second;
  }
  std::string key = parts.back();
  std::string lowered = key;
  std::transform(lowered.begin(), lowered.end(), lowered.begin(), [](unsigned char c) { return std::tolower(c); });
  if (auto it = keys.find(lowered); it != keys.end()) return out + it->second;
  if (key.size() == 1 && std::isalnum(static_cast<unsigned char>(key[0]))) {
    return out + static_cast<char>(std::tolower(static_cast<unsigned char>(key[0])));
  }
  if (lowered.size() >= 2 && lowered[0] == 'f' &&
      std::all_of(lowered.begin() + 1, lowered.end(), [](unsigned char c) { return std::isdigit(c); })) {
    return out + "F" + lowered.substr(1);
  }
  return std::nullopt;
}

const MenuEntry* find_custom_item(const std::vector<Submenu>& bar, const std::string& id) {
  for (const auto& s : bar) {
    for (const auto& e : s.entries) {
      if (e.kind == MenuEntry::Kind::Custom && e.id == id) return &e;
    }
  }
  return nullptr;
}

}  // namespace qm::shell
