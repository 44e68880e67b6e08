// Rich-text colour tags: wraps a text in "<color=...>" and "</color>", by hex value or by one
// of the standard named colours.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace Corvantis::Util {

// Wraps text in colour tags without holding any state: the members are static and each tag call
// returns a new string, leaving its input untouched. Callers either give a hex value to WithColor
// or call a member named after a colour, which looks up its value in a constant table and goes
// through WithColor as well, so the tag format is decided in one place. NamedColors shows that
// same table to code that wants to list the colours. No call depends on an earlier one, and the
// results can be nested or joined like other strings.
class ColorExtensions {
 public:
  // Deleted because the class serves only as a scope for static functions; an attempt to create an
  // object fails to compile.
  ColorExtensions() = delete;

  /// "<color=" + color + ">" + s + "</color>", with "#" put in front of a colour without one.
  [[nodiscard]] static std::string WithColor(std::string_view s, std::string_view color);

  /// One member per named colour, each WithColor(s, its "#rrggbb" value).
  [[nodiscard]] static std::string MediumVioletRed(std::string_view s);
  // From here on the members stand in the order of the table's rows, this one reading row 1. The
  // compiler does not check that order; it is what lets declaration, definition and row be
  // compared side by side. A new colour needs all three.
  [[nodiscard]] static std::string DeepPink(std::string_view s);
  [[nodiscard]] static std::string PaleVioletRed(std::string_view s);
  [[nodiscard]] static std::string HotPink(std::string_view s);
  [[nodiscard]] static std::string LightPink(std::string_view s);
  [[nodiscard]] static std::string Pink(std::string_view s);
  [[nodiscard]] static std::string DarkRed(std::string_view s);
  // The pure primary, "#ff0000"; Red("x") gives "<color=#ff0000>x</color>".
  [[nodiscard]] static std::string Red(std::string_view s);
  [[nodiscard]] static std::string Firebrick(std::string_view s);
  [[nodiscard]] static std::string Crimson(std::string_view s);
  [[nodiscard]] static std::string IndianRed(std::string_view s);
  [[nodiscard]] static std::string LightCoral(std::string_view s);
  [[nodiscard]] static std::string Salmon(std::string_view s);
  [[nodiscard]] static std::string DarkSalmon(std::string_view s);
  [[nodiscard]] static std::string LightSalmon(std::string_view s);
  [[nodiscard]] static std::string OrangeRed(std::string_view s);
  [[nodiscard]] static std::string Tomato(std::string_view s);
  [[nodiscard]] static std::string DarkOrange(std::string_view s);
  [[nodiscard]] static std::string Coral(std::string_view s);
  [[nodiscard]] static std::string Orange(std::string_view s);
  [[nodiscard]] static std::string DarkKhaki(std::string_view s);
  [[nodiscard]] static std::string Gold(std::string_view s);
  [[nodiscard]] static std::string Khaki(std::string_view s);
  [[nodiscard]] static std::string PeachPuff(std::string_view s);
  [[nodiscard]] static std::string Yellow(std::string_view s);
  [[nodiscard]] static std::string PaleGoldenrod(std::string_view s);
  [[nodiscard]] static std::string Moccasian(std::string_view s);
  [[nodiscard]] static std::string PapyaWhip(std::string_view s);
  [[nodiscard]] static std::string LemonChiffon(std::string_view s);
  [[nodiscard]] static std::string LightYellow(std::string_view s);
  [[nodiscard]] static std::string Maroon(std::string_view s);
  [[nodiscard]] static std::string Brown(std::string_view s);
  [[nodiscard]] static std::string SaddleBrown(std::string_view s);
  [[nodiscard]] static std::string Sienna(std::string_view s);
  [[nodiscard]] static std::string Chocolate(std::string_view s);
  [[nodiscard]] static std::string DarkGoldenrod(std::string_view s);
  [[nodiscard]] static std::string Peru(std::string_view s);
  [[nodiscard]] static std::string RosyBrown(std::string_view s);
  [[nodiscard]] static std::string Goldenrod(std::string_view s);
  [[nodiscard]] static std::string SandyBrown(std::string_view s);
  [[nodiscard]] static std::string Tan(std::string_view s);
  [[nodiscard]] static std::string Burlywood(std::string_view s);
  [[nodiscard]] static std::string Wheat(std::string_view s);
  [[nodiscard]] static std::string NavajoWhite(std::string_view s);
  [[nodiscard]] static std::string Bisque(std::string_view s);
  [[nodiscard]] static std::string BlanchedAlmond(std::string_view s);
  [[nodiscard]] static std::string Cornsilk(std::string_view s);
  [[nodiscard]] static std::string DarkGreen(std::string_view s);
  // The CSS green, "#008000", at about half strength. For "#00ff00" call Lime.
  [[nodiscard]] static std::string Green(std::string_view s);
  [[nodiscard]] static std::string DarkOliveGreen(std::string_view s);
  [[nodiscard]] static std::string ForestGreen(std::string_view s);
  [[nodiscard]] static std::string SeaGreen(std::string_view s);
  [[nodiscard]] static std::string Olive(std::string_view s);
  [[nodiscard]] static std::string OliveDrab(std::string_view s);
  [[nodiscard]] static std::string MediumSeaGreen(std::string_view s);
  [[nodiscard]] static std::string LimeGreen(std::string_view s);
  // Full green, "#00ff00", the counterpart of Red and Blue at 255.
  [[nodiscard]] static std::string Lime(std::string_view s);
  [[nodiscard]] static std::string SpringGreen(std::string_view s);
  [[nodiscard]] static std::string MediumSpringGreen(std::string_view s);
  [[nodiscard]] static std::string DarkSeaGreen(std::string_view s);
  [[nodiscard]] static std::string MediumAquamarine(std::string_view s);
  [[nodiscard]] static std::string YellowGreen(std::string_view s);
  [[nodiscard]] static std::string LawnGreen(std::string_view s);
  [[nodiscard]] static std::string Charteuse(std::string_view s);
  [[nodiscard]] static std::string LightGreen(std::string_view s);
  [[nodiscard]] static std::string GreenYellow(std::string_view s);
  [[nodiscard]] static std::string PaleGreen(std::string_view s);
  [[nodiscard]] static std::string Teal(std::string_view s);
  [[nodiscard]] static std::string DarkCyan(std::string_view s);
  [[nodiscard]] static std::string LightSeaGreen(std::string_view s);
  [[nodiscard]] static std::string CadetBlue(std::string_view s);
  [[nodiscard]] static std::string DarkTurquoise(std::string_view s);
  [[nodiscard]] static std::string MediumTurquoise(std::string_view s);
  [[nodiscard]] static std::string Turquoise(std::string_view s);
  // Same value as Cyan, "#00ffff"; the two members give equal strings for equal text.
  [[nodiscard]] static std::string Aqua(std::string_view s);
  [[nodiscard]] static std::string Cyan(std::string_view s);
  [[nodiscard]] static std::string Aquamarine(std::string_view s);
  [[nodiscard]] static std::string PaleTurquoise(std::string_view s);
  [[nodiscard]] static std::string LightCyan(std::string_view s);
  [[nodiscard]] static std::string Navy(std::string_view s);
  [[nodiscard]] static std::string DarkBlue(std::string_view s);
  [[nodiscard]] static std::string MediumBlue(std::string_view s);
  [[nodiscard]] static std::string Blue(std::string_view s);
  [[nodiscard]] static std::string MidnightBlue(std::string_view s);
  [[nodiscard]] static std::string RoyalBlue(std::string_view s);
  [[nodiscard]] static std::string SteelBlue(std::string_view s);
  [[nodiscard]] static std::string DodgerBlue(std::string_view s);
  [[nodiscard]] static std::string DeepSkyBlue(std::string_view s);
  [[nodiscard]] static std::string CornflowerBlue(std::string_view s);
  [[nodiscard]] static std::string SkyBlue(std::string_view s);
  [[nodiscard]] static std::string LightSkyBlue(std::string_view s);
  [[nodiscard]] static std::string LightSteelBlue(std::string_view s);
  [[nodiscard]] static std::string LightBlue(std::string_view s);
  [[nodiscard]] static std::string PowderBlue(std::string_view s);
  [[nodiscard]] static std::string Indigo(std::string_view s);
  [[nodiscard]] static std::string Purple(std::string_view s);
  [[nodiscard]] static std::string DarkMagenta(std::string_view s);
  [[nodiscard]] static std::string DarkViolet(std::string_view s);
  [[nodiscard]] static std::string DarkSlateBlue(std::string_view s);
  [[nodiscard]] static std::string BlueViolet(std::string_view s);
  [[nodiscard]] static std::string DarkOrchid(std::string_view s);
  // Same value as Magenta, "#ff00ff", under its other CSS name.
  [[nodiscard]] static std::string Fuchsia(std::string_view s);
  [[nodiscard]] static std::string Magenta(std::string_view s);
  [[nodiscard]] static std::string SlateBlue(std::string_view s);
  [[nodiscard]] static std::string MediumSlateBlue(std::string_view s);
  [[nodiscard]] static std::string MediumOrchid(std::string_view s);
  [[nodiscard]] static std::string MediumPurple(std::string_view s);
  [[nodiscard]] static std::string Orchid(std::string_view s);
  [[nodiscard]] static std::string Violet(std::string_view s);
  [[nodiscard]] static std::string Plum(std::string_view s);
  [[nodiscard]] static std::string Thistle(std::string_view s);
  [[nodiscard]] static std::string Lavender(std::string_view s);
  [[nodiscard]] static std::string MistyRose(std::string_view s);
  [[nodiscard]] static std::string AntiqueWhite(std::string_view s);
  [[nodiscard]] static std::string Linen(std::string_view s);
  [[nodiscard]] static std::string Beige(std::string_view s);
  [[nodiscard]] static std::string WhiteSmoke(std::string_view s);
  [[nodiscard]] static std::string LavenderBlush(std::string_view s);
  [[nodiscard]] static std::string OldLace(std::string_view s);
  [[nodiscard]] static std::string AliceBlue(std::string_view s);
  [[nodiscard]] static std::string Seashell(std::string_view s);
  [[nodiscard]] static std::string GhostWhite(std::string_view s);
  [[nodiscard]] static std::string Honeydew(std::string_view s);
  [[nodiscard]] static std::string FloralWhite(std::string_view s);
  [[nodiscard]] static std::string Azure(std::string_view s);
  [[nodiscard]] static std::string MintCream(std::string_view s);
  [[nodiscard]] static std::string Snow(std::string_view s);
  [[nodiscard]] static std::string Ivory(std::string_view s);
  [[nodiscard]] static std::string White(std::string_view s);
  // Writes an explicit "#000000", which is not the same as leaving the text untagged: untagged
  // text has no colour set by this class.
  [[nodiscard]] static std::string Black(std::string_view s);
  [[nodiscard]] static std::string DarkSlateGray(std::string_view s);
  [[nodiscard]] static std::string DimGray(std::string_view s);
  [[nodiscard]] static std::string SlateGray(std::string_view s);
  [[nodiscard]] static std::string Gray(std::string_view s);
  [[nodiscard]] static std::string LightSlateGray(std::string_view s);
  // "#a9a9a9", a lighter shade than Gray's "#808080", as CSS defines them.
  [[nodiscard]] static std::string DarkGray(std::string_view s);
  [[nodiscard]] static std::string Silver(std::string_view s);
  [[nodiscard]] static std::string LightGray(std::string_view s);
  // The last row, index 138, so the number of named members equals the array size of 139 used
  // below.
  [[nodiscard]] static std::string Gainsboro(std::string_view s);

  // One row of the table. It must be declared ahead of NamedColors, whose return type names it,
  // and be public, since the table is defined outside the class. Both fields are views that own
  // nothing; in the table they point at string literals and so stay valid throughout the run. A
  // row built elsewhere has to keep its characters alive by itself.
  struct NamedColor {
    // A label for listing or display, spelt like the member that uses the row. Tag calls don't
    // read it, so changing it alters what NamedColors reports and leaves the tags as they were.
    std::string_view name;
    // Passed to WithColor as it stands; with the '#' already there, none is added. Two names may
    // share one value, as Aqua and Cyan do, so it can't serve as a unique key.
    std::string_view hex;  // "#rrggbb", lowercase
  };
  /// Every named colour in declaration order, for tools and tests.
  [[nodiscard]] static const std::array<NamedColor, 139>& NamedColors();
};

}  // namespace Corvantis::Util
