/*
 * Runs the program's one GTK window with a WebKitGTK view in it and joins the page to the native
 * code. The embedded page is served through a custom address scheme; its calls arrive as script
 * messages, go to the command handler or a plugin task, and are answered through a Replier. Window
 * and web view belong to the main thread, so other threads go through run_on_main, which waits, or
 * post_to_main, which queues. run_window starts GTK; GtkShell::run then builds view and window,
 * calls the setup hook, loads the page and stays in the main loop until the window is destroyed.
 */
#include "platform/gtk_app.h"

#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>

#include "config/permissions.h"
#include "host/page_host.h"
#include "ledger/write_drain.h"
#include "platform/folders.h"
#include "platform/glib_ptr.h"
#include "platform/test_hook.h"
#include "shell/plugin_services.h"
#include "shell/task_runtime.h"

namespace qm::platform {
namespace {

// ---------------------------------------------------------------- main thread

// Runs `fn` on the main thread and waits for it; runs it at once when called
// there already.
void run_on_main(const std::function<void()>& fn) {
  // The running main loop owns the default context, so this is true for code called from it. Here
  // `fn` runs without guarded, so its exceptions reach the caller; from a worker they stay on the
  // main thread.
  if (g_main_context_is_owner(g_main_context_default())) {
    fn();
    return;
  }
  // `call` and `fn` stay on the waiting thread's stack while the main thread uses them. The wait
  // at the end is what keeps them alive, so it must not be given a timeout.
  struct Call {
    const std::function<void()>* fn;
    std::promise<void> done;
  } call{&fn, {}};
  auto finished = call.done.get_future();
  g_main_context_invoke(
      nullptr,
      [](gpointer p) -> gboolean {
        auto* c = static_cast<Call*>(p);
        guarded([c] { (*c->fn)(); });
        // Set outside guarded, whatever `fn` did: the waiting thread has no other way to wake.
        c->done.set_value();
        return G_SOURCE_REMOVE;
      },
      &call);
  finished.wait();
}

// Queues `fn` (which may own move-only handles) for the main thread without
// waiting; it is destroyed there once it has run.
template <class F>
void post_to_main(F fn) {
  // Default priority puts the work ahead of GTK's layout and redraws, which run at idle
  // priorities. The heap copy of `fn` belongs to the source, whose destroy function deletes it.
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer p) -> gboolean {
        guarded([p] { (*static_cast<F*>(p))(); });
        return G_SOURCE_REMOVE;
      },
      new F(std::move(fn)), [](gpointer p) { delete static_cast<F*>(p); });
}

using ReplyPtr = Owned<WebKitScriptMessageReply, webkit_script_message_reply_unref>;
using UserScriptPtr = Owned<WebKitUserScript, webkit_user_script_unref>;
using SoupHeadersPtr = Owned<SoupMessageHeaders, soup_message_headers_unref>;
// A top-level window or dialog that this code shows and then destroys.
using TopLevelPtr = Owned<GtkWidget, gtk_widget_destroy>;

// Read once and kept for env.restart. Linux adds " (deleted)" to this link's text once the running
// file has been unlinked, so a first call after that would give a path that does not exist. Empty
// when the link cannot be read.
std::string exe_path() {
  static const std::string path = [] {
    std::error_code ec;
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : p.string();
  }();
  return path;
}

// ------------------------------------------------------------------- replies

// One page call's answer. The reply and its script context are WebKit objects
// of the main thread: the answer is always sent from there, exactly once, and
// the references are dropped there too.
class Replier {
 public:
  // Takes its own references on both objects, because a worker may answer long after the signal
  // handler that lent them has returned. Called on the main thread, from on_script_message.
  Replier(WebKitScriptMessageReply* reply, JSCContext* context)
      : target_(std::make_unique<Target>(Target{ReplyPtr(webkit_script_message_reply_ref(reply)),
                                                GObjectPtr<JSCContext>(JSC_CONTEXT(g_object_ref(context)))})) {}
  // Does nothing after answer(), which has emptied the target. The last holder may be a worker, so
  // even this failure is posted to the main thread.
  ~Replier() {
    // Never left unanswered: a call that nothing answered gets a failure.
    if (auto target = take()) {
      post_to_main([t = std::move(target)] {
        webkit_script_message_reply_return_error_message(t->reply.get(), "The call was not answered.");
      });
    }
  }
  Replier(const Replier&) = delete;
  Replier& operator=(const Replier&) = delete;

  void answer(const CommandResult& result) {
    // take() hands the target to one caller alone. Of two answers, or an answer sent by hand and
    // the one from the catch block in handle_bridge_message, the second finds null and is dropped.
    auto target = take();
    if (!target) return;
    // The text is made on the calling thread, so a large result does not hold up the main thread
    // while it is written out. Bytes that are no UTF-8 are replaced, where a plain dump() would
    // throw.
    std::string text = result.ok ? result.value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)
                                 : result.error;
    post_to_main([t = std::move(target), ok = result.ok, text = std::move(text)] {
      WebKitScriptMessageReply* reply = t->reply.get();
      if (!ok) {
        webkit_script_message_reply_return_error_message(reply, text.c_str());
        return;
      }
      // The value has to be made in the script context that sent the message, which is why the
      // target keeps the context beside the reply.
      GObjectPtr<JSCValue> value(jsc_value_new_from_json(t->context.get(), text.c_str()));
      if (value) {
        webkit_script_message_reply_return_value(reply, value.get());
      } else {
        webkit_script_message_reply_return_error_message(reply, "The result could not be sent to the page.");
      }
    });
  }

 private:
  struct Target {
    ReplyPtr reply;
    GObjectPtr<JSCContext> context;
  };

  // Moving the pointer out leaves `target_` null, and null is the mark of an answered call. The
  // return value is built before the lock is released, so two threads cannot both receive the
  // target.
  std::unique_ptr<Target> take() {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::move(target_);
  }

  std::mutex mutex_;
  std::unique_ptr<Target> target_;
};

