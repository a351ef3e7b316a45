#pragma once
// Scripts the web view runs in the page before the page's own: they connect
// the page's standard calls to the bridge channels.
#include <string>
#include <vector>

typedef struct _WebKitUserContentManager WebKitUserContentManager;

namespace qm::platform {

enum class PageScript {
  Dialogs,      // alert and confirm become native boxes (the dialog channel)
  OpenerLinks,  // links that would open a new window go to the opener service
};

// Adds the scripts to every page of the content manager, in the given order.
void add_page_scripts(WebKitUserContentManager* content, const std::vector<PageScript>& scripts);

// Adds one script, run in the top frame at document start, before the page's own.
void add_document_start_script(WebKitUserContentManager* content, const std::string& source);

}  // namespace qm::platform
