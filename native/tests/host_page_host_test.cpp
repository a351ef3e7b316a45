// The page host: request paths, the fallback to the page, content types, the
// headers of each answer and the content security policy.
#include <gtest/gtest.h>

#include "config/app_config.h"
#include "host/page_host.h"

using namespace qm::host;

namespace {

// Brotli streams of a small page (made with a standard brotli encoder).
const unsigned char kIndex[] = {27, 126, 0, 0, 29, 7, 238, 190, 123, 210, 19, 45, 186, 83, 135, 185, 144, 149, 45, 17,
                                158, 122, 129, 131, 92, 156, 232, 192, 124, 151, 149, 229, 145, 238, 158, 48, 183, 177,
                                233, 184, 78, 197, 192, 94, 68, 52, 161, 91, 45, 31, 151, 160, 9, 192, 115, 134, 205,
                                152, 63, 246, 79, 227, 40, 216, 249, 80, 6, 242, 3};
const unsigned char kIcon[] = {27, 40, 0, 248, 69, 79, 150, 250, 215, 249, 168, 104, 213, 186, 205,
                               97, 3, 78, 132, 146, 192, 226, 81, 238, 24, 116, 233, 38, 38, 95,
                               247, 123, 238, 105, 116, 142, 36, 83, 10, 5, 73, 71, 248, 0};
const unsigned char kScript[] = {11, 7, 128, 99, 111, 110, 115, 111, 108, 101, 46, 108, 111, 103, 40, 49, 41, 59, 3};
const unsigned char kDocs[] = {11, 5, 128, 60, 112, 62, 100, 111, 99, 115, 60, 47, 112, 62, 3};
const unsigned char kAbout[] = {27, 11, 0, 248, 37, 121, 124, 224, 74, 144, 77, 202, 134, 102, 58, 6};
const unsigned char kFavicon[] = {139, 4, 128, 0, 0, 1, 0, 1, 0, 16, 16, 0, 0, 3};
// Three bytes that do not unpack, used for the error answer further down.
const unsigned char kBroken[] = {1, 2, 3};

// Each row gives the key, the packed bytes, their count and the size after unpacking: 15 for the
// script is the length of "console.log(1);", and the 10 of the icon file is checked below. A
// changed stream needs its last number changed too.
const Asset kAssets[] = {
    {"/index.html", kIndex, sizeof kIndex, 127},      {"/icon.svg", kIcon, sizeof kIcon, 41},
    {"/assets/app.js", kScript, sizeof kScript, 15},  {"/docs/index.html", kDocs, sizeof kDocs, 11},
    {"/about.html", kAbout, sizeof kAbout, 12},       {"/favicon.ico", kFavicon, sizeof kFavicon, 10},
    {"/broken.txt", kBroken, sizeof kBroken, 10},
};
const std::string_view kHashes[] = {"'sha256-NcFG924SlHfGQGG8hFEeEJDz1NgFlxPmZj3Us1sfdkI='"};
// The numbers after the arrays are their lengths and must follow them: one script hash here and no
// inline hashes.
const AssetTable kTable{kAssets, std::size(kAssets), kHashes, 1, nullptr, 0};

std::string header(const PageResponse& r, const std::string& name) {
  for (const auto& [k, v] : r.headers) {
    if (k == name) return v;
  }
  return "<none>";
}

TEST(PageHost, RequestPaths) {
  // Query and fragment are cut off, then the slashes at the ends, and what is left is
  // percent-decoded. Decoding comes after the slashes are removed, so "/%2Fetc" keeps the decoded
  // one and gives "/etc". An escape that is not valid stays as written, and an empty path stands
  // for the page.
  const std::pair<const char*, const char*> cases[] = {
      {"", "index.html"},
      {"/", "index.html"},
      {"/index.html", "index.html"},
      {"/icon.svg?v=2#top", "icon.svg"},
      {"/docs/", "docs"},
      {"/a%20b.txt", "a b.txt"},
      {"/%2Fetc", "/etc"},
      {"/bad%zz", "bad%zz"},
      {"/#/transactions?type=income", "index.html"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(request_path(in), out) << in;
}

TEST(PageHost, EveryAddressWithoutAnAssetGetsThePage) {
  AssetIndex index(kTable);
  // A path can match an asset as it stands, with ".html" added ("about") or as a folder with its
  // own index ("docs"). Anything else gets the main page, even a missing script. The dots in
  // "../icon.svg" are not resolved, so it does not reach "/icon.svg".
  const std::pair<const char*, const char*> cases[] = {
      {"index.html", "/index.html"}, {"icon.svg", "/icon.svg"},      {"about", "/about.html"},
      {"docs", "/docs/index.html"},  {"transactions", "/index.html"}, {"assets/missing.js", "/index.html"},
      {"../icon.svg", "/index.html"},
  };
  for (const auto& [path, key] : cases) EXPECT_EQ(resolve_asset_key(index, path), key) << path;
  AssetTable empty;
  // Without any assets there is no page to fall back to either, and no key is found.
  EXPECT_EQ(resolve_asset_key(AssetIndex(empty), "index.html"), "");
}

TEST(PageHost, ContentTypesByExtensionThenSignatureThenFallback) {
  const std::string png("\x89PNG\r\n\x1a\n....", 12);
  const std::string woff2("wOF2....");
  // The length is given because the text begins with a zero byte; without it the string would end
  // before its first character.
  const std::string ico("\x00\x00\x01\x00\x01\x00\x10\x10", 8);
  struct Case {
    const char* key;
    std::string content;
    const char* type;
  };
  // Extensions such as .js win over the content: PNG bytes under "/a.js" are still a script. For
  // others a known signature comes first, so an .ico with icon bytes gives image/x-icon, while
  // "/odd.ico" with plain text falls back to the type of its extension. Extensions are matched
  // without regard to case, and an unknown or missing one with no known signature gives text/html.
  const Case cases[] = {
      {"/a.css", "", "text/css"},
      {"/a.LESS", "", "text/css"},
      {"/a.styl", "", "text/css"},
      {"/a.csv", "", "text/csv"},
      {"/index.html", "", "text/html"},
      {"/a.js", png, "text/javascript"},
      {"/a.mjs", "", "text/javascript"},
      {"/a.json", "", "application/json"},
      {"/a.jsonld", "", "application/ld+json"},
      {"/icon.svg", "", "image/svg+xml"},
      {"/THIRD-PARTY.txt", "", "text/plain"},
      {"/icon-192x192.png", png, "image/png"},
      {"/favicon.ico", ico, "image/x-icon"},
      {"/font.woff2", woff2, "application/font-woff2"},
      {"/odd.ico", "plain", "image/vnd.microsoft.icon"},
      {"/data.bin", "plain", "application/octet-stream"},
      {"/movie.mp4", "plain", "video/mp4"},
      {"/doc.rtf", "plain", "application/rtf"},
      {"/quillmoor-mcp.cjs", "\"use strict\";", "text/javascript"},
      {"/manifest.webmanifest", "{}", "text/html"},
      {"/ocr/eng.traineddata", "plain", "text/html"},
      {"/no-extension", "", "text/html"},
  };
  for (const auto& c : cases) EXPECT_EQ(content_type_for(c.key, c.content), c.type) << c.key;
}

TEST(PageHost, ThePageCarriesThePolicyAndScriptsDoNot) {
  AssetIndex index(kTable);
  // No asset has this address, so the page itself is served with status 200 and not 404. This lets
  // the page's own routes be opened directly.
  PageResponse page = serve_page_request(index, "/some/route?x=1");
  EXPECT_EQ(page.status, 200);
  EXPECT_NE(page.body.find("<div id=\"app\"></div>"), std::string::npos);
  EXPECT_EQ(page.content_type, "text/html");
  EXPECT_EQ(header(page, "Content-Type"), "text/html");
  EXPECT_EQ(header(page, "Access-Control-Allow-Origin"), "quillmoor://localhost");
  EXPECT_EQ(header(page, "X-Content-Type-Options"), "nosniff");
  // The table's script hash is added at the end of script-src, after 'wasm-unsafe-eval'; the other
  // directives are as in the plain policy tested at the end.
  EXPECT_EQ(header(page, "Content-Security-Policy"),
            "default-src 'self'; script-src 'self' 'wasm-unsafe-eval' "
            "'sha256-NcFG924SlHfGQGG8hFEeEJDz1NgFlxPmZj3Us1sfdkI='; worker-src 'self'; style-src 'self' "
            "'unsafe-inline'; img-src 'self' asset: data: blob:; font-src 'self'; connect-src 'self' ipc: " +
                std::string(qm::config::product_origin()) +
                "/api/v2/product/; object-src 'none'; base-uri 'none'; frame-src 'none'");

  PageResponse script = serve_page_request(index, "/assets/app.js");
  EXPECT_EQ(script.body, "console.log(1);");
  EXPECT_EQ(header(script, "Content-Type"), "text/javascript");
  // The policy belongs to the document that loads the script, so the script's own answer goes
  // without it.
  EXPECT_EQ(header(script, "Content-Security-Policy"), "<none>");

  PageResponse icon = serve_page_request(index, "/favicon.ico");
  EXPECT_EQ(icon.content_type, "image/x-icon");
  // The body is the unpacked content, 10 bytes, and not the 14 bytes stored in the table.
  EXPECT_EQ(icon.body.size(), 10u);

  PageResponse broken = serve_page_request(index, "/broken.txt");
  // The asset exists but cannot be unpacked. That is answered as a server error and not with the
  // fallback page, which would hide the damage.
  EXPECT_EQ(broken.status, 500);
  // 404 is left for the case where not even the main page exists.
  EXPECT_EQ(serve_page_request(AssetIndex(AssetTable{}), "/").status, 404);
}

TEST(Policy, APagesInlineScriptHashesJoinScriptSrcOnlyForThatPage) {
  // The flag tells styles (true) from scripts (false), and the first field ties a hash to one
  // page.
  const InlineHash inline_hashes[] = {{"/index.html", false, "'sha256-inline-script'"},
                                      {"/index.html", true, "'sha256-inline-style'"},
                                      {"/about.html", false, "'sha256-other-page'"}};
  const AssetTable table{kAssets, std::size(kAssets), kHashes, 1, inline_hashes, 3};
  const std::string csp = page_policy(AssetIndex(table), "/index.html");
  // The order is fixed: the hashes shared by the whole table come first, then those of the page
  // asked for.
  EXPECT_NE(csp.find("'wasm-unsafe-eval' 'sha256-NcFG924SlHfGQGG8hFEeEJDz1NgFlxPmZj3Us1sfdkI=' 'sha256-inline-script';"),
            std::string::npos)
      << csp;
  EXPECT_EQ(csp.find("other-page"), std::string::npos);
  // The style hash must stay out of style-src. Browsers ignore 'unsafe-inline' in a directive that
  // also lists a hash, so adding it would block the page's other inline styles.
  EXPECT_NE(csp.find("style-src 'self' 'unsafe-inline';"), std::string::npos) << csp;
}

TEST(Policy, TenDirectivesWithoutTheBridgesHttpOrigin) {
  // This is the policy before any asset table is involved, so script-src has no hashes yet.
  const std::string csp = qm::config::content_security_policy();
  const std::string product = std::string(qm::config::product_origin()) + "/api/v2/product/";
  EXPECT_EQ(csp,
            "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; worker-src 'self'; "
            "style-src 'self' 'unsafe-inline'; img-src 'self' asset: data: blob:; font-src 'self'; "
            "connect-src 'self' ipc: " + product + "; object-src 'none'; base-uri 'none'; frame-src 'none'");
  EXPECT_EQ(csp.find("ipc.localhost"), std::string::npos);
  // The colon matters: "https:" does not contain "http:", so the product address passes while any
  // plain http source would be found.
  EXPECT_EQ(csp.find("http:"), std::string::npos);
  EXPECT_EQ(qm::config::csp_directives().size(), 10u);
  // Searching backwards from position 0 can match only at the very start, so this checks that the
  // address begins with https.
  EXPECT_EQ(qm::config::product_origin().rfind("https://", 0), 0u);
}

}  // namespace
