/*
 * Turns menu descriptions into GTK menus and routes each activated item to what it acts on.
 * build_menu_bar makes one menu per wanted submenu, reads shortcuts through gtk_accelerator, and
 * ties each selectable item to a heap-allocated MenuItemData that its signal connection owns. On
 * activation, a custom item passes its id to the target's on_custom, while a predefined one goes
 * through run_predefined to the window or web view. The items keep a pointer to the caller's
 * MenuTarget, so it must outlive the menus and stay at the same address.
 */
#include "platform/menu_bar.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace qm::platform {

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
    // The i > start test makes a "+" at the start of a part the key itself: "CmdOrCtrl++" splits
    // at index 9 into "CmdOrCtrl", start becomes 10, and the "+" there stays as the last part.
    if (accelerator[i] == '+' && i > start) {
      parts.push_back(accelerator.substr(start, i - start));
      start = i + 1;
    }
  }
  // A single trailing "+", as in "Ctrl+", leaves no key: start is 5 and so is the length.
  if (start >= accelerator.size()) return std::nullopt;
  parts.push_back(accelerator.substr(start));

  std::string out;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    std::string m = parts[i];
    std::transform(m.begin(), m.end(), m.begin(), [](unsigned char c) { return std::tolower(c); });
    auto it = modifiers.find(m);
    if (it == modifiers.end()) return std::nullopt;
    // Aliases of one modifier are added once: "Ctrl+Control+A" gives "<Control>a".
    if (out.find(it->second) == std::string::npos) out += it->second;
  }
  std::string key = parts.back();
  std::string lowered = key;
  std::transform(lowered.begin(), lowered.end(), lowered.begin(), [](unsigned char c) { return std::tolower(c); });
  if (auto it = keys.find(lowered); it != keys.end()) return out + it->second;
  // The letter is lowered, so "CmdOrCtrl+Shift+I" becomes "<Control><Shift>i"; a capital letter
  // alone does not imply Shift.
  if (key.size() == 1 && std::isalnum(static_cast<unsigned char>(key[0]))) {
    return out + static_cast<char>(std::tolower(static_cast<unsigned char>(key[0])));
  }
  // A lone "f" was taken as a letter above, so digits must follow here. The number's range is not
  // checked: build_menu_bar refuses a name that GTK parses to key 0.
  if (lowered.size() >= 2 && lowered[0] == 'f' &&
      std::all_of(lowered.begin() + 1, lowered.end(), [](unsigned char c) { return std::isdigit(c); })) {
    return out + "F" + lowered.substr(1);
  }
  return std::nullopt;
}

namespace {

struct MenuItemData {
  MenuTarget* target;
  std::string id;
  Predefined action;
};

void run_predefined(const MenuTarget& t, Predefined action) {
  const char* editing = nullptr;
  switch (action) {
    case Predefined::Undo: editing = WEBKIT_EDITING_COMMAND_UNDO; break;
    case Predefined::Redo: editing = WEBKIT_EDITING_COMMAND_REDO; break;
    case Predefined::Cut: editing = WEBKIT_EDITING_COMMAND_CUT; break;
    case Predefined::Copy: editing = WEBKIT_EDITING_COMMAND_COPY; break;
    case Predefined::Paste: editing = WEBKIT_EDITING_COMMAND_PASTE; break;
    case Predefined::SelectAll: editing = WEBKIT_EDITING_COMMAND_SELECT_ALL; break;
    case Predefined::Minimize: gtk_window_iconify(t.window); return;
    case Predefined::Maximize: gtk_window_maximize(t.window); return;  // not a toggle
    case Predefined::CloseWindow: gtk_window_close(t.window); return;  // as the close button
    case Predefined::None: return;
  }
  if (editing && t.web_view) webkit_web_view_execute_editing_command(t.web_view, editing);
}

void on_custom_item(GtkMenuItem*, gpointer data) {
  auto* item = static_cast<MenuItemData*>(data);
  guarded([item] {
    // The handler is looked up at activation, so one set after the menus were built still works;
    // until then the item does nothing.
    if (item->target->on_custom) item->target->on_custom(item->id);
  });
}

void on_predefined_item(GtkMenuItem*, gpointer data) {
  auto* item = static_cast<MenuItemData*>(data);
  run_predefined(*item->target, item->action);
}

}  // namespace

