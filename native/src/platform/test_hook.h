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

// The window-test build's updater: a local feed, a key made for the test and
// the one certificate file it trusts in place of the system's store. Empty
// fields keep the built-in values; the release program sets nothing here.
struct UpdaterTestSettings {
  std::string endpoint;
  std::string pubkey;
  std::string ca_file;
};
void set_updater_test_settings(UpdaterTestSettings settings);
const UpdaterTestSettings& updater_test_settings();

}  // namespace qm::platform
