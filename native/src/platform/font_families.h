#pragma once
// The font families installed on this machine, handed to the page. The page's
// font stacks name families of other systems first ("SF Pro Display" and the
// like); the web engine asks the font configuration for each such name again
// for every size and weight it lays out, and every miss costs a lookup, which
// at a first layout added up to about 100 ms. With the list the page can
// leave out the families no installed font carries; what it draws is the
// same, since a missing family falls through to the next one anyway.
#include <string>
#include <vector>

namespace qm::platform {

// Every family name of every installed font (a font may carry several, such
// as localised ones), each once, in the font configuration's order. Empty
// when the configuration cannot be read. Touches no GTK: may run beside
// gtk_init.
std::vector<std::string> installed_font_families();

// The script that gives the page the list, as `window.__quillmoorFontFamilies`
// (an array of strings) before the page's own scripts run.
std::string font_families_script(const std::vector<std::string>& families);

}  // namespace qm::platform