// -------------------------------------------------------------- user scripts

// Replaces the page's alert and confirm with native boxes: alert returns at
// once, confirm returns a promise of the user's answer.
const char* const kDialogScript = R"JS((() => {
  const channel = () => window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.quillmoorDialog;
  window.alert = function (message) {
    const c = channel();
    if (c) c.postMessage({ kind: "message", message: String(message === undefined ? "" : message) }).catch(() => {});
  };
  window.confirm = function (message) {
    const c = channel();
    if (!c) return Promise.resolve(false);
    return c.postMessage({ kind: "confirm", message: String(message === undefined ? "" : message) })
      .then((v) => v === true, () => false);
  };
})();)JS";

// Link clicks that would open a new window (target "_blank", or Ctrl/Shift)
// go to the opener, which applies its address scope. Other clicks stay with
// the page.
const char* const kOpenerScript = R"JS((() => {
  document.addEventListener("click", (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.altKey || event.metaKey) return;
    const path = event.composedPath ? event.composedPath() : [];
    const link = path.find((el) => el && el.tagName && el.tagName.toLowerCase() === "a");
    if (!link) return;
    const href = link.href && typeof link.href === "object" ? link.href.baseVal : link.href;
    if (!href) return;
    const base = document.querySelector("base");
    const target = link.getAttribute("target") || (base && base.target) || "";
    if (!(target === "_blank" || event.ctrlKey || event.shiftKey)) return;
    let url;
    try { url = new URL(href, document.baseURI); } catch { return; }
    if (!["http:", "https:", "mailto:", "tel:"].includes(url.protocol)) return;
    event.preventDefault();
    const h = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.quillmoor;
    if (h) h.postMessage({ cmd: "plugin:opener|open_url", args: { url: url.href } }).catch(() => {});
  });
})();)JS";

// --------------------------------------------------------------------- shell