Result<BuiltMenuBar> build_menu_bar(const std::vector<Submenu>& build_order, const std::vector<Submenu>& bar,
                                    MenuTarget& target) {
  using R = Result<BuiltMenuBar>;
  // Build every submenu first; a failure drops what was built (the handles
  // release it) and installs nothing.
  std::vector<std::pair<std::string, GObjectPtr<GtkWidget>>> built;  // label -> top item
  std::map<std::string, GtkWidget*> items;
  GObjectPtr<GtkAccelGroup> accel(gtk_accel_group_new());
  for (const auto& sub : build_order) {
    bool wanted = false;
    for (const auto& s : bar) wanted = wanted || s.label == sub.label;
    if (!wanted) continue;
    GObjectPtr<GtkWidget> menu = sink(gtk_menu_new());
    gtk_menu_set_accel_group(GTK_MENU(menu.get()), accel.get());
    for (const auto& e : sub.entries) {
      if (e.kind == MenuEntry::Kind::Separator) {
        gtk_menu_shell_append(GTK_MENU_SHELL(menu.get()), gtk_separator_menu_item_new());
        continue;
      }
      GObjectPtr<GtkWidget> item = sink(gtk_menu_item_new_with_label(e.label.c_str()));
      guint key = 0;
      GdkModifierType mods{};
      if (!e.accelerator.empty()) {
        auto gtk_accel = gtk_accelerator(e.accelerator);
        if (gtk_accel) gtk_accelerator_parse(gtk_accel->c_str(), &key, &mods);
        // Key 0 is GTK's answer for a string it cannot parse. One bad shortcut fails the whole bar
        // rather than leaving an item without it.
        if (!gtk_accel || key == 0) return R::fail("cannot read the accelerator " + e.accelerator);
      }
      // The item's data lives as long as its signal handler.
      auto data = std::make_unique<MenuItemData>(MenuItemData{&target, e.id, e.action});
      // release() hands the data to the signal connection, whose destroy function deletes it when
      // the handler goes away with the item.
      g_signal_connect_data(item.get(), "activate",
                            e.kind == MenuEntry::Kind::Custom ? G_CALLBACK(on_custom_item)
                                                              : G_CALLBACK(on_predefined_item),
                            data.release(), [](gpointer d, GClosure*) { delete static_cast<MenuItemData*>(d); },
                            GConnectFlags(0));
      if (key != 0) gtk_widget_add_accelerator(item.get(), "activate", accel.get(), key, mods, GTK_ACCEL_VISIBLE);
      gtk_menu_shell_append(GTK_MENU_SHELL(menu.get()), item.get());
      items[sub.label + "/" + e.label] = item.get();  // kept alive by its menu
    }
    GObjectPtr<GtkWidget> top = sink(gtk_menu_item_new_with_label(sub.label.c_str()));
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(top.get()), menu.get());
    built.emplace_back(sub.label, std::move(top));
  }
  GObjectPtr<GtkWidget> menu_bar = sink(gtk_menu_bar_new());
  // Placement follows bar, not build order: with Edit and Window built in that order and a bar of
  // Window, Edit, the Window menu is placed first. A bar label with no built submenu is skipped.
  for (const auto& s : bar) {
    for (auto& [label, top] : built) {
      if (label == s.label) gtk_menu_shell_append(GTK_MENU_SHELL(menu_bar.get()), top.get());
    }
  }
  BuiltMenuBar out;
  out.bar = std::move(menu_bar);
  out.accel = std::move(accel);
  out.items = std::move(items);
  return out;
}

}  // namespace qm::platform
