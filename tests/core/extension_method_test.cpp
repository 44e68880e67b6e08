// The text, list and shuffle helpers of Corvantis::Util::ExtensionMethod, and the field walks
// over a small sample type with one field of every kind.
#include "core/extension_method.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <clocale>
#include <cstdint>
#include <limits>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include "common/log_capture.h"
#include "engine/random.h"

namespace {

using Corvantis::Util::EnumName;
using Corvantis::Util::ExtensionMethod;
using Corvantis::Util::FieldTable;
using engine::LogType;

// --- Value parsers ------------------------------------------------------------------------

struct ParseCase {
  const char* text;
  bool asBool;
  // Zero stands both for text that is not a whole number and for a number that does not fit, so
  // 1.5 and 1e3 expect 0 here.
  int asInt;
  std::int64_t asLong;
  double asDouble;  // FloatValue is checked against the same value rounded to float
};

// Each row feeds one text to all five parsers. Spaces around a value and a leading plus are
// accepted; trailing letters, a double sign, hex and a decimal comma give false or 0. 2147483648
// is one above the largest int, so only the int column drops to 0; 9223372036854775808 is one
// above the largest 64-bit value, so the long column does too. The text 1 is a number but not
// true.
constexpr ParseCase PARSE_CASES[] = {
    {"42", false, 42, 42, 42.0},
    {" -7 ", false, -7, -7, -7.0},
    {"+3", false, 3, 3, 3.0},
    {"1.5", false, 0, 0, 1.5},
    {"-.25", false, 0, 0, -0.25},
    {"1e3", false, 0, 0, 1000.0},
    {"2147483648", false, 0, 2147483648LL, 2147483648.0},
    {"9223372036854775808", false, 0, 0, 9223372036854775808.0},
    {"TRUE", true, 0, 0, 0.0},
    {" false ", false, 0, 0, 0.0},
    {"True", true, 0, 0, 0.0},
    {"yes", false, 0, 0, 0.0},
    {"1", false, 1, 1, 1.0},
    {"abc", false, 0, 0, 0.0},
    {"", false, 0, 0, 0.0},
    {"12abc", false, 0, 0, 0.0},
    {"+-1", false, 0, 0, 0.0},
    {"0x10", false, 0, 0, 0.0},
    {"1,5", false, 0, 0, 0.0},
};

TEST(ExtensionMethodParse, ValueParsersTable) {
  for (const auto& c : PARSE_CASES) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ExtensionMethod::BoolValue(c.text), c.asBool);
    EXPECT_EQ(ExtensionMethod::IntValue(c.text), c.asInt);
    EXPECT_EQ(ExtensionMethod::LongValue(c.text), c.asLong);
    EXPECT_EQ(ExtensionMethod::DoubleValue(c.text), c.asDouble);
    EXPECT_EQ(ExtensionMethod::FloatValue(c.text), static_cast<float>(c.asDouble));
  }
}

// A locale that writes and reads numbers with a decimal comma, as German or French machines do.
struct CommaDecimal : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  // Grouping holds raw counts, so \3 is the byte value 3, not the digit: 1000 prints as 1.000
  // under this facet.
  std::string do_grouping() const override { return "\3"; }
};

