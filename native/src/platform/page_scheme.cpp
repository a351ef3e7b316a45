#include "platform/page_scheme.h"

#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>

#include "base/glib_ptr.h"
#include "config/app_config.h"
#include "config/permissions.h"
#include "host/page_host.h"

namespace qm::platform {
namespace {

using SoupHeadersPtr = Owned<SoupMessageHeaders, soup_message_headers_unref>;

// Answers a request of the page scheme; false (nothing sent) when the
// address is not the page's own origin.
bool serve(WebKitURISchemeRequest* request, const host::AssetIndex& assets) {
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  if (!uri || !g_str_has_prefix(uri, "quillmoor://") || !config::is_local_page_url(uri)) return false;
  // The address path with its query: everything after the origin.
  std::string address(uri);
  std::string rest = address.substr(std::string(config::kPageOrigin).size());
  host::PageResponse r = host::serve_page_request(assets, rest);
  // The decompressed content moves into the stream without another copy.
  auto body = std::make_unique<std::string>(std::move(r.body));
  const char* data = body->data();
  const gsize size = body->size();
  GBytesPtr bytes(g_bytes_new_with_free_func(
      data, size, [](gpointer p) { delete static_cast<std::string*>(p); }, body.release()));
  GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes.get()));
  GObjectPtr<WebKitURISchemeResponse> response(webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(size)));
  webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(r.status), nullptr);
  webkit_uri_scheme_response_set_content_type(response.get(), r.content_type.c_str());
  SoupHeadersPtr headers(soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE));
  for (const auto& [k, v] : r.headers) soup_message_headers_append(headers.get(), k.c_str(), v.c_str());
  webkit_uri_scheme_response_set_http_headers(response.get(), headers.release());  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, response.get());
  return true;
}

void on_scheme_request(WebKitURISchemeRequest* request, gpointer assets) {
  // A request is finished exactly once: with the response, or else with an error.
  bool finished = false;
  guarded([&] { finished = serve(request, *static_cast<const host::AssetIndex*>(assets)); });
  if (!finished) {
    GErrorPtr err(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "Unknown page address."));
    webkit_uri_scheme_request_finish_error(request, err.get());
  }
}

}  // namespace

void register_page_scheme(WebKitWebContext* context, const host::AssetIndex& assets) {
  const std::string scheme(config::kPageScheme);
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), on_scheme_request,
                                         const_cast<host::AssetIndex*>(&assets), nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace qm::platform
