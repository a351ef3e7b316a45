#include "platform/window.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <cstdio>
#include <future>
#include <memory>

#include "config/permissions.h"
#include "platform/desktop.h"
#include "platform/file_kit.h"
#include "platform/folders.h"
#include "platform/main_thread.h"
#include "platform/page_scheme.h"
#include "platform/test_hook.h"
#include "platform/font_families.h"
#include "platform/web_drawing.h"

namespace qm::platform {
namespace {

// The window whose loop runs, for a close asked from another thread.
std::atomic<bool> g_close_requested{false};
std::atomic<GtkWindow*> g_running_window{nullptr};

// Navigation: only the page's own origin, no new windows.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    bool local = false;
    guarded([&] { local = uri && config::is_local_page_url(uri); });
    if (!local) {
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
  }
  return FALSE;
}

// WebKitGTK binds no key to undo and redo in the page's text fields, so
// Ctrl+Z (undo) and Ctrl+Y or Ctrl+Shift+Z (redo) run the web view's editing
// commands, as Edit > Undo and Redo do. With nothing to undo or redo the key
// goes on to the page unchanged.
gboolean on_web_view_key(GtkWidget* widget, GdkEventKey* event, gpointer) {
  const guint mods = event->state & gtk_accelerator_get_default_mod_mask();
  if ((mods & ~GDK_SHIFT_MASK) != GDK_CONTROL_MASK) return FALSE;
  const bool shift = (mods & GDK_SHIFT_MASK) != 0;
  const guint key = gdk_keyval_to_lower(event->keyval);
  WebKitWebView* view = WEBKIT_WEB_VIEW(widget);
  WebKitEditorState* state = webkit_web_view_get_editor_state(view);
  if (!state) return FALSE;
  const char* command = nullptr;
  if (key == GDK_KEY_z && !shift) {
    if (webkit_editor_state_is_undo_available(state)) command = WEBKIT_EDITING_COMMAND_UNDO;
  } else if ((key == GDK_KEY_z && shift) || (key == GDK_KEY_y && !shift)) {
    if (webkit_editor_state_is_redo_available(state)) command = WEBKIT_EDITING_COMMAND_REDO;
  }
  if (!command) return FALSE;
  webkit_web_view_execute_editing_command(view, command);
  return TRUE;
}

}  // namespace

Window::Window(WindowSpec spec) : spec_(std::move(spec)), assets_(*spec_.assets) {
  channels_.on_call = spec_.on_call;
  channels_.current_page = [this] {
    const char* uri = web_view_ ? webkit_web_view_get_uri(web_view_) : nullptr;
    return std::string(uri ? uri : "");
  };
  channels_.parent = [this] { return window_; };
}

Result<Done> Window::set_menu_bar(const std::vector<Submenu>& build_order, const std::vector<Submenu>& bar) {
  if (menu_bar_) return Result<Done>::fail("the menu bar is already installed");
  auto built = build_menu_bar(build_order, bar, menu_target_);
  if (!built) return Result<Done>::fail(built.error());
  gtk_window_add_accel_group(window_, built->accel.get());
  gtk_box_pack_start(GTK_BOX(box_), built->bar.get(), FALSE, FALSE, 0);
  gtk_box_reorder_child(GTK_BOX(box_), built->bar.get(), 0);
  menu_bar_ = built->bar.get();  // kept alive by the window's box
  menu_items_ = std::move(built->items);
  return Done{};
}

void Window::set_menu_handler(std::function<void(const std::string&)> handler) {
  menu_target_.on_custom = std::move(handler);
}

Result<Done> Window::emit_event(const std::string& event, const nlohmann::json& payload) {
  if (!web_view_) return Result<Done>::fail("no web view to send the event to");
  const std::string payload_json = payload.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  const std::string script = "window.__quillmoorShell && window.__quillmoorShell.dispatch(" +
                             nlohmann::json(event).dump() + ", " + nlohmann::json(payload_json).dump() + ");";
  auto name = std::make_unique<std::string>(event);
  webkit_web_view_evaluate_javascript(
      web_view_, script.c_str(), -1, nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<std::string> ev(static_cast<std::string*>(data));
        GErrorOut err;
        GObjectPtr<JSCValue> value(webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, err.out()));
        if (err && *ev == "menu-event") std::fprintf(stderr, "Failed to emit menu event: %s\n", err.message());
      },
      name.release());
  return Done{};
}