// Number code can take its decimal sign from two places: C++ streams use the global std::locale, C
// functions such as strtod use LC_NUMERIC. The test sets both, so a parser leaning on either would
// misread 1.5. Both settings are process-wide, hence the restore at the end.
TEST(ExtensionMethodParse, IgnoresTheMachinesLocale) {
  const std::locale previous = std::locale::global(
      std::locale(std::locale::classic(), new CommaDecimal));  // the locale owns the facet
  // A real comma locale too, when the machine has one installed.
  const std::string previousC = std::setlocale(LC_NUMERIC, nullptr);
  // setlocale returns null and changes nothing for a name that is not installed, so the loop stops
  // at the first that works. With none installed the test goes on with the C++ facet alone.
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8"}) {
    if (std::setlocale(LC_NUMERIC, name) != nullptr) break;
  }
  // The stream must be built after the switch, because a stream takes the global locale when it is
  // constructed.
  std::ostringstream probe;
  probe << 1.5;
  ASSERT_EQ(probe.str(), "1,5") << "the comma locale must be in effect for this test to bite";

  EXPECT_EQ(ExtensionMethod::FloatValue("1.5"), 1.5f);
  EXPECT_EQ(ExtensionMethod::DoubleValue("2.25"), 2.25);
  EXPECT_EQ(ExtensionMethod::FloatValue("1,5"), 0.0f);
  // This locale would read 1.000 as one thousand; the parser refuses the dot in a whole number and
  // gives 0.
  EXPECT_EQ(ExtensionMethod::IntValue("1.000"), 0) << "no thousands grouping either";
  EXPECT_EQ(ExtensionMethod::ToFloatList("1.5;2.5", ';'), (std::vector<float>{1.5f, 2.5f}));

  // The old name was copied into a std::string because a later setlocale call may overwrite the
  // text behind the returned pointer.
  std::setlocale(LC_NUMERIC, previousC.c_str());
  std::locale::global(previous);
}

TEST(ExtensionMethodParse, IntClampLetsTheLowerBoundWin) {
  EXPECT_EQ(ExtensionMethod::IntClamp(5, 0, 3), 3);
  EXPECT_EQ(ExtensionMethod::IntClamp(-5, 0, 3), 0);
  EXPECT_EQ(ExtensionMethod::IntClamp(2, 0, 3), 2);
  // min(2, 1) is 1, then max(1, 5) is 5.
  EXPECT_EQ(ExtensionMethod::IntClamp(2, 5, 1), 5) << "crossed bounds: max(min(i, max), min)";
}

// --- Texts --------------------------------------------------------------------------------

TEST(ExtensionMethodText, EmptyLike) {
  EXPECT_TRUE(ExtensionMethod::IsNullOrEmpty(""));
  // The word null counts as empty only in lower case, and a single space is not trimmed away.
  EXPECT_TRUE(ExtensionMethod::IsNullOrEmpty("null"));
  EXPECT_FALSE(ExtensionMethod::IsNullOrEmpty("NULL"));
  EXPECT_FALSE(ExtensionMethod::IsNullOrEmpty(" "));
  EXPECT_TRUE(ExtensionMethod::IsNullOrEmpty(std::vector<int>{}));
  // A list is judged by its number of entries, not their values, so one zero makes it non-empty.
  EXPECT_FALSE(ExtensionMethod::IsNullOrEmpty(std::vector<int>{0}));
}

// Underscores are dropped and the character after them is raised, as is the first one. A digit
// uses up the raise: x_1y gives X1y, with the y left small. Letters outside ASCII keep their
// bytes, so a leading é stays as it is.
TEST(ExtensionMethodText, ConvertClassString) {
  struct Case {
    const char* in;
    const char* out;
  };
  for (const Case& c :
       {Case{"level_name", "LevelName"}, Case{"a__b", "AB"}, Case{"already", "Already"},
        Case{"_lead", "Lead"}, Case{"trail_", "Trail"}, Case{"x_1y", "X1y"}, Case{"", ""},
        Case{"\xC3\xA9t\xC3\xA9_x", "\xC3\xA9t\xC3\xA9X"}}) {
    EXPECT_EQ(ExtensionMethod::ConvertClassString(c.in), c.out) << c.in;
  }
}

TEST(ExtensionMethodText, ShortCutsAtCharactersNotBytes) {
  EXPECT_EQ(ExtensionMethod::Short("0123456789"), "0123456...");
  // The default length is 7, and a text of exactly that length is returned without dots.
  EXPECT_EQ(ExtensionMethod::Short("0123456"), "0123456");
  EXPECT_EQ(ExtensionMethod::Short("0123456789", 10), "0123456789");
  EXPECT_EQ(ExtensionMethod::Short("abc", 0), "...");
  EXPECT_EQ(ExtensionMethod::Short(""), "");
  // Eight Hangul syllables, three bytes each: the cut keeps seven whole ones.
  const std::string hangul =
      "\xEA\xB0\x80\xEB\x82\x98\xEB\x8B\xA4\xEB\x9D\xBC"
      "\xEB\xA7\x88\xEB\xB0\x94\xEC\x82\xAC\xEC\x95\x84";
  // Seven syllables of three bytes make 21 bytes; cutting at seven bytes would split the third
  // syllable.
  EXPECT_EQ(ExtensionMethod::Short(hangul), hangul.substr(0, 21) + "...");

  test::LogCapture log;
  EXPECT_EQ(ExtensionMethod::Short("abc", -2), "...") << "a negative length reads as 0";
  EXPECT_EQ(log.Count(LogType::Warning, "[Corvantis.Util.ExtensionMethod.Short]"), 1);
}

