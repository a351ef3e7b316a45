/*
 * Collects the installed font family names through fontconfig, and turns such a list into a script
 * that defines it on the page's window object.
 */
#include "platform/font_families.h"

#include <fontconfig/fontconfig.h>

#include <nlohmann/json.hpp>
#include <set>

namespace qm::platform {

std::vector<std::string> installed_font_families() {
  std::vector<std::string> out;
  // A separate configuration, not fontconfig's current one, so it is destroyed here, after the
  // font set listed from it.
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (config == nullptr) return out;
  FcPattern* pattern = FcPatternCreate();
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
  FcFontSet* fonts = (pattern && objects) ? FcFontList(config, pattern, objects) : nullptr;
  if (fonts != nullptr) {
    std::set<std::string> seen;
    for (int i = 0; i < fonts->nfont; ++i) {
      FcChar8* family = nullptr;
      // A font's names are numbered from 0, and the first index without a match ends them.
      // `family` points into the pattern, hence the copy.
      for (int n = 0; FcPatternGetString(fonts->fonts[i], FC_FAMILY, n, &family) == FcResultMatch; ++n) {
        std::string name(reinterpret_cast<const char*>(family));
        // insert() copies the name, so it can still be moved into `out`.
        if (seen.insert(name).second) out.push_back(std::move(name));
      }
    }
    FcFontSetDestroy(fonts);
  }
  if (objects != nullptr) FcObjectSetDestroy(objects);
  if (pattern != nullptr) FcPatternDestroy(pattern);
  FcConfigDestroy(config);
  return out;
}

std::string font_families_script(const std::vector<std::string>& families) {
  // Family names come from font files: the JSON writer escapes every one, and
  // replaces bytes that are no UTF-8 rather than failing.
  const std::string list = nlohmann::json(families).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return "Object.defineProperty(window, \"__quillmoorFontFamilies\", { value: Object.freeze(" + list +
         "), configurable: false, writable: false });";
}

}  // namespace qm::platform
