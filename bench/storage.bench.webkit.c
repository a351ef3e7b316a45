// Runs the storage benchmark page in a WebKitGTK web view (the engine of the
// desktop window) with local storage kept in a fixed data folder, the way the
// shell sets up its web context, and prints the page's JSON result.
// Usage: storage-bench-webkit URL DATA_DIR
#include <stdio.h>
#include <stdlib.h>
#include <webkit2/webkit2.h>

static const char *script = "JSON.stringify(window.runStorageBench())";
static int status = 1;

static void on_result(GObject *source, GAsyncResult *result, gpointer loop) {
  GError *error = NULL;
  JSCValue *value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
  if (value) {
    char *text = jsc_value_to_string(value);
    printf("%s\n", text);
    g_free(text);
    g_object_unref(value);
    status = 0;
  } else {
    fprintf(stderr, "script failed: %s\n", error ? error->message : "unknown");
    g_clear_error(&error);
  }
  g_main_loop_quit(loop);
}

static void on_load(WebKitWebView *view, WebKitLoadEvent event, gpointer loop) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  webkit_web_view_evaluate_javascript(view, script, -1, NULL, NULL, NULL, on_result, loop);
}

static gboolean on_timeout(gpointer loop) {
  fprintf(stderr, "timed out\n");
  g_main_loop_quit(loop);
  return G_SOURCE_REMOVE;
}

int main(int argc, char **argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: %s URL DATA_DIR\n", argv[0]);
    return 2;
  }
  gtk_init(&argc, &argv);
  GMainLoop *loop = g_main_loop_new(NULL, FALSE);
  char *cache = g_build_filename(argv[2], "cache", NULL);
  WebKitWebsiteDataManager *data = webkit_website_data_manager_new("base-data-directory", argv[2],
                                                                   "base-cache-directory", cache, NULL);
  WebKitWebContext *context = webkit_web_context_new_with_website_data_manager(data);
  WebKitWebView *view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(context));
  GtkWidget *window = gtk_offscreen_window_new();
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  gtk_widget_show_all(window);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load), loop);
  g_timeout_add_seconds(240, on_timeout, loop);
  webkit_web_view_load_uri(view, argv[1]);
  g_main_loop_run(loop);
  gtk_widget_destroy(window);
  g_object_unref(context);
  g_object_unref(data);
  g_free(cache);
  g_main_loop_unref(loop);
  return status;
}