TEST(ExtensionMethodText, Utf8EscapesEverythingOutsidePrintableAscii) {
  EXPECT_EQ(ExtensionMethod::UTF8("caf\xC3\xA9!"), "caf\\u00e9!");
  EXPECT_EQ(ExtensionMethod::UTF8("a b~"), "a b~");
  // Printable ASCII runs from space to ~, so the tab below it and 7F just above it are both
  // escaped, with four lower-case hex digits.
  EXPECT_EQ(ExtensionMethod::UTF8("\t\x7F"), "\\u0009\\u007f");
  EXPECT_EQ(ExtensionMethod::UTF8("\xEA\xB0\x80"), "\\uac00");
  // U+1F3AE needs a surrogate pair: less 10000 it is F3AE, whose top ten bits (3C) are added to
  // D800 and low ten (3AE) to DC00.
  EXPECT_EQ(ExtensionMethod::UTF8("\xF0\x9F\x8E\xAE"), "\\ud83c\\udfae") << "one per code unit";
}

TEST(ExtensionMethodText, UnicodeKeepsWellFormedTextAndRepairsTheRest) {
  EXPECT_EQ(ExtensionMethod::Unicode("plain \xEA\xB0\x80 \xF0\x9F\x8E\xAE"),
            "plain \xEA\xB0\x80 \xF0\x9F\x8E\xAE");
  // The literals are split because a hex escape takes all hex digits that follow, and b is one.
  // The stray byte FF becomes U+FFFD, and the text around it is kept.
  EXPECT_EQ(ExtensionMethod::Unicode("a\xFF"
                                     "b"),
            "a\xEF\xBF\xBD"
            "b");
}

// --- Lists --------------------------------------------------------------------------------

TEST(ExtensionMethodLists, SplitAndParse) {
  // Number lists skip empty and null entries but keep unreadable ones as 0, so five entries become
  // three. Positions therefore do not match those of ToStringList, which keeps all five.
  EXPECT_EQ(ExtensionMethod::ToIntList("1,,x,null,3"), (std::vector<int>{1, 0, 3}));
  EXPECT_EQ(ExtensionMethod::ToStringList("1,,x,null,3"),
            (std::vector<std::string>{"1", "", "x", "null", "3"}));
  // With ; as separator, 5,6 is one entry, and it does not parse.
  EXPECT_EQ(ExtensionMethod::ToIntList("4;5,6;7", ';'), (std::vector<int>{4, 0, 7}));
  EXPECT_EQ(ExtensionMethod::ToStringList(",", ','), (std::vector<std::string>{"", ""}));
  EXPECT_EQ(ExtensionMethod::ToLongList("9000000000,-1"),
            (std::vector<std::int64_t>{9000000000LL, -1}));
  EXPECT_EQ(ExtensionMethod::ToBoolList("true,FALSE,x,,True"),
            (std::vector<bool>{true, false, false, true}));
  EXPECT_EQ(ExtensionMethod::ToDoubleList("0.5|1e-3", '|'), (std::vector<double>{0.5, 1e-3}));

  // An empty-like text gives no entries at all, not one entry holding that text.
  for (const char* emptyLike : {"", "null"}) {
    EXPECT_TRUE(ExtensionMethod::ToStringList(emptyLike).empty());
    EXPECT_TRUE(ExtensionMethod::ToIntList(emptyLike).empty());
  }
  EXPECT_TRUE(ExtensionMethod::ToStringList("a,b", '\0').empty());
  EXPECT_TRUE(ExtensionMethod::ToFloatList("1,2", '\0').empty());
}

