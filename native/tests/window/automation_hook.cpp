// Automation for the window tests, linked only into the quillmoor-automation
// build. It injects the test script named by QM_AUTOMATION_SCRIPT into the
// page and gives it one extra channel, "quillmoorTest": print a line to
// stdout, take a screenshot of the window, activate a menu item, press the
// window's close button, read or change the window's geometry. It may also
// point the updater at a local feed (QM_AUTOMATION_UPDATER_*).
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "base/glib_ptr.h"
#include "platform/test_hook.h"

namespace {

using qm::platform::GCharPtr;
using qm::platform::GObjectPtr;
using qm::platform::Owned;
using ReplyPtr = Owned<WebKitScriptMessageReply, webkit_script_message_reply_unref>;
using SurfacePtr = Owned<cairo_surface_t, cairo_surface_destroy>;
using CairoPtr = Owned<cairo_t, cairo_destroy>;
using ListPtr = Owned<GList, g_list_free>;

qm::platform::WindowParts g_parts;

// A pending acceptance of an open dialog: the dialog (held), the path it
// should select and the checks left.
struct PendingAccept {
  GtkWidget* dialog;
  std::string path;
  int checks_left;
};

void accept_when_selected(GtkWidget* dialog, const std::string& path) {
  auto* pending = new PendingAccept{GTK_WIDGET(g_object_ref(dialog)), path, 100};
  g_timeout_add(50, [](gpointer data) -> gboolean {
    auto* p = static_cast<PendingAccept*>(data);
    GCharPtr chosen(gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(p->dialog)));
    const bool selected = chosen && p->path == chosen.get();
    if (!selected && --p->checks_left > 0 && gtk_widget_get_visible(p->dialog)) return G_SOURCE_CONTINUE;
    if (gtk_widget_get_visible(p->dialog)) gtk_dialog_response(GTK_DIALOG(p->dialog), GTK_RESPONSE_ACCEPT);
    g_object_unref(p->dialog);
    delete p;
    return G_SOURCE_REMOVE;
  }, pending);
}

void reply_json(WebKitScriptMessageReply* reply, JSCValue* msg, const nlohmann::json& v) {
  GObjectPtr<JSCValue> out(jsc_value_new_from_json(jsc_value_get_context(msg), v.dump().c_str()));
  webkit_script_message_reply_return_value(reply, out.get());
}

