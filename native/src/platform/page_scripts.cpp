#include "platform/page_scripts.h"

#include <webkit2/webkit2.h>

#include "base/glib_ptr.h"

namespace qm::platform {
namespace {

using UserScriptPtr = Owned<WebKitUserScript, webkit_user_script_unref>;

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

}  // namespace

void add_document_start_script(WebKitUserContentManager* content, const std::string& source) {
  UserScriptPtr script(webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                              WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
  webkit_user_content_manager_add_script(content, script.get());
}

void add_page_scripts(WebKitUserContentManager* content, const std::vector<PageScript>& scripts) {
  for (PageScript kind : scripts) add_document_start_script(content, kind == PageScript::Dialogs ? kDialogScript : kOpenerScript);
}

}  // namespace qm::platform
