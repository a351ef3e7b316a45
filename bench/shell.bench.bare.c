// The bare window of the shell bench: one GTK window holding one WebKitGTK
// web view, with its website data in DATA_DIR the way the program keeps its
// own, loading a one-line page. It prints "shown" when the page has drawn two
// frames, the same moment the bench waits for in the program's window, and
// keeps running until it is ended. Given a page address, it loads that page
// instead (a file of the bench's own, which may read other files beside it)
// in a window of the given size; that page posts the message itself.
// Usage: shell-bench-bare DATA_DIR [PAGE_URI WIDTH HEIGHT]
#include <stdio.h>
#include <stdlib.h>
#include <webkit2/webkit2.h>

static const char *page =
    "<!doctype html><p>Bare web view</p><script>requestAnimationFrame(() => requestAnimationFrame(() => "
    "window.webkit.messageHandlers.bench.postMessage('shown')));</script>";

// Prints "shown", or the message when it is a text (a page of the bench's
// own says what it read).
static void on_message(WebKitUserContentManager *manager, WebKitJavascriptResult *result, gpointer data) {
  (void)manager;
  (void)data;
  JSCValue *value = webkit_javascript_result_get_js_value(result);
  char *text = jsc_value_is_string(value) ? jsc_value_to_string(value) : NULL;
  printf("%s\n", text ? text : "shown");
  fflush(stdout);
  g_free(text);
}

int main(int argc, char **argv) {
  if (argc != 2 && argc != 5) {
    fprintf(stderr, "usage: %s DATA_DIR [PAGE_URI WIDTH HEIGHT]\n", argv[0]);
    return 2;
  }
  gtk_init(&argc, &argv);
  char *cache = g_build_filename(argv[1], "cache", NULL);
  WebKitWebsiteDataManager *data = webkit_website_data_manager_new("base-data-directory", argv[1],
                                                                   "base-cache-directory", cache, NULL);
  WebKitWebContext *context = webkit_web_context_new_with_website_data_manager(data);
  WebKitUserContentManager *manager = webkit_user_content_manager_new();
  g_signal_connect(manager, "script-message-received::bench", G_CALLBACK(on_message), NULL);
  webkit_user_content_manager_register_script_message_handler(manager, "bench");
  WebKitWebView *view = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", manager, NULL));
  if (argc == 5) webkit_settings_set_allow_file_access_from_file_urls(webkit_web_view_get_settings(view), TRUE);
  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  if (argc == 5)
    gtk_window_set_default_size(GTK_WINDOW(window), atoi(argv[3]), atoi(argv[4]));
  else
    gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  gtk_widget_show_all(window);
  if (argc == 5)
    webkit_web_view_load_uri(view, argv[2]);
  else
    webkit_web_view_load_html(view, page, "http://localhost/");
  gtk_main();
  g_free(cache);
  return 0;
}
