// ColorExtensions: the tag format and the table of named colours (CSS values).
#include "util/color_extensions.h"

namespace Corvantis::Util {

namespace {

// Builds rich-text colour tags from one shared table. A named member picks its row by a fixed
// number and hands that row's hex value to WithColor, which assembles the opening tag, the text
// and the closing tag in a new string; NamedColors lends out the same table for reading. The bond
// between member and row is the position alone, as the name column is not consulted when a tag is
// made. New rows therefore belong at the end: one put at the top would make Red, which reads row
// 7, give DarkRed's "#8b0000". Being constexpr, the table is ready before any run-time
// initialisation.
constexpr std::array<ColorExtensions::NamedColor, 139> NAMED_COLORS{{
    {"MediumVioletRed", "#c71585"},
    {"DeepPink", "#ff1493"},
    {"PaleVioletRed", "#db7093"},
    {"HotPink", "#ff69b4"},
    {"LightPink", "#ffb6c1"},
    {"Pink", "#ffc0cb"},
    {"DarkRed", "#8b0000"},
    {"Red", "#ff0000"},
    {"Firebrick", "#b22222"},
    {"Crimson", "#dc143c"},
    {"IndianRed", "#cd5c5c"},
    {"LightCoral", "#f08080"},
    {"Salmon", "#fa8072"},
    {"DarkSalmon", "#e9967a"},
    {"LightSalmon", "#ffa07a"},
    {"OrangeRed", "#ff4500"},
    {"Tomato", "#ff6347"},
    {"DarkOrange", "#ff8c00"},
    {"Coral", "#ff7f50"},
    {"Orange", "#ffa500"},
    {"DarkKhaki", "#bdb76b"},
    {"Gold", "#ffd700"},
    {"Khaki", "#f0e68c"},
    {"PeachPuff", "#ffdab9"},
    {"Yellow", "#ffff00"},
    {"PaleGoldenrod", "#eee8aa"},
    {"Moccasian", "#ffe4b5"},
    {"PapyaWhip", "#ffefd5"},
    {"LemonChiffon", "#fffacd"},
    {"LightYellow", "#ffffe0"},
    {"Maroon", "#800000"},
    {"Brown", "#a52a2a"},
    {"SaddleBrown", "#8b4513"},
    {"Sienna", "#a0522d"},
    {"Chocolate", "#d2691e"},
    {"DarkGoldenrod", "#b8860b"},
    {"Peru", "#cd853f"},
    {"RosyBrown", "#bc8f8f"},
    {"Goldenrod", "#daa520"},
    {"SandyBrown", "#f4a460"},
    {"Tan", "#d2b48c"},
    {"Burlywood", "#deb887"},
    {"Wheat", "#f5deb3"},
    {"NavajoWhite", "#ffdead"},
    {"Bisque", "#ffe4c4"},
    {"BlanchedAlmond", "#ffebcd"},
    {"Cornsilk", "#fff8dc"},
    {"DarkGreen", "#006400"},
    {"Green", "#008000"},
    {"DarkOliveGreen", "#556b2f"},
    {"ForestGreen", "#228b22"},
    {"SeaGreen", "#2e8b57"},
    {"Olive", "#808000"},
    {"OliveDrab", "#6b8e23"},
    {"MediumSeaGreen", "#3cb371"},
    {"LimeGreen", "#32cd32"},
    {"Lime", "#00ff00"},
    {"SpringGreen", "#00ff7f"},
    {"MediumSpringGreen", "#00fa9a"},
    {"DarkSeaGreen", "#8fbc8f"},
    {"MediumAquamarine", "#66cdaa"},
    {"YellowGreen", "#9acd32"},
    {"LawnGreen", "#7cfc00"},
    {"Charteuse", "#7fff00"},
    {"LightGreen", "#90ee90"},
    {"GreenYellow", "#adff2f"},
    {"PaleGreen", "#98fb98"},
    {"Teal", "#008080"},
    {"DarkCyan", "#008b8b"},
    {"LightSeaGreen", "#20b2aa"},
    {"CadetBlue", "#5f9ea0"},
    {"DarkTurquoise", "#00ced1"},
    {"MediumTurquoise", "#48d1cc"},
    {"Turquoise", "#40e0d0"},
    {"Aqua", "#00ffff"},
    {"Cyan", "#00ffff"},
    {"Aquamarine", "#7fffd4"},
    {"PaleTurquoise", "#afeeee"},
    {"LightCyan", "#e0ffff"},
    {"Navy", "#000080"},
    {"DarkBlue", "#00008b"},
    {"MediumBlue", "#0000cd"},
    {"Blue", "#0000ff"},
    {"MidnightBlue", "#191970"},
    {"RoyalBlue", "#4169e1"},
    {"SteelBlue", "#4682b4"},
    {"DodgerBlue", "#1e90ff"},
    {"DeepSkyBlue", "#00bfff"},
    {"CornflowerBlue", "#6495ed"},
    {"SkyBlue", "#87ceeb"},
    {"LightSkyBlue", "#87cefa"},
    {"LightSteelBlue", "#b0c4de"},
    {"LightBlue", "#add8e6"},
    {"PowderBlue", "#b0e0e6"},
    {"Indigo", "#4b0082"},
    {"Purple", "#800080"},
    {"DarkMagenta", "#8b008b"},
    {"DarkViolet", "#9400d3"},
    {"DarkSlateBlue", "#483d8b"},
    {"BlueViolet", "#8a2be2"},
    {"DarkOrchid", "#9932cc"},
    {"Fuchsia", "#ff00ff"},
    {"Magenta", "#ff00ff"},
    {"SlateBlue", "#6a5acd"},
    {"MediumSlateBlue", "#7b68ee"},
    {"MediumOrchid", "#ba55d3"},
    {"MediumPurple", "#9370db"},
    {"Orchid", "#da70d6"},
    {"Violet", "#ee82ee"},
    {"Plum", "#dda0dd"},
    {"Thistle", "#d8bfd8"},
    {"Lavender", "#e6e6fa"},
    {"MistyRose", "#ffe4e1"},
    {"AntiqueWhite", "#faebd7"},
    {"Linen", "#faf0e6"},
    {"Beige", "#f5f5dc"},
    {"WhiteSmoke", "#f5f5f5"},
    {"LavenderBlush", "#fff0f5"},
    {"OldLace", "#fdf5e6"},
    {"AliceBlue", "#f0f8ff"},
    {"Seashell", "#fff5ee"},
    {"GhostWhite", "#f8f8ff"},
    {"Honeydew", "#f0fff0"},
    {"FloralWhite", "#fffaf0"},
    {"Azure", "#f0ffff"},
    {"MintCream", "#f5fffa"},
    {"Snow", "#fffafa"},
    {"Ivory", "#fffff0"},
    {"White", "#ffffff"},
    {"Black", "#000000"},
    {"DarkSlateGray", "#2f4f4f"},
    {"DimGray", "#696969"},
    {"SlateGray", "#708090"},
    {"Gray", "#808080"},
    {"LightSlateGray", "#778899"},
    {"DarkGray", "#a9a9a9"},
    {"Silver", "#c0c0c0"},
    {"LightGray", "#d3d3d3"},
    {"Gainsboro", "#dcdcdc"},
}};

}  // namespace

// Appends the parts in output order, so "ff0000" and "#ff0000" give the same tag: WithColor("Hi",
// "ff0000") returns "<color=#ff0000>Hi</color>". The colour is not checked in any way; an empty
// one yields "<color=#>", and a word such as "red" yields "<color=#red>", so callers pass hex
// digits. Both views are copied into the result, which means the caller's buffers need to live
// only until the call returns.
std::string ColorExtensions::WithColor(std::string_view s, std::string_view color) {
  // The value follows the equals sign without quotes, and the tag stays open until the '>' further
  // down, so nothing but the colour may be appended in between.
  std::string tag = "<color=";
  // Only the first character is looked at. The table's values already start with '#' and pass
  // through unchanged, while bare digits from a caller gain one. A leading space would hide the
  // '#' and bring in a second one, as " #fff" becomes "# #fff".
  if (!color.starts_with('#')) tag += '#';
  // Outside the condition above: the colour is appended in both cases, with its letter case and
  // length as given.
  tag += color;
  tag += '>';
  // The text goes in as it is, with no escaping. Tags already in it survive, so calls can be
  // nested: Red("a" + Blue("b") + "c"), with strings joined by the caller, puts the blue pair
  // wholly inside the red one. An empty text still gives a full, empty pair of tags.
  tag += s;
  // The closing tag carries no colour, so it is the same for each call and pairs with the opening
  // tag by nesting alone.
  tag += "</color>";
  return tag;
}

// Hands out a reference to the table itself, not a copy. The table has static storage, so the
// reference and the views in its rows stay valid for the whole run. Since the table's name is
// local to this source file, other files reach the rows through this call. The size 139 is part of
// the return type and must change together with the table's own type and the declaration in the
// header.
const std::array<ColorExtensions::NamedColor, 139>& ColorExtensions::NamedColors() { return NAMED_COLORS; }

// Row 0, the start of a run of members that stand in table order, each one row further than the
// member before. The row numbers are literals and std::array's operator[] promises no range check,
// so a number must stay within 0 to 138. The hex view points at a string literal, so it outlives
// the call to WithColor.
std::string ColorExtensions::MediumVioletRed(std::string_view s) { return WithColor(s, NAMED_COLORS[0].hex); }
// Pinks fill rows 0 to 5, from MediumVioletRed to Pink. To check a member against its row, count
// from the table's first entry as 0: DeepPink is the second entry, hence index 1 and "#ff1493".
std::string ColorExtensions::DeepPink(std::string_view s) { return WithColor(s, NAMED_COLORS[1].hex); }
std::string ColorExtensions::PaleVioletRed(std::string_view s) { return WithColor(s, NAMED_COLORS[2].hex); }
std::string ColorExtensions::HotPink(std::string_view s) { return WithColor(s, NAMED_COLORS[3].hex); }
std::string ColorExtensions::LightPink(std::string_view s) { return WithColor(s, NAMED_COLORS[4].hex); }
std::string ColorExtensions::Pink(std::string_view s) { return WithColor(s, NAMED_COLORS[5].hex); }
// Reds begin here and run to LightSalmon in row 14.
std::string ColorExtensions::DarkRed(std::string_view s) { return WithColor(s, NAMED_COLORS[6].hex); }
// Traced through: Red("Stop") reads row 7, whose hex is "#ff0000"; WithColor finds the '#' in
// place and returns "<color=#ff0000>Stop</color>".
std::string ColorExtensions::Red(std::string_view s) { return WithColor(s, NAMED_COLORS[7].hex); }
std::string ColorExtensions::Firebrick(std::string_view s) { return WithColor(s, NAMED_COLORS[8].hex); }
std::string ColorExtensions::Crimson(std::string_view s) { return WithColor(s, NAMED_COLORS[9].hex); }
std::string ColorExtensions::IndianRed(std::string_view s) { return WithColor(s, NAMED_COLORS[10].hex); }
std::string ColorExtensions::LightCoral(std::string_view s) { return WithColor(s, NAMED_COLORS[11].hex); }
std::string ColorExtensions::Salmon(std::string_view s) { return WithColor(s, NAMED_COLORS[12].hex); }
// The prefix in a name is no measure of brightness. DarkSalmon is "#e9967a" with green at 150,
// above the 128 of Salmon's "#fa8072", so don't derive one shade from another by its name.
std::string ColorExtensions::DarkSalmon(std::string_view s) { return WithColor(s, NAMED_COLORS[13].hex); }
std::string ColorExtensions::LightSalmon(std::string_view s) { return WithColor(s, NAMED_COLORS[14].hex); }
// Oranges take rows 15 to 19. Red stays at 255 in all five, and the shades differ in green and
// blue.
std::string ColorExtensions::OrangeRed(std::string_view s) { return WithColor(s, NAMED_COLORS[15].hex); }
std::string ColorExtensions::Tomato(std::string_view s) { return WithColor(s, NAMED_COLORS[16].hex); }
std::string ColorExtensions::DarkOrange(std::string_view s) { return WithColor(s, NAMED_COLORS[17].hex); }
std::string ColorExtensions::Coral(std::string_view s) { return WithColor(s, NAMED_COLORS[18].hex); }
std::string ColorExtensions::Orange(std::string_view s) { return WithColor(s, NAMED_COLORS[19].hex); }
// Yellows take rows 20 to 29, and PeachPuff and PapyaWhip are filed among them.
std::string ColorExtensions::DarkKhaki(std::string_view s) { return WithColor(s, NAMED_COLORS[20].hex); }
std::string ColorExtensions::Gold(std::string_view s) { return WithColor(s, NAMED_COLORS[21].hex); }
std::string ColorExtensions::Khaki(std::string_view s) { return WithColor(s, NAMED_COLORS[22].hex); }
std::string ColorExtensions::PeachPuff(std::string_view s) { return WithColor(s, NAMED_COLORS[23].hex); }
std::string ColorExtensions::Yellow(std::string_view s) { return WithColor(s, NAMED_COLORS[24].hex); }
std::string ColorExtensions::PaleGoldenrod(std::string_view s) { return WithColor(s, NAMED_COLORS[25].hex); }
std::string ColorExtensions::Moccasian(std::string_view s) { return WithColor(s, NAMED_COLORS[26].hex); }
std::string ColorExtensions::PapyaWhip(std::string_view s) { return WithColor(s, NAMED_COLORS[27].hex); }
std::string ColorExtensions::LemonChiffon(std::string_view s) { return WithColor(s, NAMED_COLORS[28].hex); }
std::string ColorExtensions::LightYellow(std::string_view s) { return WithColor(s, NAMED_COLORS[29].hex); }
// Browns take rows 30 to 46. Maroon is "#800000", red at 128 where Red has 255, with the other two
// channels at zero in both.
std::string ColorExtensions::Maroon(std::string_view s) { return WithColor(s, NAMED_COLORS[30].hex); }
std::string ColorExtensions::Brown(std::string_view s) { return WithColor(s, NAMED_COLORS[31].hex); }
std::string ColorExtensions::SaddleBrown(std::string_view s) { return WithColor(s, NAMED_COLORS[32].hex); }
std::string ColorExtensions::Sienna(std::string_view s) { return WithColor(s, NAMED_COLORS[33].hex); }
std::string ColorExtensions::Chocolate(std::string_view s) { return WithColor(s, NAMED_COLORS[34].hex); }
std::string ColorExtensions::DarkGoldenrod(std::string_view s) { return WithColor(s, NAMED_COLORS[35].hex); }
std::string ColorExtensions::Peru(std::string_view s) { return WithColor(s, NAMED_COLORS[36].hex); }
std::string ColorExtensions::RosyBrown(std::string_view s) { return WithColor(s, NAMED_COLORS[37].hex); }
std::string ColorExtensions::Goldenrod(std::string_view s) { return WithColor(s, NAMED_COLORS[38].hex); }
std::string ColorExtensions::SandyBrown(std::string_view s) { return WithColor(s, NAMED_COLORS[39].hex); }
std::string ColorExtensions::Tan(std::string_view s) { return WithColor(s, NAMED_COLORS[40].hex); }
std::string ColorExtensions::Burlywood(std::string_view s) { return WithColor(s, NAMED_COLORS[41].hex); }
std::string ColorExtensions::Wheat(std::string_view s) { return WithColor(s, NAMED_COLORS[42].hex); }
// Filed with the browns in spite of its name; the whites start only at row 112. The grouping has
// no effect on the result, but it matters when looking for a row by eye.
std::string ColorExtensions::NavajoWhite(std::string_view s) { return WithColor(s, NAMED_COLORS[43].hex); }
std::string ColorExtensions::Bisque(std::string_view s) { return WithColor(s, NAMED_COLORS[44].hex); }
std::string ColorExtensions::BlanchedAlmond(std::string_view s) { return WithColor(s, NAMED_COLORS[45].hex); }
std::string ColorExtensions::Cornsilk(std::string_view s) { return WithColor(s, NAMED_COLORS[46].hex); }
// Greens take rows 47 to 66, among them Olive and MediumAquamarine.
std::string ColorExtensions::DarkGreen(std::string_view s) { return WithColor(s, NAMED_COLORS[47].hex); }
// Gives "#008000", green at 128 of 255. The full-strength "#00ff00" is Lime, eight rows further
// on, so the two are not interchangeable.
std::string ColorExtensions::Green(std::string_view s) { return WithColor(s, NAMED_COLORS[48].hex); }
std::string ColorExtensions::DarkOliveGreen(std::string_view s) { return WithColor(s, NAMED_COLORS[49].hex); }
std::string ColorExtensions::ForestGreen(std::string_view s) { return WithColor(s, NAMED_COLORS[50].hex); }
std::string ColorExtensions::SeaGreen(std::string_view s) { return WithColor(s, NAMED_COLORS[51].hex); }
std::string ColorExtensions::Olive(std::string_view s) { return WithColor(s, NAMED_COLORS[52].hex); }
std::string ColorExtensions::OliveDrab(std::string_view s) { return WithColor(s, NAMED_COLORS[53].hex); }
std::string ColorExtensions::MediumSeaGreen(std::string_view s) { return WithColor(s, NAMED_COLORS[54].hex); }
std::string ColorExtensions::LimeGreen(std::string_view s) { return WithColor(s, NAMED_COLORS[55].hex); }
std::string ColorExtensions::Lime(std::string_view s) { return WithColor(s, NAMED_COLORS[56].hex); }
std::string ColorExtensions::SpringGreen(std::string_view s) { return WithColor(s, NAMED_COLORS[57].hex); }
std::string ColorExtensions::MediumSpringGreen(std::string_view s) { return WithColor(s, NAMED_COLORS[58].hex); }
// Lighter than SeaGreen despite the prefix: "#8fbc8f" against "#2e8b57", higher in each channel.
std::string ColorExtensions::DarkSeaGreen(std::string_view s) { return WithColor(s, NAMED_COLORS[59].hex); }
std::string ColorExtensions::MediumAquamarine(std::string_view s) { return WithColor(s, NAMED_COLORS[60].hex); }
std::string ColorExtensions::YellowGreen(std::string_view s) { return WithColor(s, NAMED_COLORS[61].hex); }
std::string ColorExtensions::LawnGreen(std::string_view s) { return WithColor(s, NAMED_COLORS[62].hex); }
std::string ColorExtensions::Charteuse(std::string_view s) { return WithColor(s, NAMED_COLORS[63].hex); }
std::string ColorExtensions::LightGreen(std::string_view s) { return WithColor(s, NAMED_COLORS[64].hex); }
std::string ColorExtensions::GreenYellow(std::string_view s) { return WithColor(s, NAMED_COLORS[65].hex); }
std::string ColorExtensions::PaleGreen(std::string_view s) { return WithColor(s, NAMED_COLORS[66].hex); }
// Cyans take rows 67 to 78. Teal, "#008080", is Cyan's "#00ffff" with green and blue both at 128
// in place of 255.
std::string ColorExtensions::Teal(std::string_view s) { return WithColor(s, NAMED_COLORS[67].hex); }
std::string ColorExtensions::DarkCyan(std::string_view s) { return WithColor(s, NAMED_COLORS[68].hex); }
std::string ColorExtensions::LightSeaGreen(std::string_view s) { return WithColor(s, NAMED_COLORS[69].hex); }
std::string ColorExtensions::CadetBlue(std::string_view s) { return WithColor(s, NAMED_COLORS[70].hex); }
std::string ColorExtensions::DarkTurquoise(std::string_view s) { return WithColor(s, NAMED_COLORS[71].hex); }
std::string ColorExtensions::MediumTurquoise(std::string_view s) { return WithColor(s, NAMED_COLORS[72].hex); }
std::string ColorExtensions::Turquoise(std::string_view s) { return WithColor(s, NAMED_COLORS[73].hex); }
// Aqua and Cyan have a row each but the same value, "#00ffff", so their tags are identical. A
// search of the table by hex value would meet Aqua first, in row 74.
std::string ColorExtensions::Aqua(std::string_view s) { return WithColor(s, NAMED_COLORS[74].hex); }
std::string ColorExtensions::Cyan(std::string_view s) { return WithColor(s, NAMED_COLORS[75].hex); }
std::string ColorExtensions::Aquamarine(std::string_view s) { return WithColor(s, NAMED_COLORS[76].hex); }
std::string ColorExtensions::PaleTurquoise(std::string_view s) { return WithColor(s, NAMED_COLORS[77].hex); }
std::string ColorExtensions::LightCyan(std::string_view s) { return WithColor(s, NAMED_COLORS[78].hex); }
// Blues take rows 79 to 93. The first four are pure blue at rising strength: Navy 128, DarkBlue
// 139, MediumBlue 205 and Blue 255.
std::string ColorExtensions::Navy(std::string_view s) { return WithColor(s, NAMED_COLORS[79].hex); }
std::string ColorExtensions::DarkBlue(std::string_view s) { return WithColor(s, NAMED_COLORS[80].hex); }
std::string ColorExtensions::MediumBlue(std::string_view s) { return WithColor(s, NAMED_COLORS[81].hex); }
std::string ColorExtensions::Blue(std::string_view s) { return WithColor(s, NAMED_COLORS[82].hex); }
std::string ColorExtensions::MidnightBlue(std::string_view s) { return WithColor(s, NAMED_COLORS[83].hex); }
std::string ColorExtensions::RoyalBlue(std::string_view s) { return WithColor(s, NAMED_COLORS[84].hex); }
std::string ColorExtensions::SteelBlue(std::string_view s) { return WithColor(s, NAMED_COLORS[85].hex); }
std::string ColorExtensions::DodgerBlue(std::string_view s) { return WithColor(s, NAMED_COLORS[86].hex); }
std::string ColorExtensions::DeepSkyBlue(std::string_view s) { return WithColor(s, NAMED_COLORS[87].hex); }
std::string ColorExtensions::CornflowerBlue(std::string_view s) { return WithColor(s, NAMED_COLORS[88].hex); }
std::string ColorExtensions::SkyBlue(std::string_view s) { return WithColor(s, NAMED_COLORS[89].hex); }
// Differs from SkyBlue in the blue channel alone: "#87cefa" has 250 there, "#87ceeb" has 235.
std::string ColorExtensions::LightSkyBlue(std::string_view s) { return WithColor(s, NAMED_COLORS[90].hex); }
std::string ColorExtensions::LightSteelBlue(std::string_view s) { return WithColor(s, NAMED_COLORS[91].hex); }
std::string ColorExtensions::LightBlue(std::string_view s) { return WithColor(s, NAMED_COLORS[92].hex); }
std::string ColorExtensions::PowderBlue(std::string_view s) { return WithColor(s, NAMED_COLORS[93].hex); }
// Purples take rows 94 to 111, from Indigo to Lavender.
std::string ColorExtensions::Indigo(std::string_view s) { return WithColor(s, NAMED_COLORS[94].hex); }
std::string ColorExtensions::Purple(std::string_view s) { return WithColor(s, NAMED_COLORS[95].hex); }
std::string ColorExtensions::DarkMagenta(std::string_view s) { return WithColor(s, NAMED_COLORS[96].hex); }
std::string ColorExtensions::DarkViolet(std::string_view s) { return WithColor(s, NAMED_COLORS[97].hex); }
std::string ColorExtensions::DarkSlateBlue(std::string_view s) { return WithColor(s, NAMED_COLORS[98].hex); }
std::string ColorExtensions::BlueViolet(std::string_view s) { return WithColor(s, NAMED_COLORS[99].hex); }
std::string ColorExtensions::DarkOrchid(std::string_view s) { return WithColor(s, NAMED_COLORS[100].hex); }
// The second pair that shares a value: Fuchsia in row 101 and Magenta in row 102 are both
// "#ff00ff". Both rows must stay, because dropping one would shift the rows of all members after
// it.
std::string ColorExtensions::Fuchsia(std::string_view s) { return WithColor(s, NAMED_COLORS[101].hex); }
std::string ColorExtensions::Magenta(std::string_view s) { return WithColor(s, NAMED_COLORS[102].hex); }
std::string ColorExtensions::SlateBlue(std::string_view s) { return WithColor(s, NAMED_COLORS[103].hex); }
std::string ColorExtensions::MediumSlateBlue(std::string_view s) { return WithColor(s, NAMED_COLORS[104].hex); }
std::string ColorExtensions::MediumOrchid(std::string_view s) { return WithColor(s, NAMED_COLORS[105].hex); }
std::string ColorExtensions::MediumPurple(std::string_view s) { return WithColor(s, NAMED_COLORS[106].hex); }
std::string ColorExtensions::Orchid(std::string_view s) { return WithColor(s, NAMED_COLORS[107].hex); }
std::string ColorExtensions::Violet(std::string_view s) { return WithColor(s, NAMED_COLORS[108].hex); }
std::string ColorExtensions::Plum(std::string_view s) { return WithColor(s, NAMED_COLORS[109].hex); }
std::string ColorExtensions::Thistle(std::string_view s) { return WithColor(s, NAMED_COLORS[110].hex); }
std::string ColorExtensions::Lavender(std::string_view s) { return WithColor(s, NAMED_COLORS[111].hex); }
// Whites take rows 112 to 128 and end with White itself. Many differ by a few steps in one or two
// channels, such as Snow "#fffafa" and FloralWhite "#fffaf0", so a wrong index here is hard to
// notice on screen.
std::string ColorExtensions::MistyRose(std::string_view s) { return WithColor(s, NAMED_COLORS[112].hex); }
std::string ColorExtensions::AntiqueWhite(std::string_view s) { return WithColor(s, NAMED_COLORS[113].hex); }
std::string ColorExtensions::Linen(std::string_view s) { return WithColor(s, NAMED_COLORS[114].hex); }
std::string ColorExtensions::Beige(std::string_view s) { return WithColor(s, NAMED_COLORS[115].hex); }
std::string ColorExtensions::WhiteSmoke(std::string_view s) { return WithColor(s, NAMED_COLORS[116].hex); }
std::string ColorExtensions::LavenderBlush(std::string_view s) { return WithColor(s, NAMED_COLORS[117].hex); }
std::string ColorExtensions::OldLace(std::string_view s) { return WithColor(s, NAMED_COLORS[118].hex); }
std::string ColorExtensions::AliceBlue(std::string_view s) { return WithColor(s, NAMED_COLORS[119].hex); }
std::string ColorExtensions::Seashell(std::string_view s) { return WithColor(s, NAMED_COLORS[120].hex); }
std::string ColorExtensions::GhostWhite(std::string_view s) { return WithColor(s, NAMED_COLORS[121].hex); }
std::string ColorExtensions::Honeydew(std::string_view s) { return WithColor(s, NAMED_COLORS[122].hex); }
std::string ColorExtensions::FloralWhite(std::string_view s) { return WithColor(s, NAMED_COLORS[123].hex); }
std::string ColorExtensions::Azure(std::string_view s) { return WithColor(s, NAMED_COLORS[124].hex); }
std::string ColorExtensions::MintCream(std::string_view s) { return WithColor(s, NAMED_COLORS[125].hex); }
std::string ColorExtensions::Snow(std::string_view s) { return WithColor(s, NAMED_COLORS[126].hex); }
std::string ColorExtensions::Ivory(std::string_view s) { return WithColor(s, NAMED_COLORS[127].hex); }
std::string ColorExtensions::White(std::string_view s) { return WithColor(s, NAMED_COLORS[128].hex); }
// Black opens the greys, rows 129 to 138, which end at Gainsboro's "#dcdcdc".
std::string ColorExtensions::Black(std::string_view s) { return WithColor(s, NAMED_COLORS[129].hex); }
std::string ColorExtensions::DarkSlateGray(std::string_view s) { return WithColor(s, NAMED_COLORS[130].hex); }
std::string ColorExtensions::DimGray(std::string_view s) { return WithColor(s, NAMED_COLORS[131].hex); }
std::string ColorExtensions::SlateGray(std::string_view s) { return WithColor(s, NAMED_COLORS[132].hex); }
// A neutral grey, with 128 in all three channels.
std::string ColorExtensions::Gray(std::string_view s) { return WithColor(s, NAMED_COLORS[133].hex); }
std::string ColorExtensions::LightSlateGray(std::string_view s) { return WithColor(s, NAMED_COLORS[134].hex); }
// Lighter than Gray: "#a9a9a9" is 169 per channel against 128. These are the CSS values, so the
// order is to be kept and not swapped to suit the names.
std::string ColorExtensions::DarkGray(std::string_view s) { return WithColor(s, NAMED_COLORS[135].hex); }
std::string ColorExtensions::Silver(std::string_view s) { return WithColor(s, NAMED_COLORS[136].hex); }
std::string ColorExtensions::LightGray(std::string_view s) { return WithColor(s, NAMED_COLORS[137].hex); }
// Row 138 is the last of the 139. A further colour takes index 139 and needs the array size raised
// wherever it is written; more rows than the size don't compile, while fewer leave empty views at
// the end, which WithColor would turn into "<color=#>".
std::string ColorExtensions::Gainsboro(std::string_view s) { return WithColor(s, NAMED_COLORS[138].hex); }

}  // namespace Corvantis::Util