// The window's icon is the page's own install icon.
void Window::set_window_icon() {
  const host::Asset* icon = assets_.find("/icon-192x192.png");
  auto png = icon ? host::decompress(*icon) : std::nullopt;
  if (!png) return;
  GObjectPtr<GdkPixbufLoader> loader(gdk_pixbuf_loader_new_with_type("png", nullptr));
  if (!loader) return;
  if (gdk_pixbuf_loader_write(loader.get(), reinterpret_cast<const guchar*>(png->data()), png->size(), nullptr) &&
      gdk_pixbuf_loader_close(loader.get(), nullptr)) {
    // The pixbuf belongs to the loader; the window takes its own reference.
    if (GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get())) gtk_window_set_icon(window_, pixbuf);
  } else {
    gdk_pixbuf_loader_close(loader.get(), nullptr);
  }
}

RunOutcome Window::run(const std::function<Result<Done>(Window&)>& setup) {
  RunOutcome out;
  if (webkit_get_major_version() < 2 || (webkit_get_major_version() == 2 && webkit_get_minor_version() < 40)) {
    out.run_error = "WebKitGTK 2.40 or later is required";
    return out;
  }
  auto data = data_root();
  auto cache = cache_root();
  if (!data || !cache || !make_private_folder(*data, FolderLink::Refuse) ||
      !make_private_folder(*cache, FolderLink::Refuse)) {
    out.run_error = "cannot create the application data folders";
    return out;
  }
  // The web view's data (local storage among it) lives in a fixed folder
  // under the identifier: it survives renames and upgrades of the program.
  const std::string web_data = (*data / "webview").string();
  const std::string web_cache = (*cache / "webview").string();
  data_manager_.reset(webkit_website_data_manager_new("base-data-directory", web_data.c_str(), "base-cache-directory",
                                                      web_cache.c_str(), nullptr));
  GObjectPtr<WebKitWebContext> web_context(webkit_web_context_new_with_website_data_manager(data_manager_.get()));
  register_page_scheme(web_context.get(), assets_);

  content_.reset(webkit_user_content_manager_new());
  WebKitUserContentManager* content = content_.get();
  add_page_scripts(content, spec_.scripts);
  add_document_start_script(content, font_families_script(spec_.font_families));
  connect_bridge_channels(content, channels_);

#ifdef QM_DEVTOOLS
  const gboolean devtools = TRUE;
#else
  const gboolean devtools = FALSE;
#endif
  GObjectPtr<WebKitSettings> settings(webkit_settings_new_with_settings(
      "enable-javascript", TRUE, "enable-developer-extras", devtools, "javascript-can-open-windows-automatically",
      FALSE, "enable-back-forward-navigation-gestures", FALSE, nullptr));
  // The web view is a widget: the window's box takes its floating reference.
  web_view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context.get(),
                                           "user-content-manager", content, "settings", settings.get(), nullptr));
  g_signal_connect(web_view_, "decide-policy", G_CALLBACK(on_decide_policy), this);
  g_signal_connect(web_view_, "key-press-event", G_CALLBACK(on_web_view_key), nullptr);

  const auto& w = spec_.window;
  GdkRGBA background{w.background.r / 255.0, w.background.g / 255.0, w.background.b / 255.0, w.background.a / 255.0};
  webkit_web_view_set_background_color(web_view_, &background);

  window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  dialogs_.set_parent(window_);
  menu_target_.window = window_;
  menu_target_.web_view = web_view_;
  gtk_window_set_title(window_, std::string(w.title).c_str());
  gtk_window_set_resizable(window_, w.resizable);
  set_window_icon();
  box_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_container_add(GTK_CONTAINER(window_), box_);
  gtk_widget_set_size_request(GTK_WIDGET(web_view_), w.min_width, w.min_height);
  gtk_box_pack_end(GTK_BOX(box_), GTK_WIDGET(web_view_), TRUE, TRUE, 0);
  if (auto done = setup(*this); !done) {
    out.setup_error = done.error();
    gtk_widget_destroy(GTK_WIDGET(window_));
    return out;
  }
  // Closing the window ends the loop. Connected only now: a window destroyed
  // after a failed setup has no loop to end, and GTK would complain on stderr
  // beside the one line of the failure.
  g_signal_connect(window_, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer) { gtk_main_quit(); }), nullptr);

  // The web view area opens at the configured size; the menu bar comes on top.
  int bar_height = 0;
  if (menu_bar_) {
    gtk_widget_show_all(menu_bar_);
    int min_h = 0;
    gtk_widget_get_preferred_height(menu_bar_, &min_h, &bar_height);
  }
  gtk_window_set_default_size(window_, w.width, w.height + bar_height);

  if (const auto& hook = window_ready_hook()) hook(WindowParts{window_, web_view_, content_.get(), menu_items_});

  gtk_widget_show_all(GTK_WIDGET(window_));
  gtk_widget_grab_focus(GTK_WIDGET(web_view_));
  const std::string page = config::dev_server_url().empty() ? std::string(config::kPageOrigin) + "/"
                                                              : std::string(config::dev_server_url());
  webkit_web_view_load_uri(web_view_, page.c_str());
  g_running_window = window_;
  // A close asked for before the loop ran (a signal during start-up).
  if (g_close_requested) gtk_window_close(window_);
  gtk_main();
  g_running_window = nullptr;
  return out;
}

