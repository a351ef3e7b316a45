#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <set>

#include "platform/font_families.h"

namespace qm::platform {
namespace {

TEST(FontFamilies, ListsTheInstalledFamiliesEachOnce) {
  // The build installs the DejaVu fonts; no font carries the other name.
  const auto families = installed_font_families();
  EXPECT_NE(std::find(families.begin(), families.end(), "DejaVu Sans"), families.end());
  EXPECT_EQ(std::find(families.begin(), families.end(), "SF Pro Display"), families.end());
  EXPECT_EQ(std::set<std::string>(families.begin(), families.end()).size(), families.size());
}

TEST(FontFamilies, ScriptCarriesEveryNameAsJsonText) {
  // Names with quotes, a backslash, a script end tag and bytes that are no UTF-8.
  const std::vector<std::string> families = {"Plain", "Quote \" and ' here", "Back\\slash", "</script>", "Bad \xff byte"};
  const std::string script = font_families_script(families);
  const auto open = script.find('[');
  const auto close = script.rfind(']');
  ASSERT_NE(open, std::string::npos);
  const auto list = nlohmann::json::parse(script.substr(open, close - open + 1));
  ASSERT_EQ(list.size(), families.size());
  for (std::size_t i = 0; i + 1 < families.size(); ++i) EXPECT_EQ(list[i], families[i]);
  EXPECT_EQ(list.back(), "Bad \xEF\xBF\xBD byte");
  EXPECT_NE(script.find("__quillmoorFontFamilies"), std::string::npos);
}

}  // namespace
}  // namespace qm::platform