void handle_test_message(JSCValue* value, WebKitScriptMessageReply* reply) {
  GCharPtr text(jsc_value_to_json(value, 0));
  nlohmann::json m = nlohmann::json::parse(text ? text.get() : "null", nullptr, false);
  const std::string op = m.is_object() ? m.value("op", "") : "";
  if (op == "log") {
    std::printf("QMTEST %s\n", m.value("text", "").c_str());
    std::fflush(stdout);
    reply_json(reply, value, nullptr);
  } else if (op == "screenshot") {
    // The window drawn into an image, with the web view's own snapshot of the
    // page painted over its area.
    struct Shot {
      ReplyPtr reply;
      GObjectPtr<JSCValue> msg;
      std::string path;
    };
    auto shot = std::make_unique<Shot>(
        Shot{ReplyPtr(webkit_script_message_reply_ref(reply)), GObjectPtr<JSCValue>(JSC_VALUE(g_object_ref(value))),
             m.value("path", "")});
    webkit_web_view_get_snapshot(
        g_parts.web_view, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          std::unique_ptr<Shot> shot(static_cast<Shot*>(data));
          SurfacePtr page(webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, nullptr));
          GtkWidget* w = GTK_WIDGET(g_parts.window);
          int width = gtk_widget_get_allocated_width(w), height = gtk_widget_get_allocated_height(w);
          SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
          {
            CairoPtr cr(cairo_create(surface.get()));
            gtk_widget_draw(w, cr.get());
            if (page) {
              int x = 0, y = 0;
              gtk_widget_translate_coordinates(GTK_WIDGET(g_parts.web_view), w, 0, 0, &x, &y);
              cairo_set_source_surface(cr.get(), page.get(), x, y);
              cairo_paint(cr.get());
            }
          }
          bool ok = cairo_surface_write_to_png(surface.get(), shot->path.c_str()) == CAIRO_STATUS_SUCCESS;
          reply_json(shot->reply.get(), shot->msg.get(), ok && page != nullptr);
        },
        shot.release());
  } else if (op == "menu") {
    auto it = g_parts.menu_items.find(m.value("path", ""));
    bool found = it != g_parts.menu_items.end();
    reply_json(reply, value, found);
    if (found) {
      GtkWidget* item = it->second;
      g_idle_add(
          [](gpointer i) -> gboolean {
            gtk_menu_item_activate(GTK_MENU_ITEM(i));
            return G_SOURCE_REMOVE;
          },
          item);
    }
  } else if (op == "close-button") {
    // What the window manager's close button sends: a delete event.
    reply_json(reply, value, nullptr);
    g_idle_add(
        [](gpointer) -> gboolean {
          GdkEvent* ev = gdk_event_new(GDK_DELETE);
          ev->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(GTK_WIDGET(g_parts.window))));
          ev->any.send_event = TRUE;
          gtk_main_do_event(ev);
          gdk_event_free(ev);
          return G_SOURCE_REMOVE;
        },
        nullptr);
  } else if (op == "geometry") {
    GtkAllocation a;
    gtk_widget_get_allocation(GTK_WIDGET(g_parts.web_view), &a);
    int ww = 0, wh = 0;
    gtk_window_get_size(g_parts.window, &ww, &wh);
    reply_json(reply, value,
               {{"webWidth", a.width},
                {"webHeight", a.height},
                {"windowWidth", ww},
                {"windowHeight", wh},
                {"maximized", static_cast<bool>(gtk_window_is_maximized(g_parts.window))},
                {"title", gtk_window_get_title(g_parts.window)}});
  } else if (op == "resize") {
    gtk_window_resize(g_parts.window, m.value("width", 100), m.value("height", 100));
    reply_json(reply, value, nullptr);
  } else if (op == "answer-dialog") {
    // Answers the open message box as the user would: OK or Cancel.
    bool answered = false;
    ListPtr tops(gtk_window_list_toplevels());
    for (GList* l = tops.get(); l; l = l->next) {
      if (GTK_IS_MESSAGE_DIALOG(l->data) && gtk_widget_get_visible(GTK_WIDGET(l->data))) {
        gtk_dialog_response(GTK_DIALOG(l->data), m.value("ok", false) ? GTK_RESPONSE_OK : GTK_RESPONSE_CANCEL);
        answered = true;
        break;
      }
    }
    reply_json(reply, value, answered);
  } else if (op == "describe-dialog") {
    // The open message box as the user sees it (null while none is open),
    // drawn into `path` when one is given.
    nlohmann::json out = nullptr;
    ListPtr tops(gtk_window_list_toplevels());
    for (GList* l = tops.get(); l; l = l->next) {
      if (!GTK_IS_MESSAGE_DIALOG(l->data) || !gtk_widget_get_visible(GTK_WIDGET(l->data))) continue;
      GtkWidget* box = GTK_WIDGET(l->data);
      GtkMessageType type = GTK_MESSAGE_OTHER;
      gchar* raw_primary = nullptr;
      gchar* raw_secondary = nullptr;
      g_object_get(box, "message-type", &type, "text", &raw_primary, "secondary-text", &raw_secondary, nullptr);
      GCharPtr primary(raw_primary);
      GCharPtr secondary(raw_secondary);
      // Whether the primary line is drawn bold: its label is the first one
      // in the box's message area.
      bool primary_bold = false;
      ListPtr lines(gtk_container_get_children(
          GTK_CONTAINER(gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(box)))));
      if (lines && GTK_IS_LABEL(lines.get()->data)) {
        PangoAttrList* attrs = gtk_label_get_attributes(GTK_LABEL(lines.get()->data));
        PangoAttrIterator* it = attrs ? pango_attr_list_get_iterator(attrs) : nullptr;
        if (it) {
          const PangoAttribute* weight = pango_attr_iterator_get(it, PANGO_ATTR_WEIGHT);
          primary_bold = weight && reinterpret_cast<const PangoAttrInt*>(weight)->value >= PANGO_WEIGHT_BOLD;
          pango_attr_iterator_destroy(it);
        }
      }
      const char* kinds[] = {"info", "warning", "question", "error", "other"};
      auto label = [box](int response) -> nlohmann::json {
        GtkWidget* b = gtk_dialog_get_widget_for_response(GTK_DIALOG(box), response);
        if (!b || !GTK_IS_BUTTON(b) || !gtk_button_get_label(GTK_BUTTON(b))) return nullptr;
        return gtk_button_get_label(GTK_BUTTON(b));
      };
      out = {{"title", gtk_window_get_title(GTK_WINDOW(box)) ? gtk_window_get_title(GTK_WINDOW(box)) : ""},
             {"kind", kinds[std::min<int>(type, 4)]},
             {"primary", primary.get() ? primary.get() : ""},
             {"primaryBold", primary_bold},
             {"secondary", secondary.get() ? secondary.get() : ""},
             {"ok", label(GTK_RESPONSE_OK)},
             {"cancel", label(GTK_RESPONSE_CANCEL)}};
      const std::string path = m.value("path", "");
      if (!path.empty()) {
        SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, gtk_widget_get_allocated_width(box),
                                                      gtk_widget_get_allocated_height(box)));
        {
          CairoPtr cr(cairo_create(surface.get()));
          gtk_widget_draw(box, cr.get());
        }
        out["saved"] = cairo_surface_write_to_png(surface.get(), path.c_str()) == CAIRO_STATUS_SUCCESS;
      }
      break;
    }
    reply_json(reply, value, out);
  } else if (op == "answer-file-dialog") {
    // Chooses `path` in the open file dialog, or cancels it.
    bool answered = false;
    ListPtr tops(gtk_window_list_toplevels());
    for (GList* l = tops.get(); l; l = l->next) {
      if (!GTK_IS_FILE_CHOOSER_DIALOG(l->data) || !gtk_widget_get_visible(GTK_WIDGET(l->data))) continue;
      GtkFileChooser* chooser = GTK_FILE_CHOOSER(l->data);
      if (m.value("cancel", false)) {
        gtk_dialog_response(GTK_DIALOG(l->data), GTK_RESPONSE_CANCEL);
      } else {
        const std::string path = m.value("path", "");
        if (gtk_file_chooser_get_action(chooser) == GTK_FILE_CHOOSER_ACTION_SAVE) {
          GCharPtr dir(g_path_get_dirname(path.c_str()));
          GCharPtr base(g_path_get_basename(path.c_str()));
          gtk_file_chooser_set_current_folder(chooser, dir.get());
          gtk_file_chooser_set_current_name(chooser, base.get());
          gtk_dialog_response(GTK_DIALOG(l->data), GTK_RESPONSE_ACCEPT);
        } else {
          // An open dialog selects the file only once its folder has loaded;
          // it is accepted then (or after about five seconds regardless).
          gtk_file_chooser_set_filename(chooser, path.c_str());
          accept_when_selected(GTK_WIDGET(l->data), path);
        }
      }
      answered = true;
      break;
    }
    reply_json(reply, value, answered);
  } else if (op == "focus") {
    gtk_window_present(g_parts.window);
    gtk_widget_grab_focus(GTK_WIDGET(g_parts.web_view));
    reply_json(reply, value, nullptr);
  } else {
    webkit_script_message_reply_return_error_message(reply, "unknown test operation");
  }
}