class GtkShell final : public shell::AppHandle,
                       public DialogService,
                       public shell::PageDialogs,
                       public CommandContext,
                       public std::enable_shared_from_this<GtkShell> {
 public:
  // `builder` and `context` are kept by reference and must outlive the shell's use of them;
  // `context.assets` is dereferenced here and must not be null.
  GtkShell(const shell::AppBuilder& builder, const config::AppContext& context)
      : builder_(builder), context_(context), assets_(*context.assets) {}

  // ---- AppHandle
  std::optional<std::string> register_updater(const update::UpdaterRegistration& r) override {
    updater_ = r;
    return std::nullopt;
  }

  std::optional<std::string> set_app_menu(const std::vector<shell::Submenu>& bar) override;

  void register_menu_handler(std::function<void(const std::string&)> handler) override {
    menu_handler_ = std::move(handler);
  }

  // Touches the web view, so it belongs on the main thread; env.emit brings plugin calls there. An
  // empty result means the script was handed to WebKit, not that the page has handled the event.
  std::optional<std::string> emit_event(const std::string& event, const nlohmann::json& payload) override {
    if (!web_view_) return std::string("no web view to send the event to");
    const std::string payload_json = payload.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // The payload is encoded twice: the first dump gives JSON text, the second makes a quoted
    // JavaScript string of it. {"a":1} arrives at dispatch as the string "{\"a\":1}", not as an
    // object. The leading test makes the script do nothing on a page that has no dispatcher yet.
    const std::string script = "window.__quillmoorShell && window.__quillmoorShell.dispatch(" +
                               nlohmann::json(event).dump() + ", " + nlohmann::json(payload_json).dump() + ");";
    // The name must outlive this call, since the script finishes later. The callback takes it over
    // and deletes it.
    auto name = std::make_unique<std::string>(event);
    webkit_web_view_evaluate_javascript(
        web_view_, script.c_str(), -1, nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          std::unique_ptr<std::string> ev(static_cast<std::string*>(data));
          GErrorOut err;
          // Finishing the call is what brings out an exception thrown by the script. emit_event
          // has long returned by then, so the error can only be logged, and that is done for the
          // menu event alone.
          GObjectPtr<JSCValue> value(webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, err.out()));
          if (err && *ev == "menu-event") std::fprintf(stderr, "Failed to emit menu event: %s\n", err.message());
        },
        name.release());
    return std::nullopt;
  }

  std::shared_ptr<shell::AppHandle> clone_app_handle() override { return shared_from_this(); }

  // ---- CommandContext
  std::optional<std::filesystem::path> app_data_dir() override {
    auto dir = data_root();
    if (!dir || !ensure_private_dir(*dir)) return std::nullopt;
    return dir;
  }
  DialogService& dialogs() override { return *this; }

  // ---- DialogService (called from workers; shown on the main thread)
  std::optional<std::string> pick_open_file(const std::string& title, const FileFilter& filter) override {
    // No hop to the main thread here: open_file makes it.
    return open_file(title, {filter});
  }
  std::optional<std::string> pick_save_file(const std::string& title, const FileFilter& filter,
                                            const std::string& proposed_name) override {
    // The ledger refuses an existing file itself ("Choose a new name..."), so
    // its save dialog does not offer to replace one.
    std::optional<std::string> out;
    // The lambda may take the locals by reference because run_on_main waits for it; with
    // post_to_main they would be gone before it ran.
    run_on_main([&] { out = run_file_chooser(true, title, {filter}, proposed_name, false); });
    return out;
  }
  bool confirm(const std::string& title, const std::string& message, const std::string& ok_label,
               const std::string& cancel_label) override {
    // Starts as false, so anything short of the OK response counts as a refusal.
    bool answer = false;
    run_on_main([&] { answer = run_message_box(title, message, ok_label, cancel_label, GTK_MESSAGE_QUESTION); });
    return answer;
  }
  void message(const std::string& title, const std::string& message) override {
    // The empty cancel label leaves the box with a single button, and its answer is not used.
    run_on_main([&] { run_message_box(title, message, "OK", "", GTK_MESSAGE_INFO); });
  }

  // ---- PageDialogs
  std::optional<std::string> open_file(const std::string& title, const std::vector<FileFilter>& filters) override {
    std::optional<std::string> out;
    run_on_main([&] { out = run_file_chooser(false, title, filters, "", false); });
    return out;
  }
  std::optional<std::string> save_file(const std::string& title, const std::vector<FileFilter>& filters,
                                       const std::string& default_path) override {
    std::optional<std::string> out;
    run_on_main([&] { out = run_file_chooser(true, title, filters, default_path, true); });
    return out;
  }

  RunOutcome run();

 private:
  // Blocks in a nested main loop until the user answers, so queued work and page messages are
  // still handled meanwhile. Escape or closing the box gives a response other than OK and so
  // returns false.
  bool run_message_box(const std::string& title, const std::string& text, const std::string& ok,
                       const std::string& cancel, GtkMessageType type) {
    // The text is passed through "%s" because the function takes a printf format: a message such
    // as "50% done" would otherwise be read as one.
    TopLevelPtr d(gtk_message_dialog_new(window_, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                         type, GTK_BUTTONS_NONE, "%s", text.c_str()));
    GtkDialog* dialog = GTK_DIALOG(d.get());
    gtk_window_set_title(GTK_WINDOW(dialog), title.empty() ? "Quillmoor" : title.c_str());
    if (!cancel.empty()) gtk_dialog_add_button(dialog, cancel.c_str(), GTK_RESPONSE_CANCEL);
    gtk_dialog_add_button(dialog, ok.empty() ? "OK" : ok.c_str(), GTK_RESPONSE_OK);
    gtk_dialog_set_default_response(dialog, GTK_RESPONSE_OK);
    return gtk_dialog_run(dialog) == GTK_RESPONSE_OK;
  }

  std::optional<std::string> run_file_chooser(bool save, const std::string& title,
                                              const std::vector<FileFilter>& filters, const std::string& default_path,
                                              bool confirm_overwrite) {
    // The native chooser is a plain GObject and not a widget, so it is held by a reference and not
    // by TopLevelPtr, which would call gtk_widget_destroy on it.
    GObjectPtr<GtkFileChooserNative> d(gtk_file_chooser_native_new(
        title.empty() ? (save ? "Save" : "Open") : title.c_str(), window_,
        save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN, nullptr, nullptr));
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(d.get());
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(d.get()), TRUE);
    for (const auto& f : filters) {
      // A new filter starts with a floating reference. sink makes it this handle's own, so the
      // handle can drop it at the end of the loop while the chooser keeps the filter.
      GObjectPtr<GtkFileFilter> ff = sink(gtk_file_filter_new());
      gtk_file_filter_set_name(ff.get(), f.name.c_str());
      for (const auto& ext : f.extensions) {
        // "*.[cC][sS][vV]": extensions match in any letter case.
        std::string pattern = "*.";
        // Letters become a pair in brackets and other characters stay: "7z" gives "*.7[zZ]".
        for (char c : ext) {
          if (g_ascii_isalpha(c)) {
            pattern += '[';
            pattern += g_ascii_tolower(c);
            pattern += g_ascii_toupper(c);
            pattern += ']';
          } else if (c == '*' || c == '?' || c == '[' || c == ']') {
            // A wildcard character cannot stand for itself in the pattern. The question mark
            // matches any one character, that one included, so the filter may show a few files too
            // many but does not hide a right one.
            pattern += '?';
          } else {
            pattern += c;
          }
        }
        gtk_file_filter_add_pattern(ff.get(), pattern.c_str());
      }
      gtk_file_chooser_add_filter(chooser, ff.get());  // the chooser takes its own reference
    }
    if (save) {
      gtk_file_chooser_set_do_overwrite_confirmation(chooser, confirm_overwrite);
      if (!default_path.empty()) {
        // "/home/a/x.csv" opens the folder /home/a and proposes x.csv. A bare "x.csv", or a
        // relative "b/x.csv", sets the name x.csv alone and leaves the folder to the chooser.
        std::filesystem::path p(default_path);
        if (p.is_absolute() && p.has_parent_path()) gtk_file_chooser_set_current_folder(chooser, p.parent_path().c_str());
        gtk_file_chooser_set_current_name(chooser, p.filename().c_str());
      }
    }
    std::optional<std::string> out;
    if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(d.get())) == GTK_RESPONSE_ACCEPT) {
      // Null when the choice has no local path, such as a remote location; the caller then sees
      // the same empty result as for a cancelled dialog.
      GCharPtr name(gtk_file_chooser_get_filename(chooser));
      if (name) out = std::string(name.get());
    }
    return out;
  }

  // ---- bridge
  // Both channels take the reply over first; whatever fails after that, the
  // replier answers the page once. Without a replier the message is left to
  // WebKit, which settles the page's promise itself.
  template <void (GtkShell::*Handle)(JSCValue*, std::shared_ptr<Replier>)>
  static gboolean on_script_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                    gpointer self) {
    // `Handle` is a template argument so that each channel gets its own plain function with the
    // signal's signature; `self` is the shell given when the signal was connected.
    std::shared_ptr<Replier> replier;
    if (!guarded([&] { replier = std::make_shared<Replier>(reply, jsc_value_get_context(value)); })) return FALSE;
    guarded([&] { (static_cast<GtkShell*>(self)->*Handle)(value, std::move(replier)); });
    return TRUE;
  }

  // Judges the address the view has at this moment, so each message is checked afresh and not once
  // at load. Without a view or an address the page counts as not local. Main thread only, as it
  // asks the web view.
  bool page_is_local() const {
    const char* uri = web_view_ ? webkit_web_view_get_uri(web_view_) : nullptr;
    return uri && config::is_local_page_url(uri);
  }

  static nlohmann::json message_json(JSCValue* value) {
    GCharPtr text(jsc_value_to_json(value, 0));
    if (!text) return nlohmann::json();
    // With exceptions switched off, bad text gives a discarded value, for which is_object() is
    // false. The handlers test that before they look at any field, so such a message reads like
    // one without fields.
    return nlohmann::json::parse(text.get(), nullptr, false);
  }

  // Runs on the main thread and should return quickly. Permission is settled here, before any work
  // starts, and the result comes later through the replier, from whichever thread has it.
  void handle_bridge_message(JSCValue* value, std::shared_ptr<Replier> replier) {
    try {
      nlohmann::json msg = message_json(value);
      // A missing or mistyped `cmd` becomes an empty name, and missing `args` an empty object, so
      // the code below needs no further checks of the message's shape.
      std::string cmd = msg.is_object() && msg.contains("cmd") && msg["cmd"].is_string() ? msg["cmd"].get<std::string>() : "";
      nlohmann::json args = msg.is_object() && msg.contains("args") ? msg["args"] : nlohmann::json::object();
      const bool local = page_is_local();
      // rfind from position 0 can match only at the start, which makes this a prefix test:
      // "plugin:opener|open_url" takes this branch, "my-plugin:x" does not.
      if (cmd.rfind("plugin:", 0) == 0) {
        if (auto refusal = config::check_plugin_call(cmd, context_.window.label, local)) {
          replier->answer(CommandResult::failure(*refusal));
          return;
        }
        auto self = shared_from_this();
        // The task holds `self` because the environment it builds contains plain pointers into the
        // shell. Running apart from the main thread also lets a plugin command wait for a dialog
        // that the main thread shows.
        shell::spawn_task([self, cmd, args, replier] {
          shell::PluginEnv env = self->plugin_env();
          replier->answer(shell::run_plugin_command(cmd, args, env));
        });
        return;
      }
      // The program's own commands answer only the embedded page.
      if (!local) {
        replier->answer(CommandResult::failure("Command " + cmd + " not allowed by ACL"));
        return;
      }
      shell::CommandCall call;
      call.name = cmd;
      call.payload = std::move(args);
      // This pointer shares ownership of the whole shell, so the context stays valid for as long
      // as the command keeps the call.
      call.context = std::static_pointer_cast<CommandContext>(shared_from_this());
      // The command may respond later and from any thread. If it drops the call without
      // responding, the last reference to the replier goes with it and the page gets a failure.
      call.respond = [replier](CommandResult r) { replier->answer(r); };
      // False means that no command has this name. `call` has been moved away by then, but it
      // holds a copy of `cmd`, so the name is still there for the message.
      if (!builder_.command_handler(std::move(call))) replier->answer(CommandResult::failure(shell::command_not_found(cmd)));
    } catch (...) {
      // An exception must not pass into WebKit's C code. If an answer has already gone out, this
      // one is dropped.
      replier->answer(CommandResult::failure("The call could not be read."));
    }
  }

  void handle_dialog_message(JSCValue* value, std::shared_ptr<Replier> replier) {
    if (!page_is_local()) {
      replier->answer(CommandResult::failure("Command plugin:dialog|message not allowed by ACL"));
      return;
    }
    nlohmann::json msg = message_json(value);
    // Every field is optional: a missing one, or one that is not a string, gives the fallback.
    // kDialogScript sends just `kind` and `message`, so its boxes get the default title, level and
    // button labels.
    auto str = [&](const char* k, const char* fallback) {
      return msg.is_object() && msg.contains(k) && msg[k].is_string() ? msg[k].get<std::string>() : std::string(fallback);
    };
    const bool is_confirm = str("kind", "message") == "confirm";
    const std::string level = str("level", "info");
    GtkMessageType type = is_confirm            ? GTK_MESSAGE_QUESTION
                          : level == "warning" ? GTK_MESSAGE_WARNING
                          : level == "error"   ? GTK_MESSAGE_ERROR
                                               : GTK_MESSAGE_INFO;
    // Until release() below, the handle destroys the box if a later step throws.
    TopLevelPtr d(gtk_message_dialog_new(window_, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                         type, GTK_BUTTONS_NONE, "%s", str("message", "").c_str()));
    gtk_window_set_title(GTK_WINDOW(d.get()), str("title", "Quillmoor").c_str());
    if (is_confirm) gtk_dialog_add_button(GTK_DIALOG(d.get()), str("cancelLabel", "Cancel").c_str(), GTK_RESPONSE_CANCEL);
    gtk_dialog_add_button(GTK_DIALOG(d.get()), str("okLabel", "OK").c_str(), GTK_RESPONSE_OK);
    // The box does not block: alert returns at once and confirm's promise
    // settles when the user answers. The box destroys itself on its answer.
    struct Pending {
      std::shared_ptr<Replier> replier;
      bool confirm;
    };
    auto pending = std::make_unique<Pending>(Pending{std::move(replier), is_confirm});
    // The signal's closure owns `pending` and deletes it when the box goes. If the box is
    // destroyed without a response, for instance together with its parent window, the replier
    // inside is dropped and the page still gets a failure instead of a promise that never settles.
    g_signal_connect_data(
        d.get(), "response",
        G_CALLBACK(+[](GtkDialog* dialog, gint response, gpointer data) {
          auto* p = static_cast<Pending*>(data);
          guarded([&] {
            if (p->replier) {
              // Moved out first, so a further response finds no replier. Closing the box by its
              // frame also arrives here, with a response that is not OK: confirm then gives false,
              // while a message gives null in either case.
              std::shared_ptr<Replier> r = std::move(p->replier);
              r->answer(p->confirm ? CommandResult::success(response == GTK_RESPONSE_OK)
                                   : CommandResult::success(nullptr));
            }
          });
          gtk_widget_destroy(GTK_WIDGET(dialog));
        }),
        pending.release(), [](gpointer data, GClosure*) { delete static_cast<Pending*>(data); }, GConnectFlags(0));
    // From here GTK keeps the top-level box alive, until the response handler destroys it.
    gtk_widget_show(d.release());
  }

  // The functions set here are called from plugin tasks, so those that touch the window or the web
  // view go through run_on_main. `dialogs` and `chosen` are plain pointers into this shell:
  // whoever uses the environment must hold the shell meanwhile, as the task in
  // handle_bridge_message does.
  shell::PluginEnv plugin_env() {
    shell::PluginEnv env;
    env.dialogs = this;
    env.chosen = &chosen_;
    env.open_url = [](const std::string& url) -> std::optional<std::string> {
      std::optional<std::string> error;
      run_on_main([&] {
        // GIO's default handler for the address's scheme; no shell is involved.
        GErrorOut err;
        if (!g_app_info_launch_default_for_uri(url.c_str(), nullptr, err.out())) {
          error = "No program is set up to open this address.";
        }
      });
      return error;
    };
    auto self = shared_from_this();
    // Waits until the script has been handed over, which is why `event` and `payload` can be
    // captured by reference.
    env.emit = [self](const std::string& event, const nlohmann::json& payload) {
      run_on_main([&] { self->emit_event(event, payload); });
    };
    env.restart = []() -> std::optional<std::string> {
      const std::string exe = exe_path();
      if (exe.empty()) return std::string("Could not restart Quillmoor.");
      // execv replaces the whole process: its other threads end and unflushed stdio buffers are
      // lost. So the ledger's writes get up to two seconds first, and both streams are flushed.
      ledger::drain_ledger_writes(std::chrono::seconds(2));
      std::fflush(stdout);
      std::fflush(stderr);
      char* const argv[] = {const_cast<char*>(exe.c_str()), nullptr};
      ::execv(exe.c_str(), argv);
      // Reached only when execv failed, since on success it does not return. The program then goes
      // on running and the caller can show the sentence.
      return std::string("Could not restart Quillmoor.");
    };
    return env;
  }

  // The window's icon is the page's own install icon.
  void set_window_icon() {
    // The icon is an extra: when the asset is missing or cannot be unpacked or decoded, the window
    // opens without it and nothing is reported.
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
      // gdk-pixbuf complains when a loader is released without having been closed, so it is closed
      // after a failed write too. If it was the close that failed, this second one has no effect.
      gdk_pixbuf_loader_close(loader.get(), nullptr);
    }
  }

  // ---- page scheme
  static void on_scheme_request(WebKitURISchemeRequest* request, gpointer self) {
    // A request is finished exactly once: with the response, or else with an error.
    bool finished = false;
    // serve sends nothing before its last step, so an exception on the way leaves `finished` false
    // and the request ends with the error below. Without either answer the page would wait for it
    // forever.
    guarded([&] { finished = static_cast<GtkShell*>(self)->serve(request); });
    if (!finished) {
      GErrorPtr err(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "Unknown page address."));
      webkit_uri_scheme_request_finish_error(request, err.get());
    }
  }

  // Answers a request of the page scheme; false (nothing sent) when the
  // address is not the page's own origin.
  bool serve(WebKitURISchemeRequest* request) {
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    if (!uri || !g_str_has_prefix(uri, "quillmoor://") || !config::is_local_page_url(uri)) return false;
    // The address path with its query: everything after the origin.
    std::string address(uri);
    // Cut by length alone, so this counts on every accepted address beginning with kPageOrigin.
    std::string rest = address.substr(std::string(config::kPageOrigin).size());
    host::PageResponse r = host::serve_page_request(assets_, rest);
    // The decompressed content moves into the stream without another copy.
    auto body = std::make_unique<std::string>(std::move(r.body));
    // Pointer and size are read before body.release() is called, since the order in which
    // arguments are evaluated is not fixed. The string itself does not move on the heap, so `data`
    // stays valid until the free function deletes it with the last reference to the bytes.
    const char* data = body->data();
    const gsize size = body->size();
    GBytesPtr bytes(g_bytes_new_with_free_func(
        data, size, [](gpointer p) { delete static_cast<std::string*>(p); }, body.release()));
    GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes.get()));
    GObjectPtr<WebKitURISchemeResponse> response(
        webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(size)));
    webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(r.status), nullptr);
    webkit_uri_scheme_response_set_content_type(response.get(), r.content_type.c_str());
    SoupHeadersPtr headers(soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE));
    for (const auto& [k, v] : r.headers) soup_message_headers_append(headers.get(), k.c_str(), v.c_str());
    webkit_uri_scheme_response_set_http_headers(response.get(), headers.release());  // takes ownership
    webkit_uri_scheme_request_finish_with_response(request, response.get());
    return true;
  }

  // ---- navigation: only the page's own origin, no new windows
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer) {
    // The page has no second window to open into: addresses meant for outside reach the system
    // through the opener command instead.
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
      WebKitNavigationAction* action =
          webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
      // Stays false when the check throws, so a failure blocks the navigation instead of letting
      // it through.
      bool local = false;
      guarded([&] { local = uri && config::is_local_page_url(uri); });
      if (!local) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
      }
    }
    // FALSE leaves the decision to WebKit's default handling. This covers accepted navigations,
    // the program's own first load among them, and the decisions about responses.
    return FALSE;
  }

  // WebKitGTK binds no key to undo and redo in the page's text fields, so
  // Ctrl+Z (undo) and Ctrl+Y or Ctrl+Shift+Z (redo) run the web view's editing
  // commands, as Edit > Undo and Redo do. With nothing to undo or redo the key
  // goes on to the page unchanged.
  static gboolean on_web_view_key(GtkWidget* widget, GdkEventKey* event, gpointer) {
    // The default mask leaves out Caps Lock and Num Lock, so the shortcuts work with either of
    // them on.
    const guint mods = event->state & gtk_accelerator_get_default_mod_mask();
    // With Shift taken out, Ctrl must be the one modifier left: Ctrl+Shift+Z passes, Ctrl+Alt+Z
    // and plain Z go on to the page.
    if ((mods & ~GDK_SHIFT_MASK) != GDK_CONTROL_MASK) return FALSE;
    const bool shift = (mods & GDK_SHIFT_MASK) != 0;
    // With Shift or Caps Lock the key arrives as a capital Z; in lower case one comparison serves
    // both, and `shift` alone tells undo from redo.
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

  static void on_custom_item(GtkMenuItem*, gpointer data) {
    auto* item = static_cast<MenuItemData*>(data);
    // GTK calls this from C code, through which an exception must not unwind.
    guarded([item] {
      if (item->shell->menu_handler_) item->shell->menu_handler_(item->id);
    });
  }

  static void on_predefined_item(GtkMenuItem*, gpointer data) {
    auto* item = static_cast<MenuItemData*>(data);
    item->shell->run_predefined(item->action);
  }

  // The editing cases break and share the web view command at the end; the window cases act at
  // once and return. Editing commands apply to whatever has the focus in the page.
  void run_predefined(shell::Predefined action) {
    const char* editing = nullptr;
    switch (action) {
      case shell::Predefined::Undo: editing = WEBKIT_EDITING_COMMAND_UNDO; break;
      case shell::Predefined::Redo: editing = WEBKIT_EDITING_COMMAND_REDO; break;
      case shell::Predefined::Cut: editing = WEBKIT_EDITING_COMMAND_CUT; break;
      case shell::Predefined::Copy: editing = WEBKIT_EDITING_COMMAND_COPY; break;
      case shell::Predefined::Paste: editing = WEBKIT_EDITING_COMMAND_PASTE; break;
      case shell::Predefined::SelectAll: editing = WEBKIT_EDITING_COMMAND_SELECT_ALL; break;
      case shell::Predefined::Minimize: gtk_window_iconify(window_); return;
      case shell::Predefined::Maximize: gtk_window_maximize(window_); return;  // not a toggle
      case shell::Predefined::CloseWindow: gtk_window_close(window_); return;  // as the close button
      case shell::Predefined::None: return;
    }
    if (editing && web_view_) webkit_web_view_execute_editing_command(web_view_, editing);
  }

  // One for each menu entry that is not a separator, owned by the entry's signal closure. Custom
  // entries use `id`, predefined ones `action`. The pointer to the shell holds no reference;
  // run_window keeps the shell for the life of the process.
  struct MenuItemData {
    GtkShell* shell;
    std::string id;
    shell::Predefined action;
  };

  const shell::AppBuilder& builder_;
  const config::AppContext& context_;
  host::AssetIndex assets_;
  // Plugin commands reach this by pointer through PluginEnv, from their own tasks.
  shell::ChosenPaths chosen_;
  std::optional<update::UpdaterRegistration> updater_;
  std::function<void(const std::string&)> menu_handler_;
  // Plain pointers to the window and its contents, which GTK owns. They are null until run() has
  // made the widgets, and run() does so before it calls the setup hook.
  GtkWindow* window_ = nullptr;
  WebKitWebView* web_view_ = nullptr;
  GObjectPtr<WebKitUserContentManager> content_;
  GtkWidget* box_ = nullptr;
  GtkWidget* menu_bar_ = nullptr;
  GtkAccelGroup* accel_ = nullptr;
  // The key is the submenu's label, a slash and the entry's label, such as "Edit/Undo"; separators
  // have none. The map is passed to the window-ready hook.
  std::map<std::string, GtkWidget*> menu_items_;
};

