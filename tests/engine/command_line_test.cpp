// The command-line parser: argument lists against the expected result or error line, typed
// getters on good, malformed and out-of-range values, and the usage text.
#include "engine/command_line.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/log_capture.h"

namespace {

using engine::CommandLine;

// Exercises engine::CommandLine from declaration to typed value. Most tests build the same five
// options here, feed them arguments through ParseArgs and compare either the Describe text or the
// parser's error line. Parse checks the shape of the arguments, while GetInt, GetFloat and GetPath
// check the value itself, so malformed numbers still parse and are refused later. The getters
// return true for an absent option and leave the output as it was, which lets a caller keep its
// default. The last test builds its own option list, because it checks the declarations
// themselves.
CommandLine MakeParser() {
  return CommandLine("tessellon", {
                                      {"frames", true, "count", "Frames to run, then quit"},
                                      {"stage", true, "id", "Stage to open"},
                                      {"scale", true, "factor", "Window scale"},
                                      {"data-dir", true, "path", "Folder for saves"},
                                      {"headless", false, "", "Run without a window"},
                                  });
}

// Parses `args` (without the program path) as a real argv.
bool ParseArgs(CommandLine& parser, const std::vector<std::string>& args) {
  std::vector<const char*> argv{"/usr/bin/tessellon"};
  // The pointers refer to the strings in args, which must stay alive and unchanged until Parse
  // returns.
  for (const std::string& a : args) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  // As in main, the closing null pointer is not counted: for one argument the vector holds three
  // entries and argc is 2.
  return parser.Parse(static_cast<int>(argv.size() - 1), argv.data());
}

// What the parser holds, in declaration order: "frames=10 headless".
std::string Describe(const CommandLine& parser) {
  std::string text;
  // The fixed list sets the output order, whatever the argument order: "--headless --frames 5
  // --stage=s1" reads "frames=5 stage=s1 headless".
  for (const char* name : {"frames", "stage", "scale", "data-dir", "headless"}) {
    if (!parser.Has(name)) continue;
    if (!text.empty()) text += ' ';
    text += name;
    // This tests whether a value is present, not whether it has text, so an empty value shows as
    // "stage=" while a flag shows just its name.
    if (auto value = parser.Value(name)) text += "=" + *value;
  }
  return text;
}

struct ParseCase {
  std::vector<std::string> args;
  // For a successful parse what Describe() shows; for a failed one the error line.
  bool ok;
  std::string expected;
};

TEST(CommandLineTest, ParsesArgumentLists) {
  // A separate value may start with one dash, as in "-3", but "--headless" after "--frames" counts
  // as a missing value. The joined form accepts even "--frames" as the value and splits at the
  // first equals sign, so "--stage=a=b" gives "a=b". Names are case-sensitive, and repeating an
  // option fails even when both values agree.
  const ParseCase cases[] = {
      {{}, true, ""},
      {{"--frames", "10"}, true, "frames=10"},
      {{"--frames=10"}, true, "frames=10"},
      {{"--headless"}, true, "headless"},
      {{"--headless", "--frames", "5", "--stage=s1"}, true, "frames=5 stage=s1 headless"},
      {{"--stage="}, true, "stage="},
      {{"--stage", ""}, true, "stage="},
      {{"--stage", "-3"}, true, "stage=-3"},
      {{"--stage=a=b"}, true, "stage=a=b"},
      {{"--stage=--frames"}, true, "stage=--frames"},
      {{"--data-dir", "/tmp/my data"}, true, "data-dir=/tmp/my data"},
      {{"--foo"}, false, "tessellon: unknown option '--foo'"},
      {{"--foo=3"}, false, "tessellon: unknown option '--foo'"},
      {{"--FRAMES", "3"}, false, "tessellon: unknown option '--FRAMES'"},
      {{"-f"}, false, "tessellon: unknown option '-f'"},
      {{"-frames", "3"}, false, "tessellon: unknown option '-frames'"},
      {{"--"}, false, "tessellon: unknown option '--'"},
      {{"x"}, false, "tessellon: unexpected argument 'x'"},
      {{"-"}, false, "tessellon: unexpected argument '-'"},
      {{"--frames", "3", "extra"}, false, "tessellon: unexpected argument 'extra'"},
      {{"--frames"}, false, "tessellon: option '--frames' needs a value"},
      {{"--frames", "--headless"}, false, "tessellon: option '--frames' needs a value"},
      {{"--stage", "a", "--stage", "b"}, false, "tessellon: option '--stage' given twice"},
      {{"--stage=a", "--stage=a"}, false, "tessellon: option '--stage' given twice"},
      {{"--headless", "--headless"}, false, "tessellon: option '--headless' given twice"},
      {{"--headless=yes"}, false, "tessellon: option '--headless' does not take a value"},
      {{"--frames", "1", "--bogus"}, false, "tessellon: unknown option '--bogus'"},
  };
  for (const ParseCase& c : cases) {
    std::string shown;
    // The brackets keep empty arguments and embedded spaces visible in a failure message.
    for (const std::string& a : c.args) shown += "[" + a + "]";
    SCOPED_TRACE(shown);
    CommandLine parser = MakeParser();
    const bool ok = ParseArgs(parser, c.args);
    EXPECT_EQ(ok, c.ok);
    if (c.ok) {
      EXPECT_EQ(Describe(parser), c.expected);
      EXPECT_EQ(parser.Error(), "");
    } else {
      EXPECT_EQ(parser.Error(), c.expected);
      // In the case "--frames 1 --bogus" the first option is valid, yet it must be gone once the
      // second one fails.
      EXPECT_EQ(Describe(parser), "") << "a failed parse keeps nothing";
    }
  }
}

TEST(CommandLineTest, ParsingAgainStartsOver) {
  CommandLine parser = MakeParser();
  // The same parser is reused on purpose of the check: an error or value from one call must not
  // show after the next.
  ASSERT_FALSE(ParseArgs(parser, {"--nope"}));
  ASSERT_TRUE(ParseArgs(parser, {"--frames", "3", "--headless"}));
  EXPECT_EQ(parser.Error(), "");
  EXPECT_EQ(Describe(parser), "frames=3 headless");
  ASSERT_TRUE(ParseArgs(parser, {}));
  EXPECT_EQ(Describe(parser), "");
  // A zero count with a null argv succeeds, so Parse must not read the program path
  // unconditionally.
  EXPECT_TRUE(parser.Parse(0, nullptr));
}

TEST(CommandLineTest, FlagsHaveNoValue) {
  CommandLine parser = MakeParser();
  ASSERT_TRUE(ParseArgs(parser, {"--headless", "--frames=7"}));
  EXPECT_TRUE(parser.Has("headless"));
  EXPECT_TRUE(parser.Has("--frames")) << "a leading -- in the name is accepted";
  // Value gives nullopt for a flag that is set, an option not passed and an undeclared name alike;
  // Has tells the first from the others.
  EXPECT_EQ(parser.Value("headless"), std::nullopt);
  EXPECT_EQ(parser.Value("stage"), std::nullopt);
  EXPECT_EQ(parser.Value("undeclared"), std::nullopt);
  EXPECT_FALSE(parser.Has("undeclared"));
}

struct IntCase {
  const char* value;  // nullptr: option absent
  bool ok;
  int out;  // expected out; the untouched sentinel when absent or rejected
};

TEST(CommandLineTest, GetIntChecksFormatAndRange) {
  constexpr int UNTOUCHED = 77;
  // Both bounds are inclusive: 1 and 100000 pass, 0 and 100001 fail. The whole text must be a
  // plain decimal integer, so surrounding spaces, a plus sign, an exponent or a hex prefix is
  // refused, as is a number too large for an int.
  const IntCase cases[] = {
      {nullptr, true, UNTOUCHED},
      {"10", true, 10},
      {"1", true, 1},
      {"100000", true, 100000},
      {"0", false, UNTOUCHED},
      {"-5", false, UNTOUCHED},
      {"100001", false, UNTOUCHED},
      {"99999999999999999999", false, UNTOUCHED},
      {"x", false, UNTOUCHED},
      {"10x", false, UNTOUCHED},
      {"1.5", false, UNTOUCHED},
      {"1e3", false, UNTOUCHED},
      {" 10", false, UNTOUCHED},
      {"10 ", false, UNTOUCHED},
      {"+10", false, UNTOUCHED},
      {"0x10", false, UNTOUCHED},
      {"", false, UNTOUCHED},
  };
  for (const IntCase& c : cases) {
    SCOPED_TRACE(c.value != nullptr ? c.value : "(absent)");
    CommandLine parser = MakeParser();
    std::vector<std::string> args;
    if (c.value != nullptr) args = {std::string("--frames=") + c.value};
    // Parsing succeeds even for "x" or an empty value; the refusal comes from GetInt below.
    ASSERT_TRUE(ParseArgs(parser, args));
    int out = UNTOUCHED;
    EXPECT_EQ(parser.GetInt("frames", out, 1, 100000), c.ok);
    // An absent option returns true and a rejected one false, but both must leave the sentinel 77
    // in place.
    EXPECT_EQ(out, c.out);
    if (c.ok) {
      EXPECT_EQ(parser.Error(), "");
    } else {
      EXPECT_EQ(parser.Error(),
                std::string("tessellon: option '--frames' expects an integer from 1 to 100000, "
                            "got '") + c.value + "'");
    }
  }
}

struct FloatCase {
  const char* value;
  bool ok;
  float out;
};

TEST(CommandLineTest, GetFloatChecksFormatAndRange) {
  constexpr float UNTOUCHED = 7.5f;
  // The range 0.25 to 4 includes both ends. Exponents and a missing leading zero are accepted,
  // while infinities, nan, hex floats, a decimal comma and trailing text are refused. 1e40 is
  // beyond what a float can hold.
  const FloatCase cases[] = {
      {nullptr, true, UNTOUCHED},
      {"1.5", true, 1.5f},
      {"0.25", true, 0.25f},
      {"4", true, 4.0f},
      {"2e0", true, 2.0f},
      {".5", true, 0.5f},
      {"4.0001", false, UNTOUCHED},
      {"0.1", false, UNTOUCHED},
      {"-1", false, UNTOUCHED},
      {"inf", false, UNTOUCHED},
      {"-inf", false, UNTOUCHED},
      {"infinity", false, UNTOUCHED},
      {"nan", false, UNTOUCHED},
      {"1.5x", false, UNTOUCHED},
      {"1,5", false, UNTOUCHED},
      {"0x1p1", false, UNTOUCHED},
      {"1e40", false, UNTOUCHED},
      {"", false, UNTOUCHED},
  };
  for (const FloatCase& c : cases) {
    SCOPED_TRACE(c.value != nullptr ? c.value : "(absent)");
    CommandLine parser = MakeParser();
    std::vector<std::string> args;
    // The value is passed as a separate argument here, so "-1" and the empty string also have to
    // get through Parse in that form.
    if (c.value != nullptr) args = {"--scale", c.value};
    ASSERT_TRUE(ParseArgs(parser, args));
    float out = UNTOUCHED;
    EXPECT_EQ(parser.GetFloat("scale", out, 0.25f, 4.0f), c.ok);
    // Exact comparison works because each expected number, such as 0.25 or 7.5, has an exact
    // binary representation.
    EXPECT_EQ(out, c.out);
    if (!c.ok) {
      EXPECT_EQ(parser.Error(),
                std::string("tessellon: option '--scale' expects a number from 0.25 to 4, got '") +
                    c.value + "'");
    }
  }
}

TEST(CommandLineTest, GetPath) {
  const std::filesystem::path untouched = "/untouched";
  struct Case {
    std::vector<std::string> args;
    bool ok;
    std::filesystem::path out;
  };
  // An absent option succeeds and keeps the old path, whereas an option given with an empty value
  // fails and keeps it too. Spaces and relative paths come through unchanged.
  const Case cases[] = {
      {{}, true, untouched},
      {{"--data-dir", "/srv/tessellon data"}, true, "/srv/tessellon data"},
      {{"--data-dir=relative/dir"}, true, "relative/dir"},
      {{"--data-dir="}, false, untouched},
  };
  for (const Case& c : cases) {
    CommandLine parser = MakeParser();
    ASSERT_TRUE(ParseArgs(parser, c.args));
    std::filesystem::path out = untouched;
    EXPECT_EQ(parser.GetPath("data-dir", out), c.ok);
    EXPECT_EQ(out, c.out);
  }
  CommandLine parser = MakeParser();
  ASSERT_TRUE(ParseArgs(parser, {"--data-dir="}));
  std::filesystem::path out;
  EXPECT_FALSE(parser.GetPath("data-dir", out));
  EXPECT_EQ(parser.Error(), "tessellon: option '--data-dir' expects a path, got an empty value");
}

TEST(CommandLineTest, GettersRefuseUndeclaredOptionsAndFlags) {
  CommandLine parser = MakeParser();
  ASSERT_TRUE(ParseArgs(parser, {"--headless"}));
  // Capturing starts after the parse, so the counts below cover the getter calls.
  test::LogCapture log;
  int number = 3;
  float ratio = 0.5f;
  std::filesystem::path path = "p";
  // Unlike an absent option, an undeclared name or a flag makes the getter return false, log an
  // error and leave the output alone.
  EXPECT_FALSE(parser.GetInt("undeclared", number, 0, 10));
  EXPECT_FALSE(parser.GetFloat("headless", ratio, 0.0f, 1.0f));
  EXPECT_FALSE(parser.GetPath("headless", path));
  EXPECT_EQ(number, 3);
  EXPECT_EQ(ratio, 0.5f);
  EXPECT_EQ(path, "p");
  EXPECT_EQ(log.Count(engine::LogType::Error, "'--undeclared'"), 1);
  // GetFloat and GetPath each log one error for the flag, hence two.
  EXPECT_EQ(log.Count(engine::LogType::Error, "'--headless'"), 2);
}

TEST(CommandLineTest, UsageListsEachOptionOnce) {
  // The capture must exist before the parser, because bad declarations are logged during
  // construction.
  test::LogCapture log;
  CommandLine parser("tessellon", {
                                      {"frames", true, "count", "Frames to run"},
                                      {"--data-dir", true, "", "Folder for saves"},
                                      {"headless", false, "", "No window"},
                                      {"frames", false, "", "A repeated name"},
                                      {"", false, "", "No name"},
                                  });
  EXPECT_EQ(log.Count(engine::LogType::Error), 2) << "the repeated and the empty name";
  // Descriptions line up two spaces after the longest entry: "--data-dir <value>" has 18
  // characters, so the 16 of "--frames <count>" are followed by four spaces. A leading -- in a
  // declared name is not doubled, and an empty value name prints as <value>.
  EXPECT_EQ(parser.Usage(),
            "usage: tessellon [options]\n"
            "  --frames <count>    Frames to run\n"
            "  --data-dir <value>  Folder for saves\n"
            "  --headless          No window\n");
  // The repeated declaration was dropped, so --frames still takes a value.
  EXPECT_TRUE(ParseArgs(parser, {"--frames", "2", "--data-dir=d"}));
  EXPECT_EQ(parser.Value("frames"), "2");
}

}  // namespace