TEST(ExtensionMethodLists, Join) {
  const std::vector<std::string> list{"a", "", "c"};
  EXPECT_EQ(ExtensionMethod::Join(list), "a,,c");
  EXPECT_EQ(ExtensionMethod::Join(list, " | "), "a |  | c");
  EXPECT_EQ(ExtensionMethod::Join(std::vector<std::string>{}), "");
  const std::array<std::string, 2> array{"x", "y"};
  EXPECT_EQ(ExtensionMethod::Join(array, ""), "xy");
  // The round trip works because no entry contains the separator. A list of one empty text would
  // join to an empty text and come back with no entries.
  EXPECT_EQ(ExtensionMethod::ToStringList(ExtensionMethod::Join(list)), list);
}

// --- Shuffles -----------------------------------------------------------------------------

class ExtensionMethodShuffle : public ::testing::Test {
 protected:
  // The tests reseed the engine's shared generator, so its state is saved here and put back in
  // TearDown to leave other tests' draws unaffected.
  void SetUp() override { _saved = engine::Random::Generator().GetState(); }
  void TearDown() override { engine::Random::Generator().SetState(_saved); }

 private:
  engine::RandomGenerator::State _saved{};
};

// Sorts a copy and expects each value to equal its index, so a lost or doubled entry shows: 0, 1,
// 1, 3, 4 fails at index 2. An empty list passes.
template <class List>
bool IsPermutationOfIota(const List& list) {
  std::vector<int> sorted;
  for (const auto& v : list) sorted.push_back(static_cast<int>(v));
  std::sort(sorted.begin(), sorted.end());
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    if (sorted[i] != static_cast<int>(i)) return false;
  }
  return true;
}

TEST_F(ExtensionMethodShuffle, EveryHalfSwapShuffleKeepsTheLastOfFiveAndMixesTheRest) {
  int firstMoved = 0;
  for (std::uint32_t seed = 0; seed < 200; ++seed) {
    // One seeding serves all six shuffles, which draw in turn from the same sequence; their
    // results are therefore checked one by one and not against each other.
    engine::Random::InitState(seed);
    std::vector<std::string> strings{"0", "1", "2", "3", "4"};
    std::array<std::string, 5> stringArray{"0", "1", "2", "3", "4"};
    std::vector<int> ints{0, 1, 2, 3, 4};
    std::array<int, 5> intArray{0, 1, 2, 3, 4};
    std::vector<int> generic{0, 1, 2, 3, 4};
    std::array<int, 5> genericArray{0, 1, 2, 3, 4};
    ExtensionMethod::ShuffleStringList(strings);
    ExtensionMethod::ShuffleStringList(stringArray);
    ExtensionMethod::ShuffleIntList(ints);
    ExtensionMethod::ShuffleIntArray(intArray);
    ExtensionMethod::ShuffleTList(generic);
    ExtensionMethod::ShffleTArray(genericArray);

    EXPECT_EQ(strings.back(), "4");
    EXPECT_EQ(stringArray.back(), "4");
    EXPECT_EQ(ints.back(), 4);
    EXPECT_EQ(intArray.back(), 4);
    EXPECT_EQ(generic.back(), 4);
    EXPECT_EQ(genericArray.back(), 4);
    EXPECT_TRUE(IsPermutationOfIota(ints));
    EXPECT_TRUE(IsPermutationOfIota(intArray));
    EXPECT_TRUE(IsPermutationOfIota(generic));
    EXPECT_TRUE(IsPermutationOfIota(genericArray));
    firstMoved += ints.front() != 0 ? 1 : 0;
  }
  // A shuffle that did nothing would pass the checks above, so the first entry must also have
  // moved in more than half of the 200 seeds.
  EXPECT_GT(firstMoved, 100) << "the shuffles do shuffle";
}

