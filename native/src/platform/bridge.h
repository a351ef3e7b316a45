#pragma once
// The page's two channels into the program. "quillmoor" carries every call
// ({cmd, args}) to the handler the shell installs, which routes it and
// answers once; this layer knows no command. "quillmoorDialog" shows the
// page's alert and confirm as native boxes.
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

#include "command/command_result.h"

typedef struct _GtkWindow GtkWindow;
typedef struct _JSCContext JSCContext;
typedef struct _WebKitScriptMessageReply WebKitScriptMessageReply;
typedef struct _WebKitUserContentManager WebKitUserContentManager;

namespace qm::platform {

// One page call's answer. The reply and its script context are WebKit objects
// of the main thread: the answer is always sent from there, exactly once, and
// the references are dropped there too. Any thread may answer.
class BridgeReply {
 public:
  BridgeReply(WebKitScriptMessageReply* reply, JSCContext* context);
  ~BridgeReply();
  BridgeReply(const BridgeReply&) = delete;
  BridgeReply& operator=(const BridgeReply&) = delete;

  void answer(const CommandResult& result);

 private:
  struct Target;
  std::unique_ptr<Target> take();

  std::mutex mutex_;
  std::unique_ptr<Target> target_;
};

// One call as the page made it.
struct BridgeCall {
  std::string cmd;
  nlohmann::json args;
  std::string page;  // the address of the page that made the call; empty when unknown
  std::shared_ptr<BridgeReply> reply;
};

// Takes every call on the main thread; answers through the call's reply.
using BridgeHandler = std::function<void(BridgeCall call)>;

// What the channels need of the window. Lives as long as the window.
struct BridgeChannels {
  BridgeHandler on_call;
  std::function<std::string()> current_page;  // the address shown now
  std::function<GtkWindow*()> parent;         // the window the boxes open over
};

// Registers both channels on the content manager.
void connect_bridge_channels(WebKitUserContentManager* content, BridgeChannels& channels);

}  // namespace qm::platform
