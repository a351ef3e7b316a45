// The bare window of the shell bench: one GTK window holding one WebKitGTK
// web view, with its website data in DATA_DIR the way the program keeps its
// own, loading a one-line page. It prints "shown" when the page has drawn two
// frames, the same moment the bench waits for in the program's window, and
// keeps running until it is ended.
// Usage: shell-bench-bare DATA_DIR
#include <stdio.h>
#include <webkit2/webkit2.h>

static const char *page =
    "<!doctype html><p>Bare web view</p><script>requestAnimationFrame(() => requestAnimationFrame(() => "
    "window.webkit.messageHandlers.bench.postMessage('shown')));</script>";

static void on_message(WebKitUserContentManager *manager, WebKitJavascriptResult *result, gpointer data) {
  (void)manager;
  (void)result;
  (void)data;
  printf("shown\n");
  fflush(stdout);
}

int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s DATA_DIR\n", argv[0]);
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
  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  gtk_widget_show_all(window);
  webkit_web_view_load_html(view, page, "http://localhost/");
  gtk_main();
  g_free(cache);
  return 0;
}