// Meant for the setup hook: `window_` and `box_` must exist, and run() measures the bar right
// after the hook to size the window.
std::optional<std::string> GtkShell::set_app_menu(const std::vector<shell::Submenu>& bar) {
  if (menu_bar_) return std::string("the menu bar is already installed");
  // Build every submenu first; a failure drops what was built (the handles
  // release it) and installs nothing.
  std::vector<std::pair<std::string, GObjectPtr<GtkWidget>>> built;  // label -> top item
  std::map<std::string, GtkWidget*> items;
  GObjectPtr<GtkAccelGroup> accel(gtk_accel_group_new());
  // The entries come from menu_build_order. `bar` only says which submenus are wanted and, further
  // down, in which order they appear; a label the build order does not know gives no submenu.
  for (const auto& sub : shell::menu_build_order()) {
    bool wanted = false;
    for (const auto& s : bar) wanted = wanted || s.label == sub.label;
    if (!wanted) continue;
    GObjectPtr<GtkWidget> menu = sink(gtk_menu_new());
    gtk_menu_set_accel_group(GTK_MENU(menu.get()), accel.get());
    for (const auto& e : sub.entries) {
      if (e.kind == shell::MenuEntry::Kind::Separator) {
        gtk_menu_shell_append(GTK_MENU_SHELL(menu.get()), gtk_separator_menu_item_new());
        continue;
      }
      GObjectPtr<GtkWidget> item = sink(gtk_menu_item_new_with_label(e.label.c_str()));
      guint key = 0;
      GdkModifierType mods{};
      if (!e.accelerator.empty()) {
        auto gtk_accel = shell::gtk_accelerator(e.accelerator);
        if (gtk_accel) gtk_accelerator_parse(gtk_accel->c_str(), &key, &mods);
        // A failed parse is reported through a key of 0. An entry without an accelerator keeps 0
        // as well, but does not come through this branch.
        if (!gtk_accel || key == 0) return "cannot read the accelerator " + e.accelerator;
      }
      // The item's data lives as long as its signal handler.
      auto data = std::make_unique<MenuItemData>(MenuItemData{this, e.id, e.action});
      g_signal_connect_data(item.get(), "activate",
                            e.kind == shell::MenuEntry::Kind::Custom ? G_CALLBACK(on_custom_item)
                                                                     : G_CALLBACK(on_predefined_item),
                            data.release(), [](gpointer d, GClosure*) { delete static_cast<MenuItemData*>(d); },
                            GConnectFlags(0));
      // The group is not yet attached to the window, so the shortcut shows in the menu but starts
      // working only with gtk_window_add_accel_group below.
      if (key != 0) gtk_widget_add_accelerator(item.get(), "activate", accel.get(), key, mods, GTK_ACCEL_VISIBLE);
      gtk_menu_shell_append(GTK_MENU_SHELL(menu.get()), item.get());
      items[sub.label + "/" + e.label] = item.get();  // kept alive by its menu
    }
    GObjectPtr<GtkWidget> top = sink(gtk_menu_item_new_with_label(sub.label.c_str()));
    // The top item now holds the menu and, through it, all its entries, so `menu` can go out of
    // scope and `built` needs to keep just the top items.
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(top.get()), menu.get());
    built.emplace_back(sub.label, std::move(top));
  }
  GObjectPtr<GtkWidget> menu_bar = sink(gtk_menu_bar_new());
  for (const auto& s : bar) {
    for (auto& [label, top] : built) {
      if (label == s.label) gtk_menu_shell_append(GTK_MENU_SHELL(menu_bar.get()), top.get());
    }
  }
  // The window is touched only from here on, after the last step that can return an error.
  gtk_window_add_accel_group(window_, accel.get());
  gtk_box_pack_start(GTK_BOX(box_), menu_bar.get(), FALSE, FALSE, 0);
  gtk_box_reorder_child(GTK_BOX(box_), menu_bar.get(), 0);
  menu_bar_ = menu_bar.get();  // kept alive by the window's box
  menu_items_ = std::move(items);
  return std::nullopt;
}

