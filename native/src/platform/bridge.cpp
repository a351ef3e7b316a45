#include "platform/bridge.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "base/glib_ptr.h"
#include "config/permissions.h"
#include "platform/dialogs.h"
#include "platform/main_thread.h"

namespace qm::platform {
namespace {

using ReplyPtr = Owned<WebKitScriptMessageReply, webkit_script_message_reply_unref>;
// A top-level window or dialog that this code shows and then destroys.
using TopLevelPtr = Owned<GtkWidget, gtk_widget_destroy>;

}  // namespace

struct BridgeReply::Target {
  ReplyPtr reply;
  GObjectPtr<JSCContext> context;
};

BridgeReply::BridgeReply(WebKitScriptMessageReply* reply, JSCContext* context)
    : target_(std::make_unique<Target>(Target{ReplyPtr(webkit_script_message_reply_ref(reply)),
                                              GObjectPtr<JSCContext>(JSC_CONTEXT(g_object_ref(context)))})) {}

BridgeReply::~BridgeReply() {
  // Never left unanswered: a call that nothing answered gets a failure.
  if (auto target = take()) {
    post_to_main([t = std::move(target)] {
      webkit_script_message_reply_return_error_message(t->reply.get(), "The call was not answered.");
    });
  }
}

void BridgeReply::answer(const CommandResult& result) {
  auto target = take();
  if (!target) return;
  std::string text = result.ok ? result.json_text() : result.error;
  post_to_main([t = std::move(target), ok = result.ok, text = std::move(text)] {
    WebKitScriptMessageReply* reply = t->reply.get();
    if (!ok) {
      webkit_script_message_reply_return_error_message(reply, text.c_str());
      return;
    }
    GObjectPtr<JSCValue> value(jsc_value_new_from_json(t->context.get(), text.c_str()));
    if (value) {
      webkit_script_message_reply_return_value(reply, value.get());
    } else {
      webkit_script_message_reply_return_error_message(reply, "The result could not be sent to the page.");
    }
  });
}

std::unique_ptr<BridgeReply::Target> BridgeReply::take() {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::move(target_);
}

namespace {

nlohmann::json message_json(JSCValue* value) {
  GCharPtr text(jsc_value_to_json(value, 0));
  if (!text) return nlohmann::json();
  return nlohmann::json::parse(text.get(), nullptr, false);
}

void handle_call(BridgeChannels& channels, JSCValue* value, std::shared_ptr<BridgeReply> reply) {
  try {
    nlohmann::json msg = message_json(value);
    // A message that is not a JSON object with a command name (the JSON
    // reader refuses a lone surrogate, for one) is no call at all, not a
    // call of an unknown command.
    if (!msg.is_object() || !msg.contains("cmd") || !msg["cmd"].is_string()) {
      reply->answer(CommandResult::failure("The call could not be read."));
      return;
    }
    BridgeCall call;
    call.cmd = msg["cmd"].get<std::string>();
    call.args = msg.contains("args") ? msg["args"] : nlohmann::json::object();
    call.page = channels.current_page();
    call.reply = reply;
    channels.on_call(std::move(call));
  } catch (...) {
    reply->answer(CommandResult::failure("The call could not be read."));
  }
}

void handle_dialog(BridgeChannels& channels, JSCValue* value, std::shared_ptr<BridgeReply> reply) {
  if (!config::is_local_page_url(channels.current_page())) {
    reply->answer(CommandResult::failure("Command plugin:dialog|message not allowed by ACL"));
    return;
  }
  nlohmann::json msg = message_json(value);
  auto str = [&](const char* k, const char* fallback) {
    return msg.is_object() && msg.contains(k) && msg[k].is_string() ? msg[k].get<std::string>() : std::string(fallback);
  };
  const bool is_confirm = str("kind", "message") == "confirm";
  const std::string level = str("level", "info");
  MessageBox box;
  box.kind = is_confirm            ? MessageBox::Kind::Question
             : level == "warning" ? MessageBox::Kind::Warning
             : level == "error"   ? MessageBox::Kind::Error
                                  : MessageBox::Kind::Info;
  box.title = str("title", "Quillmoor");
  box.text = str("message", "");
  box.ok = str("okLabel", "OK");
  if (is_confirm) box.cancel = str("cancelLabel", "Cancel");
  TopLevelPtr d(new_message_box(channels.parent(), box));
  // The box does not block: alert returns at once and confirm's promise
  // settles when the user answers. The box destroys itself on its answer.
  struct Pending {
    std::shared_ptr<BridgeReply> reply;
    bool confirm;
  };
  auto pending = std::make_unique<Pending>(Pending{std::move(reply), is_confirm});
  g_signal_connect_data(
      d.get(), "response",
      G_CALLBACK(+[](GtkDialog* dialog, gint response, gpointer data) {
        auto* p = static_cast<Pending*>(data);
        guarded([&] {
          if (p->reply) {
            std::shared_ptr<BridgeReply> r = std::move(p->reply);
            r->answer(p->confirm ? CommandResult::success(response == GTK_RESPONSE_OK)
                                 : CommandResult::success(nullptr));
          }
        });
        gtk_widget_destroy(GTK_WIDGET(dialog));
      }),
      pending.release(), [](gpointer data, GClosure*) { delete static_cast<Pending*>(data); }, GConnectFlags(0));
  gtk_widget_show(d.release());
}

// Both channels take the reply over first; whatever fails after that, the
// reply answers the page once. Without a reply the message is left to
// WebKit, which settles the page's promise itself.
template <void (*Handle)(BridgeChannels&, JSCValue*, std::shared_ptr<BridgeReply>)>
gboolean on_script_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                           gpointer channels) {
  std::shared_ptr<BridgeReply> replier;
  if (!guarded([&] { replier = std::make_shared<BridgeReply>(reply, jsc_value_get_context(value)); })) return FALSE;
  guarded([&] { Handle(*static_cast<BridgeChannels*>(channels), value, std::move(replier)); });
  return TRUE;
}

}  // namespace

void connect_bridge_channels(WebKitUserContentManager* content, BridgeChannels& channels) {
  g_signal_connect(content, "script-message-with-reply-received::quillmoor",
                   G_CALLBACK(on_script_message<&handle_call>), &channels);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "quillmoor", nullptr);
  g_signal_connect(content, "script-message-with-reply-received::quillmoorDialog",
                   G_CALLBACK(on_script_message<&handle_dialog>), &channels);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "quillmoorDialog", nullptr);
}

}  // namespace qm::platform
