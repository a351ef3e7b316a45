#pragma once
// A point where the window-test build attaches its automation. The release
// program installs nothing here.
#include <functional>
#include <map>
#include <string>

typedef struct _GtkWindow GtkWindow;
typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitUserContentManager WebKitUserContentManager;

namespace qm::platform {

struct WindowParts {
  GtkWindow* window = nullptr;
  WebKitWebView* web_view = nullptr;
  WebKitUserContentManager* content = nullptr;
  std::map<std::string, GtkWidget*> menu_items;  // "Window/Close Window" -> item
};

// Called on the main thread once the window, menus and web view exist, before
// the page loads.
void set_window_ready_hook(std::function<void(const WindowParts&)> hook);
const std::function<void(const WindowParts&)>& window_ready_hook();

}  // namespace qm::platform