void Window::close() {
  if (window_) gtk_window_close(window_);
}

void request_window_close() {
  g_close_requested = true;
  post_to_main([] {
    if (GtkWindow* w = g_running_window.load()) gtk_window_close(w);
  });
}

namespace {
std::shared_ptr<Window>& kept_window() {
  static std::shared_ptr<Window> keep;
  return keep;
}
}  // namespace

void wait_for_page_storage(std::chrono::milliseconds limit) {
  auto& window = kept_window();
  if (!window || !window->data_manager_) return;
  // The page's changes of local storage went to the storage service (the
  // network process) when they were made. A listing of the stored local
  // storage is served on the same queue after them, so its answer means the
  // service has taken every one; the main context is turned until then.
  struct Wait {
    bool answered = false;
  };
  auto* wait = new Wait;  // leaked when the answer comes after the limit
  webkit_website_data_manager_fetch(
      window->data_manager_.get(), WEBKIT_WEBSITE_DATA_LOCAL_STORAGE, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        GList* records = webkit_website_data_manager_fetch_finish(WEBKIT_WEBSITE_DATA_MANAGER(source), result, nullptr);
        g_list_free_full(records, reinterpret_cast<GDestroyNotify>(webkit_website_data_unref));
        static_cast<Wait*>(data)->answered = true;
      },
      wait);
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!wait->answered && std::chrono::steady_clock::now() < deadline) {
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(2000);
  }
  if (wait->answered) delete wait;
}

RunOutcome run_window(WindowSpec spec, const std::function<Result<Done>(Window&)>& setup) {
  program_path();  // remembered before an update can replace the file
  // The GL probe (only where a GPU device exists to tell apart) and the font
  // listing run beside GTK's start; their answers are needed only before the
  // web context exists.
  const bool software_only = no_gpu_device();
  auto renderer = software_only ? std::future<std::string>() : std::async(std::launch::async, probe_gl_renderer);
  auto families = std::async(std::launch::async, installed_font_families);
  // No command-line argument reaches GTK: the program takes no options.
  const bool display = gtk_init_check(nullptr, nullptr);
  choose_web_drawing(software_only ? std::string(kNoGpuRenderer) : renderer.get());
  spec.font_families = families.get();
  if (!display) {
    RunOutcome out;
    out.run_error = "cannot open the display";
    return out;
  }
  auto& keep = kept_window();
  keep = std::make_shared<Window>(std::move(spec));
  return keep->run(setup);
}

}  // namespace qm::platform
