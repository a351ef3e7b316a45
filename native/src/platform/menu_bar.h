#pragma once
// The window's menu bar: what an entry may be, and the GTK menus built from
// submenus of such entries. Custom items go to a handler by id; predefined
// items act on the window and its web view here.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/glib_ptr.h"
#include "base/result.h"

typedef struct _GtkAccelGroup GtkAccelGroup;
typedef struct _GtkWidget GtkWidget;
typedef struct _GtkWindow GtkWindow;
typedef struct _WebKitWebView WebKitWebView;

namespace qm::platform {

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

// An accelerator in the shell's syntax turned into a GTK accelerator string
// ("CmdOrCtrl+," -> "<Control>comma"); nullopt when it cannot be read.
std::optional<std::string> gtk_accelerator(const std::string& accelerator);

// What the items act on. Lives as long as the menus; `on_custom` may be set
// after they are built.
struct MenuTarget {
  GtkWindow* window = nullptr;
  WebKitWebView* web_view = nullptr;
  std::function<void(const std::string& id)> on_custom;
};

// A built bar, not yet placed in the window; `items` are kept alive by their
// menus.
struct BuiltMenuBar {
  GObjectPtr<GtkWidget> bar;
  GObjectPtr<GtkAccelGroup> accel;
  std::map<std::string, GtkWidget*> items;  // "Window/Close Window" -> item
};

// Builds the submenus of `build_order` that `bar` names, in that order, and
// places them on a bar in the order of `bar`. On failure nothing is left.
Result<BuiltMenuBar> build_menu_bar(const std::vector<Submenu>& build_order, const std::vector<Submenu>& bar,
                                    MenuTarget& target);

}  // namespace qm::platform