TEST_F(ExtensionMethodShuffle, SmallListsFollowTheirOwnRules) {
  std::array<int, 3> three{0, 1, 2};
  // No seed is set, since the result for two or three entries is fixed.
  ExtensionMethod::ShuffleIntArray(three);
  EXPECT_EQ(three, (std::array<int, 3>{1, 0, 2})) << "2 or 3 entries: 0 and 1 swapped";
  std::array<int, 2> two{0, 1};
  ExtensionMethod::ShuffleIntArray(two);
  EXPECT_EQ(two, (std::array<int, 2>{1, 0}));

  std::vector<int> one{7};
  ExtensionMethod::ShuffleIntList(one);
  ExtensionMethod::ShuffleTList(one);
  ExtensionMethod::ShffleTArray(one);
  EXPECT_EQ(one, std::vector<int>{7});
  std::vector<std::string> none;
  ExtensionMethod::ShuffleStringList(none);
  ExtensionMethod::ShffleTArray(none);
  EXPECT_TRUE(none.empty());

  // The same seed gives the same order: the shuffles draw from the engine's generator only.
  std::vector<int> a{0, 1, 2, 3, 4, 5, 6, 7}, b = a;
  engine::Random::InitState(42);
  ExtensionMethod::ShuffleTList(a);
  // Without this second seeding, b would continue the sequence where a left it.
  engine::Random::InitState(42);
  ExtensionMethod::ShuffleTList(b);
  EXPECT_EQ(a, b);
}

// --- Field walks --------------------------------------------------------------------------

enum class Tint { Red = 0, Green = 1, Blue = 5 };
// The gap between 1 and 5 means a value cannot serve as an index into this table.
constexpr EnumName<Tint> TINT_NAMES[] = {
    {"Red", Tint::Red}, {"Green", Tint::Green}, {"Blue", Tint::Blue}};

struct Sample {
  bool on = false;
  int count = 0;
  std::int64_t big = 0;
  float ratio = 0.0f;
  double precise = 0.0;
  std::string label;
  Tint tint = Tint::Red;
  std::vector<int> extras;

  // The table is built on the first call and shared afterwards. The order of the Add calls is the
  // order in which the fields are printed and encoded.
  static const FieldTable<Sample>& Fields() {
    static const auto table =
        FieldTable<Sample>("Tests.Sample")
            .Add("on", &Sample::on)
            .Add("count", &Sample::count)
            .Add("big", &Sample::big)
            .Add("ratio", &Sample::ratio)
            .Add("precise", &Sample::precise)
            .Add("label", &Sample::label)
            .Add("tint", &Sample::tint, TINT_NAMES)
            .AddOther("extras", [](const Sample& s) {
              // Yields one n per entry, so two extras print as n+n.
              return ExtensionMethod::Join(std::vector<std::string>(s.extras.size(), "n"), "+");
            });
    return table;
  }
};

struct Named {
  int id = 3;
  // Obj2String uses this text as its heading instead of the table's name.
  std::string ToString() const { return "Named#" + std::to_string(id); }
  static const FieldTable<Named>& Fields() {
    static const auto table = FieldTable<Named>("Tests.Named").Add("id", &Named::id);
    return table;
  }
};

// No field keeps its default, so a decode that resets a field can be told from one that leaves it
// alone.
Sample FilledSample() {
  Sample s;
  s.on = true;
  s.count = -3;
  s.big = 9000000000LL;
  s.ratio = 0.1f;
  s.precise = 0.25;
  s.label = "hi";
  s.tint = Tint::Blue;
  s.extras = {1, 2};
  return s;
}

TEST(ExtensionMethodFields, Obj2StringListsEveryFieldInOrder) {
  EXPECT_EQ(ExtensionMethod::Obj2String(FilledSample()),
            "Tests.Sample\non:True\ncount:-3\nbig:9000000000\nratio:0.1\nprecise:0.25\n"
            "label:hi\ntint:Blue\nextras:n+n\n");
  Sample unnamed;
  // No name belongs to 9, so the number itself is printed.
  unnamed.tint = static_cast<Tint>(9);
  EXPECT_NE(ExtensionMethod::Obj2String(unnamed).find("\ntint:9\n"), std::string::npos);
  EXPECT_EQ(ExtensionMethod::Obj2String(Named{}), "Named#3\nid:3\n");
}

