#pragma once
// The program's window: the menu bar above the web view that shows the
// embedded page, with the page scheme, the bridge channels and the dialogs.
// Everything GTK and WebKit lives below native/src/platform; this layer knows
// no command: every call of the page goes to the handler it is given.
#include <chrono>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "base/glib_ptr.h"
#include "base/result.h"
#include "config/app_config.h"
#include "host/assets.h"
#include "platform/bridge.h"
#include "platform/dialogs.h"
#include "platform/menu_bar.h"
#include "platform/page_scripts.h"

typedef struct _WebKitUserContentManager WebKitUserContentManager;
typedef struct _WebKitWebsiteDataManager WebKitWebsiteDataManager;

namespace qm::platform {

struct RunOutcome {
  std::optional<std::string> setup_error;  // the setup step failed
  std::optional<std::string> run_error;    // the window could not be made or run
};

// What the window is made of.
struct WindowSpec {
  config::WindowConfig window;
  const host::AssetTable* assets = nullptr;
  std::vector<PageScript> scripts;
  std::vector<std::string> font_families;  // installed here, for the page (filled by run_window)
  BridgeHandler on_call;  // every call of the page, on the main thread
};

class Window {
 public:
  explicit Window(WindowSpec spec);
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // The setup step's operations, on the main thread before the page loads.
  Result<Done> set_menu_bar(const std::vector<Submenu>& build_order, const std::vector<Submenu>& bar);
  void set_menu_handler(std::function<void(const std::string& id)> handler);

  // Sends a named event with a JSON payload to the page (main thread).
  Result<Done> emit_event(const std::string& event, const nlohmann::json& payload);

  // Any thread; each dialog is shown on the main thread.
  WindowDialogs& dialogs() { return dialogs_; }

  // Closes the window as its close button does, which ends the event loop
  // (main thread).
  void close();

  // Makes the window, runs `setup` once, loads the page and runs the event
  // loop until the window closes.
  RunOutcome run(const std::function<Result<Done>(Window&)>& setup);

 private:
  void set_window_icon();

  WindowSpec spec_;
  host::AssetIndex assets_;
  WindowDialogs dialogs_;
  MenuTarget menu_target_;
  BridgeChannels channels_;
  GtkWindow* window_ = nullptr;
  WebKitWebView* web_view_ = nullptr;
  GObjectPtr<WebKitUserContentManager> content_;
  GObjectPtr<WebKitWebsiteDataManager> data_manager_;  // kept for the storage wait at exit

  friend void wait_for_page_storage(std::chrono::milliseconds limit);
  GtkWidget* box_ = nullptr;
  GtkWidget* menu_bar_ = nullptr;
  std::map<std::string, GtkWidget*> menu_items_;
};

// Closes the program's window as its close button does, from any thread; a
// window not yet running closes as soon as its loop would start.
void request_window_close();

// After the loop: waits, at most `limit`, until the web view's storage
// service has answered a request sent after every change the page made, so
// the process does not end while a change of local storage is on its way.
void wait_for_page_storage(std::chrono::milliseconds limit);

// Opens the display, makes the window of `spec` and runs it (see
// Window::run). The window lives until the process ends: workers may still
// hold it.
RunOutcome run_window(WindowSpec spec, const std::function<Result<Done>(Window&)>& setup);

}  // namespace qm::platform
