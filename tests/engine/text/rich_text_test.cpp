// Tests for engine/text/rich_text.h: how markup splits text into styled runs, and that
// anything not a well-formed known tag stays visible.
#include "engine/text/rich_text.h"

#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/text/utf8.h"

namespace engine {
namespace {

// Feeds markup strings to RichText::Parse and compares the styled runs that come out with tables
// written by hand. RunsOf flattens the parsed result into StyledRun values, which own their text
// and can be compared and printed, so a failing case shows both lists in full. Parsing starts from
// a base style of size 30, white, neither bold nor italic, and the expected relative sizes are
// worked out from that size. The last two tests cover reuse of one RichText object and the colour
// values that the parser turns down.
constexpr float BASE = 30.0f;
constexpr Color WHITE = Color::WHITE;
constexpr Color RED = Color::RED;
constexpr Color GREEN = Color::GREEN;

// The member defaults equal the base style passed to Parse, so an expected run names just what its
// tags change: {"f"} means plain size 30 white text. Changing a default here changes the meaning
// of the whole table.
struct StyledRun {
  std::string text;
  float size = BASE;
  Color color = WHITE;
  bool bold = false;
  bool italic = false;

  friend bool operator==(const StyledRun& a, const StyledRun& b) {
    return a.text == b.text && a.size == b.size && a.color == b.color && a.bold == b.bold &&
           a.italic == b.italic;
  }
  // GoogleTest picks this operator up to print runs when a comparison fails. Bold and italic are
  // printed when set and left out otherwise.
  friend std::ostream& operator<<(std::ostream& out, const StyledRun& r) {
    return out << '"' << r.text << "\" size " << r.size << " color (" << r.color.r << ", "
               << r.color.g << ", " << r.color.b << ", " << r.color.a << ")"
               << (r.bold ? " bold" : "") << (r.italic ? " italic" : "");
  }
};

std::vector<StyledRun> RunsOf(const RichText& rich) {
  std::vector<StyledRun> runs;
  for (const TextRun& run : rich.Runs()) {
    // Runs index the decoded text by code point, not by byte, so the slice is cut first and
    // encoded afterwards. For "<size=70>12</size> 等级" the visible text is "12 等级", and the second
    // run is its last three code points.
    runs.push_back(StyledRun{EncodeUtf8(rich.Text().substr(run.first, run.count)), run.style.size,
                       run.style.color, run.style.bold, run.style.italic});
  }
  return runs;
}

struct MarkupCase {
  // Becomes the suffix of the generated test name, so it must be unique in the table and hold only
  // letters, digits or underscores.
  const char* name;
  std::string text;
  std::vector<StyledRun> expected;
  // Stands last so that cases can leave it out; MarkupOff passes false and expects its tags back
  // as ordinary text.
  bool markup = true;
};

class RichTextParse : public testing::TestWithParam<MarkupCase> {};

TEST_P(RichTextParse, SplitsTextIntoStyledRuns) {
  const MarkupCase& c = GetParam();
  RichText rich;
  rich.Parse(c.text, TextStyle{BASE, WHITE, false, false}, c.markup);
  EXPECT_EQ(RunsOf(rich), c.expected);
}

// The alpha byte 80 in hex is 128, hence 128/255. In the four-digit form each digit is doubled, so
// the final 8 of #0f08 becomes 88 in hex, which is 136/255.
const Color HALF_BLUE{0.0f, 0.0f, 1.0f, 128.0f / 255.0f};

// Sizes resolve against the size in force: from 30, 50% gives 15, 2em gives 60, +10 gives 40 and
// -10 gives 20. The 20px run that follows has that same style, so "d" and "e" come out as one run
// "de". Inside <size=40>, +5 gives 45. A closing tag ends the innermost open tag of its own kind,
// so in the crossed case </b> leaves size 40 in force for "y".
INSTANTIATE_TEST_SUITE_P(
    Markup, RichTextParse,
    testing::Values(
        MarkupCase{"LevelLabel", "<size=70>12</size> 等级", {{"12", 70.0f}, {" 等级"}}},
        MarkupCase{"MiningLabel", "<size=70>等级 7</size>", {{"等级 7", 70.0f}}},
        MarkupCase{"NestedSizeAndColor",
                   "<color=#ff0000>a<size=50>b<color=#00ff00>c</color>d</size>e</color>f",
                   {{"a", BASE, RED},
                    {"b", 50.0f, RED},
                    {"c", 50.0f, GREEN},
                    {"d", 50.0f, RED},
                    {"e", BASE, RED},
                    {"f"}}},
        MarkupCase{"HexWithAlphaAndShortForms",
                   "<color=#0000ff80>x</color><color=#f00>y</color><color=#0f08>z</color>",
                   {{"x", BASE, HALF_BLUE},
                    {"y", BASE, RED},
                    {"z", BASE, Color{0.0f, 1.0f, 0.0f, 136.0f / 255.0f}}}},
        MarkupCase{"NamedAndQuotedColors",
                   "<color=red>r</color><COLOR=\"Green\">g</color><color=yellow>y</color>",
                   {{"r", BASE, RED},
                    {"g", BASE, Color{0.0f, 128.0f / 255.0f, 0.0f, 1.0f}},
                    {"y", BASE, Color{1.0f, 1.0f, 0.0f, 1.0f}}}},
        MarkupCase{"BoldAndItalic",
                   "<b>B<i>BI</i></b><I>i</I>",
                   {{"B", BASE, WHITE, true},
                    {"BI", BASE, WHITE, true, true},
                    {"i", BASE, WHITE, false, true}}},
        MarkupCase{"SizeUnitsAndEqualNeighboursMerge",
                   "<size=50%>a</size><size=2em>b</size><size=+10>c</size><size=-10>d</size>"
                   "<size=20px>e</size>",
                   {{"a", 15.0f}, {"b", 60.0f}, {"c", 40.0f}, {"de", 20.0f}}},
        MarkupCase{"RelativeSizeFollowsTheCurrentOne",
                   "<size=40><size=+5>a</size></size>",
                   {{"a", 45.0f}}},
        MarkupCase{"MalformedTagsShownAsTyped",
                   "<size=abc>a<colour=red>b<size=70 c<size = 70>d<color=#ggg>e<b=1>f<>g</u>h",
                   {{"<size=abc>a<colour=red>b<size=70 c<size = 70>d<color=#ggg>e<b=1>f<>g</u>h"}}},
        MarkupCase{"NonPositiveSizesShownAsTyped",
                   "<size=0>a<size=-40>b<size=+-4>c",
                   {{"<size=0>a<size=-40>b<size=+-4>c"}}},
        MarkupCase{"ComparisonIsNotATag", "a < b > c", {{"a < b > c"}}},
        MarkupCase{"TagCutByALineBreak", "<size=\n70>x", {{"<size=\n70>x"}}},
        MarkupCase{"UnbalancedClosingTagsDropped", "a</size>b</color></b></i>c", {{"abc"}}},
        MarkupCase{"OpenTagsRunToTheEnd", "<size=40>a<color=red>b", {{"a", 40.0f}, {"b", 40.0f, RED}}},
        MarkupCase{"CrossedTagsCloseTheirOwnKind",
                   "<b><size=40>x</b>y</size>z",
                   {{"x", 40.0f, WHITE, true}, {"y", 40.0f}, {"z"}}},
        MarkupCase{"MarkupOff", "<b>x</b>", {{"<b>x</b>"}}, false},
        MarkupCase{"KoreanAndChineseInTags",
                   "<color=red>레벨</color> 等级",
                   {{"레벨", BASE, RED}, {" 等级"}}},
        MarkupCase{"InvalidBytesInsideTags", "<b>\xFF</b>", {{"\xEF\xBF\xBD", BASE, WHITE, true}}},
        MarkupCase{"EmptyTagPairsMakeNoRuns", "<b></b><size=40></size>", {}}),
    [](const testing::TestParamInfo<MarkupCase>& c) { return std::string(c.param.name); });

TEST(RichText, ReparsingReplacesTheContent) {
  RichText rich;
  rich.Parse("<size=70>long text here</size>", TextStyle{}, true);
  // The second text is shorter than the first and has no tags, so characters or runs left over
  // from the first parse would show up in the comparison.
  rich.Parse("Lv 3", TextStyle{BASE, WHITE, false, false}, true);
  EXPECT_EQ(RunsOf(rich), (std::vector<StyledRun>{{"Lv 3"}}));
}

TEST(ParseMarkupColor, RejectsWhatIsNotAColour) {
  // The digit counts here, 0, 2, 5 and 7, fall outside the accepted forms of 3, 4, 6 and 8. The
  // rest are non-hex digits, an unknown name and a quote that is opened but not closed.
  for (const char* value : {"", "#", "#12", "#12345", "#1234567", "#ff00zz", "reddish", "\"red"}) {
    EXPECT_FALSE(ParseMarkupColor(value).has_value()) << value;
  }
}

}  // namespace
}  // namespace engine