gboolean on_test_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer) {
  // A malformed test message fails its own call; nothing unwinds into WebKit.
  if (!qm::platform::guarded([&] { handle_test_message(value, reply); })) {
    webkit_script_message_reply_return_error_message(reply, "the test operation failed");
  }
  return TRUE;
}

}  // namespace

void install_automation_hook() {
  // A local update feed for the update test: its address, the key made for
  // the test and the test certificate, trusted by this build alone.
  auto env = [](const char* name) { const char* v = std::getenv(name); return std::string(v ? v : ""); };
  qm::platform::set_updater_test_settings(
      {env("QM_AUTOMATION_UPDATER_ENDPOINT"), env("QM_AUTOMATION_UPDATER_PUBKEY"), env("QM_AUTOMATION_UPDATER_CA")});
  // The test's own Node.js 22 for the connector, where the window test names one.
  if (!env("QM_AUTOMATION_NODE").empty()) qm::platform::set_node_test_locations({env("QM_AUTOMATION_NODE")});
  qm::platform::set_window_ready_hook([](const qm::platform::WindowParts& parts) {
    g_parts = parts;
    WebKitSettings* s = webkit_web_view_get_settings(parts.web_view);
    webkit_settings_set_enable_write_console_messages_to_stdout(s, TRUE);
    g_signal_connect(parts.content, "script-message-with-reply-received::quillmoorTest", G_CALLBACK(on_test_message),
                     nullptr);
    webkit_user_content_manager_register_script_message_handler_with_reply(parts.content, "quillmoorTest", nullptr);
    if (const char* path = std::getenv("QM_AUTOMATION_SCRIPT")) {
      std::ifstream in(path);
      std::stringstream ss;
      ss << in.rdbuf();
      Owned<WebKitUserScript, webkit_user_script_unref> script(
          webkit_user_script_new(ss.str().c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                 WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END, nullptr, nullptr));
      webkit_user_content_manager_add_script(parts.content, script.get());
    }
  });
}
