// ColorExtensions: the tag format and the named colours, aliases and odd spellings included.
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "util/color_extensions.h"

namespace {

using Corvantis::Util::ColorExtensions;

// The hash is added only when it is absent, so "ff0000" and "#ff0000" give the same tag. Empty
// text still gets its opening and closing tags.
TEST(ColorExtensions, TagsWithOrWithoutHashAreTheSame) {
  EXPECT_EQ(ColorExtensions::WithColor("x", "ff0000"), "<color=#ff0000>x</color>");
  EXPECT_EQ(ColorExtensions::WithColor("x", "#ff0000"), "<color=#ff0000>x</color>");
  EXPECT_EQ(ColorExtensions::WithColor("", "#00ff55"), "<color=#00ff55></color>");
}

TEST(ColorExtensions, MembersCarryTheStandardValues) {
  struct Case {
    // A plain function pointer fits because the colour members are called without an object. It
    // lets one loop run through members that differ only in their colour.
    std::string (*member)(std::string_view);
    const char* hex;
  };
  // Ends of the list, the odd spellings, the aliases, and names whose CSS and X11 values differ.
  const std::vector<Case> cases = {
      {&ColorExtensions::MediumVioletRed, "#c71585"}, {&ColorExtensions::Gainsboro, "#dcdcdc"},
      {&ColorExtensions::Moccasian, "#ffe4b5"},       {&ColorExtensions::PapyaWhip, "#ffefd5"},
      {&ColorExtensions::Charteuse, "#7fff00"},       {&ColorExtensions::Aqua, "#00ffff"},
      {&ColorExtensions::Cyan, "#00ffff"},            {&ColorExtensions::Fuchsia, "#ff00ff"},
      {&ColorExtensions::Magenta, "#ff00ff"},         {&ColorExtensions::DarkCyan, "#008b8b"},
      {&ColorExtensions::Gray, "#808080"},            {&ColorExtensions::Green, "#008000"},
      {&ColorExtensions::Maroon, "#800000"},          {&ColorExtensions::Purple, "#800080"},
      {&ColorExtensions::Lime, "#00ff00"},            {&ColorExtensions::Burlywood, "#deb887"},
  };
  for (const Case& c : cases) {
    // The expected text is built from the hex value in the table: for Aqua it is
    // "<color=#00ffff>hp</color>".
    EXPECT_EQ(c.member("hp"), std::string("<color=") + c.hex + ">hp</color>");
  }
}

TEST(ColorExtensions, EveryListedNameIsThereOnceInOrderWithALowercaseHexValue) {
  // The order matters, since the loop below compares by index. A new colour needs its name at the
  // same position here, and both counts in this test have to be adjusted.
  const std::vector<std::string> expected = {
      "MediumVioletRed", "DeepPink", "PaleVioletRed", "HotPink", "LightPink", "Pink", "DarkRed",
      "Red", "Firebrick", "Crimson", "IndianRed", "LightCoral", "Salmon", "DarkSalmon",
      "LightSalmon", "OrangeRed", "Tomato", "DarkOrange", "Coral", "Orange", "DarkKhaki", "Gold",
      "Khaki", "PeachPuff", "Yellow", "PaleGoldenrod", "Moccasian", "PapyaWhip", "LemonChiffon",
      "LightYellow", "Maroon", "Brown", "SaddleBrown", "Sienna", "Chocolate", "DarkGoldenrod",
      "Peru", "RosyBrown", "Goldenrod", "SandyBrown", "Tan", "Burlywood", "Wheat", "NavajoWhite",
      "Bisque", "BlanchedAlmond", "Cornsilk", "DarkGreen", "Green", "DarkOliveGreen",
      "ForestGreen", "SeaGreen", "Olive", "OliveDrab", "MediumSeaGreen", "LimeGreen", "Lime",
      "SpringGreen", "MediumSpringGreen", "DarkSeaGreen", "MediumAquamarine", "YellowGreen",
      "LawnGreen", "Charteuse", "LightGreen", "GreenYellow", "PaleGreen", "Teal", "DarkCyan",
      "LightSeaGreen", "CadetBlue", "DarkTurquoise", "MediumTurquoise", "Turquoise", "Aqua",
      "Cyan", "Aquamarine", "PaleTurquoise", "LightCyan", "Navy", "DarkBlue", "MediumBlue",
      "Blue", "MidnightBlue", "RoyalBlue", "SteelBlue", "DodgerBlue", "DeepSkyBlue",
      "CornflowerBlue", "SkyBlue", "LightSkyBlue", "LightSteelBlue", "LightBlue", "PowderBlue",
      "Indigo", "Purple", "DarkMagenta", "DarkViolet", "DarkSlateBlue", "BlueViolet",
      "DarkOrchid", "Fuchsia", "Magenta", "SlateBlue", "MediumSlateBlue", "MediumOrchid",
      "MediumPurple", "Orchid", "Violet", "Plum", "Thistle", "Lavender", "MistyRose",
      "AntiqueWhite", "Linen", "Beige", "WhiteSmoke", "LavenderBlush", "OldLace", "AliceBlue",
      "Seashell", "GhostWhite", "Honeydew", "FloralWhite", "Azure", "MintCream", "Snow", "Ivory",
      "White", "Black", "DarkSlateGray", "DimGray", "SlateGray", "Gray", "LightSlateGray",
      "DarkGray", "Silver", "LightGray", "Gainsboro"};
  // Checks the list above rather than the code under test, so a name lost or doubled while editing
  // it shows up as a wrong count first.
  ASSERT_EQ(expected.size(), 139u);
  const auto& named = ColorExtensions::NamedColors();
  // Has to stop the test on a mismatch: the loop runs to the size of the table and would read past
  // the end of the expected names if the table were longer.
  ASSERT_EQ(named.size(), expected.size());
  // A set keeps equal strings once, so its final size is the number of distinct values.
  std::set<std::string> values;
  for (std::size_t i = 0; i < named.size(); ++i) {
    EXPECT_EQ(named[i].name, expected[i]);
    const std::string hex(named[i].hex);
    // A hash and six digits make seven characters. Stopping here on any other length also protects
    // the lines below, which read the first character and take the rest from index 1.
    ASSERT_EQ(hex.size(), 7u) << named[i].name;
    EXPECT_EQ(hex[0], '#');
    // isxdigit accepts both cases, so the second condition is what rejects capitals: 'c' and '7'
    // pass, 'C' does not.
    for (char c : hex.substr(1)) EXPECT_TRUE(std::isxdigit(c) && !std::isupper(c)) << hex;
    // Aqua and Cyan both insert "#00ffff", Fuchsia and Magenta both "#ff00ff", so 139 names leave
    // 137 values. A value copied by mistake from another colour would lower that number further.
    values.insert(hex);
  }
  // Only the two alias pairs share a value.
  EXPECT_EQ(values.size(), 137u);
}

}  // namespace