RunOutcome GtkShell::run() {
  RunOutcome out;
  // Script messages with a reply and webkit_web_view_evaluate_javascript came with 2.40. The
  // version is asked at run time because the installed library may differ from the one built
  // against. For example, 2.38 is refused, 2.40 passes.
  if (webkit_get_major_version() < 2 || (webkit_get_major_version() == 2 && webkit_get_minor_version() < 40)) {
    out.run_error = "WebKitGTK 2.40 or later is required";
    return out;
  }
  auto data = data_root();
  auto cache = cache_root();
  if (!data || !cache || !ensure_private_dir(*data) || !ensure_private_dir(*cache)) {
    out.run_error = "cannot create the application data folders";
    return out;
  }
  // The web view's data (local storage among it) lives in a fixed folder
  // under the identifier: it survives renames and upgrades of the program.
  const std::string web_data = (*data / "webview").string();
  const std::string web_cache = (*cache / "webview").string();
  // The folders are fixed when the data manager is created and the manager when the context is, so
  // the paths must be settled before either exists.
  GObjectPtr<WebKitWebsiteDataManager> manager(webkit_website_data_manager_new(
      "base-data-directory", web_data.c_str(), "base-cache-directory", web_cache.c_str(), nullptr));
  GObjectPtr<WebKitWebContext> web_context(webkit_web_context_new_with_website_data_manager(manager.get()));
  const std::string scheme(config::kPageScheme);
  // Registered before the view loads anything, or the first page address would have no handler.
  // `this` is passed without a reference, so the shell must outlive the web context.
  webkit_web_context_register_uri_scheme(web_context.get(), scheme.c_str(), on_scheme_request, this, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context.get());
  // A secure scheme gives the page the web features reserved for secure contexts. The next call
  // lets addresses of the scheme take part in cross-origin requests, which are refused for schemes
  // WebKit does not know.
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());

  content_.reset(webkit_user_content_manager_new());
  WebKitUserContentManager* content = content_.get();
  auto add_script = [content](const char* source) {
    // Document start puts the script before any script of the page, so the page cannot call the
    // built-in alert first. Frames inside the page do not get it.
    UserScriptPtr script(webkit_user_script_new(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
    webkit_user_content_manager_add_script(content, script.get());
  };
  for (const auto& service : builder_.services) {
    if (service == "dialog") add_script(kDialogScript);
    if (service == "opener" && builder_.opener_link_script) add_script(kOpenerScript);
  }
  // Connected before the name is registered, as a message could otherwise arrive with nobody
  // listening. The part after the double colon must equal the registered name, which is also the
  // name the page's scripts look up under messageHandlers.
  g_signal_connect(content, "script-message-with-reply-received::quillmoor",
                   G_CALLBACK(on_script_message<&GtkShell::handle_bridge_message>), this);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "quillmoor", nullptr);
  g_signal_connect(content, "script-message-with-reply-received::quillmoorDialog",
                   G_CALLBACK(on_script_message<&GtkShell::handle_dialog_message>), this);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "quillmoorDialog", nullptr);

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

  const auto& w = context_.window;
  // GdkRGBA takes parts from 0 to 1: a channel of 255 becomes 1.0 and one of 51 becomes 0.2. The
  // colour shows until the page paints its own.
  GdkRGBA background{w.background.r / 255.0, w.background.g / 255.0, w.background.b / 255.0, w.background.a / 255.0};
  webkit_web_view_set_background_color(web_view_, &background);

  window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_title(window_, std::string(w.title).c_str());
  gtk_window_set_resizable(window_, w.resizable);
  set_window_icon();
  box_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_container_add(GTK_CONTAINER(window_), box_);
  gtk_widget_set_size_request(GTK_WIDGET(web_view_), w.min_width, w.min_height);
  // The view expands and the menu bar does not, so the view takes up all the height that resizing
  // adds.
  gtk_box_pack_end(GTK_BOX(box_), GTK_WIDGET(web_view_), TRUE, TRUE, 0);
  // Called once window, box and view exist, because the hook gets this shell and may install the
  // menu. On an error the window goes, unseen, and run returns without a loop having started.
  if (auto err = builder_.setup_hook(*this)) {
    out.setup_error = *err;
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
    // Shown before it is measured, since GTK gives a hidden widget a height of 0.
    gtk_widget_show_all(menu_bar_);
    int min_h = 0;
    gtk_widget_get_preferred_height(menu_bar_, &min_h, &bar_height);
  }
  // With a configured height of 800 and a bar of 27 the window opens 827 high and the view gets
  // its 800.
  gtk_window_set_default_size(window_, w.width, w.height + bar_height);

  // A registered hook gets the window's parts while nothing is shown or loaded yet.
  if (const auto& hook = window_ready_hook()) hook(WindowParts{window_, web_view_, content_.get(), menu_items_});

  gtk_widget_show_all(GTK_WIDGET(window_));
  // Keys typed right after the start then go to the page and not to the menu bar.
  gtk_widget_grab_focus(GTK_WIDGET(web_view_));
  const std::string page = config::dev_server_url().empty() ? std::string(config::kPageOrigin) + "/"
                                                              : std::string(config::dev_server_url());
  webkit_web_view_load_uri(web_view_, page.c_str());
  // Blocks until the window's destroy handler calls gtk_main_quit.
  gtk_main();
  // The window is gone, but workers may still be writing; they get up to two seconds before run
  // returns.
  ledger::drain_ledger_writes(std::chrono::seconds(2));
  return out;
}

}  // namespace

RunOutcome run_window(const shell::AppBuilder& builder, const config::AppContext& context) {
  exe_path();  // remembered before an update can replace the file
  // No command-line argument reaches GTK: the program takes no options.
  if (!gtk_init_check(nullptr, nullptr)) {
    // gtk_init_check reports a missing display by returning false, where gtk_init would end the
    // process, so the caller can still show the error.
    RunOutcome out;
    out.run_error = "cannot open the display";
    return out;
  }
  // The shell must be held by a shared pointer before run() starts, because its handlers call
  // shared_from_this, which throws on an object that no shared pointer owns.
  auto shell = std::make_shared<GtkShell>(builder, context);
  // The shell lives until the process ends: workers may still hold it.
  static std::shared_ptr<GtkShell> keep;
  keep = shell;
  return shell->run();
}

}  // namespace qm::platform
