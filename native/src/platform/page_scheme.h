#pragma once
// The page scheme (quillmoor://localhost): the web view's requests for the
// embedded page, answered from the asset table.
#include "host/assets.h"

typedef struct _WebKitWebContext WebKitWebContext;

namespace qm::platform {

// Registers the scheme on the context as a secure, CORS-enabled scheme that
// `assets` answers. `assets` must outlive the context.
void register_page_scheme(WebKitWebContext* context, const host::AssetIndex& assets);

}  // namespace qm::platform