TEST(ExtensionMethodFields, EncodeWritesBasicKindsAndNonEmptyTexts) {
  Sample s = FilledSample();
  // The 64-bit, enum and other fields are left out. Members come in table order, where a plain
  // nlohmann::json would sort them by name, and the float is written as 0.1 without the extra
  // digits of its double value.
  EXPECT_EQ(ExtensionMethod::EncodeToJsonClass(s).dump(),
            R"({"on":true,"count":-3,"ratio":0.1,"precise":0.25,"label":"hi"})");
  s.label = "null";
  EXPECT_FALSE(ExtensionMethod::EncodeToJsonClass(s).contains("label"));
  s.label.clear();
  EXPECT_FALSE(ExtensionMethod::EncodeToJsonClass(s).contains("label"));
}

TEST(ExtensionMethodFields, DecodeReadsByNameAndResetsAbsentMembers) {
  struct Case {
    const char* json;
    bool on;
    int count;
    std::int64_t big;
    float ratio;
    const char* label;
    Tint tint;
  };
  // The rows cover, in turn: matching types; texts read as numbers and a number read as text; a
  // fraction cut to 2; values beyond the range held at its limits, with an unknown enum name
  // giving Red; a double too large for float giving infinity, with an unknown member ignored; and
  // an array, which is accepted but has no named members, so the fields read are all reset.
  const Case cases[] = {
      {R"({"on":true,"count":7,"big":9000000000,"ratio":1.5,"label":"x","tint":"Green"})", true, 7,
       9000000000LL, 1.5f, "x", Tint::Green},
      {R"({"on":"TRUE","count":"12","big":"-4","ratio":"2.5","label":7,"tint":5})", true, 12, -4,
       2.5f, "7", Tint::Blue},
      {R"({"count":2.9,"tint":"5"})", false, 2, 0, 0.0f, "", Tint::Blue},
      {R"({"count":1e20,"big":-1e30,"tint":"Purple"})", false, INT32_MAX, INT64_MIN, 0.0f, "",
       Tint::Red},
      {R"({"count":-1e20,"ratio":1e300,"unknown":1})", false, INT32_MIN, 0,
       std::numeric_limits<float>::infinity(), "", Tint::Red},
      {R"([1,2,3])", false, 0, 0, 0.0f, "", Tint::Red},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    Sample s = FilledSample();
    const auto node = nlohmann::json::parse(c.json);
    ASSERT_TRUE(ExtensionMethod::DecodeTo(&node, s));
    EXPECT_EQ(s.on, c.on);
    EXPECT_EQ(s.count, c.count);
    EXPECT_EQ(s.big, c.big);
    EXPECT_EQ(s.ratio, c.ratio);
    EXPECT_EQ(s.label, c.label);
    EXPECT_EQ(s.tint, c.tint);
    EXPECT_EQ(s.precise, 0.25) << "doubles are not read";
    EXPECT_EQ(s.extras, (std::vector<int>{1, 2})) << "other kinds are not touched";
  }
}

TEST(ExtensionMethodFields, DecodeRefusesAMissingNode) {
  test::LogCapture log;
  Sample s = FilledSample();
  EXPECT_FALSE(ExtensionMethod::DecodeTo(static_cast<const nlohmann::json*>(nullptr), s));
  // A default-constructed json holds JSON null, which is refused like a null pointer.
  const nlohmann::json null;
  EXPECT_FALSE(ExtensionMethod::DecodeTo(&null, s));
  EXPECT_EQ(log.Count(LogType::Log, "Not JsonClass!!!"), 2);
  EXPECT_EQ(s.count, -3) << "nothing changed";

  // What Encode writes, Decode reads back (for the kinds both handle).
  const auto encoded = ExtensionMethod::EncodeToJsonClass(FilledSample());
  Sample back;
  ASSERT_TRUE(ExtensionMethod::DecodeTo(&encoded, back));
  EXPECT_EQ(back.on, true);
  EXPECT_EQ(back.count, -3);
  // The nearest float to the written 0.1 is 0.1f again, so exact equality holds.
  EXPECT_EQ(back.ratio, 0.1f);
  EXPECT_EQ(back.label, "hi");
}

}  // namespace
