// Level files: a written level reads back unchanged, every broken rule is rejected with one
// line naming the file, and the shipped series meets the rules.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <map>
#include <ostream>
#include <string>
#include <string_view>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "common/log_capture.h"
#include "common/temp_dir.h"
#include "engine/render/camera.h"
#include "engine/transform.h"
#include "game/game_settings.h"
#include "game/level/level_file.h"
#include "game/modes/money/money_game_level_setting.h"
#include "game/game_test_support.h"

namespace {

using namespace Tessellon::Common;
using nlohmann::json;

// The two sword-mode templates the scene registers, looked up by name.
struct Templates {
  // Every Templates object makes its own pair. Templates read back are compared by identity, so a
  // test that expects a level back unchanged must build it and resolve it with the same object.
  engine::TemplateRef enemy = engine::Template::Create("Enemy", [](engine::GameObject&) {});
  engine::TemplateRef boss = engine::Template::Create("Boss", [](engine::GameObject&) {});
  // The lambda keeps a pointer to this object, so the Templates must outlive every resolver taken
  // from it. An unregistered name gives a null reference, which is what the UnknownTemplate case
  // leans on with 'Orc'.
  TemplateResolver Resolver() const {
    return [this](std::string_view name) -> engine::TemplateRef {
      if (name == "Enemy") return enemy;
      if (name == "Boss") return boss;
      return nullptr;
    };
  }
};

// A 3 × 2 level: hero, enemy, wall / boss, empty, a tile of unknown type 7.
LevelInfo SmallLevel(const Templates& t) {
  LevelInfo info;
  // The text cases below search the serialized form of this level for "Level": 12, for the CamPos
  // numbers and for the boss tile's "Level":4. Changing one of these values means changing those
  // search strings too.
  info.Level = 12;
  info.Width = 3;
  info.Height = 2;
  info.CellCount = 6;
  info.LimitCount = 5;
  // 7.3, -0.1 and the tiny and huge numbers below have no short binary form or need an exponent,
  // so a writer that dropped digits would fail the equality checks.
  info.CamPos = {1.5f, 7.3f, -0.1f};
  info.CamRotation = {55.5f, -3.25e-5f, 0.0f};
  info.CamPos_Orthogonal = {1.5f, 1.0e7f, 1.0f};
  info.CamRotation_Orthogonal = {90.0f, 0.0f, 0.0f};
  // Exactly one Player is allowed per level, so the NoPlayer and TwoPlayers cases only have to
  // change a single tile.
  const TileKeyType types[] = {TileKeyType::Player, TileKeyType::Enemy, TileKeyType::Wall,
                               TileKeyType::Enemy,  TileKeyType::None,  TileKeyType{7}};
  for (int i = 0; i < 6; ++i) {
    CellInfo cell;
    // CellIndex is (row, column) and tiles are stored row by row: i = 5 gives row 5 / 3 = 1 and
    // column 5 % 3 = 2.
    cell.Init({static_cast<float>(i / 3), static_cast<float>(i % 3)}, types[i],
              i == 1 ? t.enemy : (i == 3 ? t.boss : nullptr));
    // Only tile 3 carries the boss flag. The enemy gets level 2, the boss level 4 and the other
    // tiles 0, which keeps "Level":4 unique among the tiles.
    cell.SetUnitInfo(i == 3, i == 1 ? 2 : (i == 3 ? 4 : 0));
    info.CellInfos.push_back(cell);
  }
  info.Mesh_Vecties = {{0.0f, 0.0f, 0.0f}, {3.0f, 0.0f, 0.0f}, {0.0f, 0.1f, 2.0f}};
  info.Mesh_UV = {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 0.333f}};
  info.Mesh_Triangles = {0, 2, 1};
  return info;
}

TEST(LevelFile, WritingAndReadingGivesEveryFieldBack) {
  const Templates t;
  const test::TempDir dir;
  const LevelInfo original = SmallLevel(t);
  // Nothing here makes the LevelInfos folder first, so the write also has to cope with a path
  // whose folder the test has not created.
  const auto file = dir / "LevelInfos/Level3.json";
  ASSERT_TRUE(LevelFile::Write(file, original));

  const std::optional<LevelInfo> back = LevelFile::Read(file, t.Resolver());
  // The optional is dereferenced right below, so a failed read has to end the test here.
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, original);
  EXPECT_EQ(back->CellInfos[3].KeyPrefab, t.boss) << "templates come back by identity";
  EXPECT_EQ(static_cast<int>(back->CellInfos[5].Type), 7) << "unknown types are kept";

  // The members carry the field names; templates are stored by name, none as null.
  const json stored = json::parse(test::ReadFileText(file));
  for (const char* name : {"Level", "CellCount", "Height", "Width", "LimitCount", "CamPos",
                           "CamRotation", "CamPos_Orthogonal", "CamRotation_Orthogonal",
                           "CellInfos", "Mesh_Vecties", "Mesh_UV", "Mesh_Triangles"}) {
    EXPECT_TRUE(stored.contains(name)) << name;
  }
  EXPECT_EQ(stored["CellInfos"][3]["KeyPrefab"], "Boss");
  EXPECT_TRUE(stored["CellInfos"][0]["KeyPrefab"].is_null());
  // Tile 4 lies at row 4 / 3 = 1, column 4 % 3 = 1. The JSON library compares numbers by value, so
  // this holds whether the file says 1 or 1.0.
  EXPECT_EQ(stored["CellInfos"][4]["CellIndex"], json::parse("[1, 1]"));
}

// One edit to the parsed form of a valid level, together with the text its rejection must contain.
struct BrokenCase {
  const char* name;
  std::function<void(json&)> breakIt;
  const char* rule;  // part of the one error line
};

// Each case edits a fresh copy of the small level, so tile 1 is the enemy, 3 the boss and 4 empty
// floor. Limits are probed just outside: 2147483648 is one more than an int holds, and
// 3.4028236e38 fits a double but exceeds the largest float. TwoPlayers turns tile 4 into a second
// hero beside tile 0, hence "found 2".
const BrokenCase BROKEN_CASES[] = {
    {"TopLevelNotAnObject", [](json& j) { j = json::array(); }, "does not hold a JSON object"},
    {"MissingMember", [](json& j) { j.erase("Width"); }, "member 'Width' is missing"},
    {"TextForInteger", [](json& j) { j["Width"] = "3"; }, "'Width' must be a 32-bit integer"},
    {"FractionForInteger", [](json& j) { j["Level"] = 2.5; }, "'Level' must be a 32-bit integer"},
    {"IntegerOverflow", [](json& j) { j["LimitCount"] = 2147483648LL; }, "'LimitCount' must be"},
    {"ShortVector", [](json& j) { j["CamPos"] = json::parse("[1, 2]"); },
     "'CamPos' must be an array of 3 numbers"},
    {"TilesNotAList", [](json& j) { j["CellInfos"] = json::object(); },
     "'CellInfos' must be an array"},
    {"TileMissingMember", [](json& j) { j["CellInfos"][2].erase("Level"); },
     "CellInfos[2].Level is missing"},
    {"BossFlagNotBool", [](json& j) { j["CellInfos"][1]["IsBoss"] = "yes"; },
     "CellInfos[1].IsBoss must be true or false"},
    {"TemplateNotAName", [](json& j) { j["CellInfos"][1]["KeyPrefab"] = 5; },
     "CellInfos[1].KeyPrefab must be a template name or null"},
    {"UnknownTemplate", [](json& j) { j["CellInfos"][1]["KeyPrefab"] = "Orc"; },
     "CellInfos[1].KeyPrefab names an unknown template 'Orc'"},
    {"EnemyWithoutTemplate", [](json& j) { j["CellInfos"][1]["KeyPrefab"] = nullptr; },
     "CellInfos[1] is an Enemy tile without a template"},
    {"WidthZero", [](json& j) { j["Width"] = 0; }, "Width must be 1 to 20 (is 0)"},
    {"HeightOver20",
     [](json& j) {
       // A 1 × 21 board also disagrees with the stored CellCount of 6. As one line naming the
       // height is expected, the range rule has to be reported ahead of the count rule.
       j["Height"] = 21;
       j["Width"] = 1;
     },
     "Height must be 1 to 20 (is 21)"},
    {"CountNotWidthTimesHeight", [](json& j) { j["CellCount"] = 5; },
     "CellCount (5) must equal Width x Height (6)"},
    {"TileListShort", [](json& j) { j["CellInfos"].erase(5); },
     "CellInfos holds 5 entries, CellCount is 6"},
    {"NoPlayer", [](json& j) { j["CellInfos"][0]["Type"] = 0; },
     "exactly one Player tile is needed (found 0)"},
    {"TwoPlayers", [](json& j) { j["CellInfos"][4]["Type"] = 1; },
     "exactly one Player tile is needed (found 2)"},
    {"MeshIndexNotInteger", [](json& j) { j["Mesh_Triangles"][0] = 1.5; },
     "Mesh_Triangles[0] must be a 32-bit integer"},
    {"MeshVertexNotNumbers", [](json& j) { j["Mesh_Vecties"][1] = json::parse("[1, \"a\", 3]"); },
     "Mesh_Vecties[1] must be an array of 3 numbers"},
    {"MeshNotAList", [](json& j) { j["Mesh_UV"] = 0; }, "member 'Mesh_UV' must be an array"},
    {"BeyondTheLargestFloat", [](json& j) { j["CamPos"][1] = 3.4028236e38; },
     "'CamPos' must be an array of 3 numbers"},
    // Levels are 0 to 1000000: far inside the int range even summed over a whole board.
    {"LevelBelowZero", [](json& j) { j["Level"] = -1; }, "Level must be 0 to 1000000 (is -1)"},
    {"LevelAtTheIntLimit", [](json& j) { j["Level"] = std::numeric_limits<int>::max(); },
     "Level must be 0 to 1000000 (is 2147483647)"},
    {"EnemyLevelJustOverTheRange", [](json& j) { j["CellInfos"][1]["Level"] = 1000001; },
     "CellInfos[1].Level must be 0 to 1000000 (is 1000001)"},
    {"EnemyLevelAtTheIntLimit",
     [](json& j) { j["CellInfos"][1]["Level"] = std::numeric_limits<int>::max(); },
     "CellInfos[1].Level must be 0 to 1000000 (is 2147483647)"},
    {"BossLevelAtTheIntMinimum",
     [](json& j) { j["CellInfos"][3]["Level"] = std::numeric_limits<int>::min(); },
     "CellInfos[3].Level must be 0 to 1000000 (is -2147483648)"},
    {"FloorLevelAtTheIntLimit",
     [](json& j) { j["CellInfos"][4]["Level"] = std::numeric_limits<int>::max(); },
     "CellInfos[4].Level must be 0 to 1000000"},
};

// GoogleTest finds this overload through the parameter's namespace and prints the case name in
// failures; without it the struct would show up as raw bytes.
void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }

class LevelFileRejects : public testing::TestWithParam<BrokenCase> {};

// Reading `text` from a file fails with exactly one line, naming the file and holding `rule`,
// logged as an error or handed back through the error slot.
void ExpectOneErrorLine(const std::string& text, const char* rule) {
  // These templates need not be the ones the text was made from, since the text holds only names
  // and no level is compared here.
  const Templates t;
  const test::TempDir dir;
  const auto file = dir / "Level9.json";
  test::WriteFileText(file, text);

  // Capturing starts once the file is written, so the entries counted below belong to the reads.
  test::LogCapture log;
  EXPECT_FALSE(LevelFile::Read(file, t.Resolver()).has_value());
  // Fatal, because the messages below index the first entry. It leaves only this helper, which is
  // why the helper checks nothing later tests depend on.
  ASSERT_EQ(log.Entries().size(), 1u);
  EXPECT_EQ(log.Count(engine::LogType::Error, rule), 1) << log.Entries()[0].condition;
  EXPECT_TRUE(log.Contains(fmt::format("[LevelFile] {}: ", file.string())))
      << log.Entries()[0].condition;

  // The same file is read again, now with a slot for the message. The log must stay at the single
  // entry left by the first read.
  std::string error;
  EXPECT_FALSE(LevelFile::Read(file, t.Resolver(), &error).has_value());
  EXPECT_NE(error.find(rule), std::string::npos) << error;
  EXPECT_EQ(log.Entries().size(), 1u) << "with an error slot nothing more is logged";
}

TEST_P(LevelFileRejects, WithOneErrorLineNamingTheFileAndTheRule) {
  const Templates t;
  // The edit works on parsed JSON and the result is dumped again, so these cases can only express
  // what a JSON value can hold. Damage beyond that is done on the text itself further down.
  json broken = json::parse(LevelFile::Serialize(SmallLevel(t)));
  GetParam().breakIt(broken);
  ExpectOneErrorLine(broken.dump(), GetParam().rule);
}

// The case name becomes part of the test name, so entries in the table need unique names made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Rules, LevelFileRejects, testing::ValuesIn(BROKEN_CASES),
                         [](const auto& param) { return std::string(param.param.name); });

// Text no JSON value can hold: numbers beyond a double and nesting past the loader's limit.
struct BrokenTextCase {
  const char* name;
  // Takes the serialized level and returns the damaged text, with no JSON parsing in between.
  std::function<std::string(const std::string& text)> breakIt;
  const char* rule;
};

// `text` with the first `from` replaced by `to`.
std::string Replaced(std::string text, std::string_view from, std::string_view to) {
  // Only the first match is replaced. Top-level members are written with a space after the colon
  // and tile members without, so "Level": 12 cannot hit a tile.
  const std::size_t at = text.find(from);
  // If the serialized layout ever changes, the pattern is no longer found and the case fails here
  // instead of quietly testing an intact level. The check that follows keeps replace from throwing
  // on npos.
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// Nested(2, "[", "0", "]") gives [[0]]. An empty `inner` leaves the innermost pair empty, and
// `depth` counts the opening marks.
std::string Nested(int depth, std::string_view open, std::string_view inner,
                   std::string_view close) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += open;
  text += inner;
  for (int i = 0; i < depth; ++i) text += close;
  return text;
}

// The number cases expect the offending literal quoted exactly as the text spells it, so 1E400
// keeps its capital E. The nesting cases run from one level over the limit to 100000 levels.
const BrokenTextCase BROKEN_TEXT_CASES[] = {
    {"CamPosBeyondADouble",
     [](const std::string& text) {
       // The whole array is swapped, and only its last number is beyond a double; the first two
       // stay valid so that the message can only come from 1E400.
       return Replaced(text, R"("CamPos": [1.5,7.3,-0.1])", R"("CamPos": [1.5, 8.07, 1E400])");
     },
     "a number is out of range (number overflow parsing '1E400')"},
    {"LevelBeyondADouble",
     [](const std::string& text) { return Replaced(text, R"("Level": 12)", R"("Level": 1e309)"); },
     "a number is out of range (number overflow parsing '1e309')"},
    {"TileLevelBelowTheLowestDouble",
     [](const std::string& text) { return Replaced(text, R"("Level":4)", R"("Level":-1e309)"); },
     "a number is out of range (number overflow parsing '-1e309')"},
    {"MeshNestedDeeply",
     [](const std::string& text) {
       // The deep value becomes the first element and the added comma joins it to the original
       // list, so the text stays well-formed and depth is its only fault at this stage.
       return Replaced(text, R"("Mesh_UV": [)",
                       R"("Mesh_UV": [)" + Nested(100000, "[", "0", "]") + ",");
     },
     "values are nested deeper than 32 levels"},
    {"ObjectsNestedDeeply",
     [](const std::string& text) {
       // "Extra" is not a member of a level, which shows that the depth limit covers ignored
       // members as well.
       return Replaced(text, R"("Level": 12)",
                       R"("Level": 12, "Extra": )" + Nested(100000, R"({"a": )", "0", "}"));
     },
     "values are nested deeper than 32 levels"},
    {"OnlyOpeningBrackets",
     [](const std::string&) { return std::string(100000, '['); },
     "values are nested deeper than 32 levels"},
    {"OneLevelTooDeep",
     [](const std::string& text) {
       // The level's own object counts as the first level: 1 + 32 arrays makes 33, one over the
       // limit. The accepted counterpart below uses 31 arrays.
       return Replaced(text, R"("Level": 12)",
                       R"("Level": 12, "Extra": )" + Nested(32, "[", "", "]"));
     },
     "values are nested deeper than 32 levels"},
};

void PrintTo(const BrokenTextCase& c, std::ostream* os) { *os << c.name; }

class LevelFileRejectsText : public testing::TestWithParam<BrokenTextCase> {};

TEST_P(LevelFileRejectsText, WithOneErrorLineNamingTheFileAndTheRule) {
  const Templates t;
  // The text goes into the file as edited. Parsing it here first would already fail on numbers
  // such as 1e309.
  ExpectOneErrorLine(GetParam().breakIt(LevelFile::Serialize(SmallLevel(t))), GetParam().rule);
}

INSTANTIATE_TEST_SUITE_P(Text, LevelFileRejectsText, testing::ValuesIn(BROKEN_TEXT_CASES),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(LevelFile, NestingUpToTheLimitAndUnusedMembersAreAccepted) {
  const Templates t;
  // The level's object plus 31 arrays makes exactly 32 levels, the deepest nesting accepted.
  // Comparing with the small level then shows that "Extra" leaves no trace in the result.
  const std::string text = Replaced(LevelFile::Serialize(SmallLevel(t)), R"("Level": 12)",
                                    R"("Level": 12, "Extra": )" + Nested(31, "[", "", "]"));
  std::string error;
  // Parse works on the text alone; no deep.json exists, and the name serves to label error
  // messages.
  const std::optional<LevelInfo> info = LevelFile::Parse(text, "deep.json", t.Resolver(), &error);
  ASSERT_TRUE(info.has_value()) << error;
  EXPECT_EQ(*info, SmallLevel(t));
}

// Members the game never reads do not stop a level from loading: the template named on a tile
// that is no enemy, and the carried mesh.
TEST(LevelFile, MembersTheGameNeverReadsMayBeAnythingOrMissing) {
  const Templates t;
  const LevelInfo original = SmallLevel(t);
  const json stored = json::parse(LevelFile::Serialize(original));
  // Tiles 0, 2, 4 and 5 are the hero, a wall, floor and a tile of unknown type.
  const json keys[] = {"Enemy", "Boss", "Orc", 5, json::object(), true};
  for (const std::size_t tile : {0u, 2u, 4u, 5u}) {
    for (const json& key : keys) {
      json edited = stored;
      edited["CellInfos"][tile]["KeyPrefab"] = key;
      std::string error;
      const std::optional<LevelInfo> info =
          LevelFile::Parse(edited.dump(), "key.json", t.Resolver(), &error);
      ASSERT_TRUE(info.has_value()) << "tile " << tile << " naming " << key.dump() << ": " << error;
      // The original has no template on these tiles, so equality also means that a valid name such
      // as "Boss" on a wall is dropped rather than kept.
      EXPECT_EQ(*info, original) << "tile " << tile << " naming " << key.dump();
    }
    json edited = stored;
    // Leaving the member out altogether must work like any odd value in it.
    edited["CellInfos"][tile].erase("KeyPrefab");
    EXPECT_TRUE(LevelFile::Parse(edited.dump(), "key.json", t.Resolver()).has_value()) << tile;
  }

  json noMesh = stored;
  for (const char* name : {"Mesh_Vecties", "Mesh_UV", "Mesh_Triangles"}) noMesh.erase(name);
  std::string error;
  const std::optional<LevelInfo> info =
      LevelFile::Parse(noMesh.dump(), "plain.json", t.Resolver(), &error);
  ASSERT_TRUE(info.has_value()) << error;
  // A missing mesh member reads as an empty list, so the expected level is the original with its
  // three lists cleared.
  LevelInfo withoutMesh = original;
  withoutMesh.Mesh_Vecties.clear();
  withoutMesh.Mesh_UV.clear();
  withoutMesh.Mesh_Triangles.clear();
  EXPECT_EQ(*info, withoutMesh);
  // A level without a mesh must also survive being written out and read again, with the lists
  // still empty.
  const std::optional<LevelInfo> back =
      LevelFile::Parse(LevelFile::Serialize(*info), "plain.json", t.Resolver());
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, withoutMesh);
}

// The ends of every range read back exactly as written.
TEST(LevelFile, TheEndsOfEveryRangeComeBackUnchanged) {
  const Templates t;
  LevelInfo edge = SmallLevel(t);
  // The highest level is tried on the board and on an enemy, and zero, the lowest, on the boss.
  edge.Level = LevelFile::MAX_LEVEL;
  edge.CellInfos[1].Level = LevelFile::MAX_LEVEL;
  edge.CellInfos[3].Level = 0;
  // LimitCount is bound only by the int type, so even its minimum is accepted.
  edge.LimitCount = std::numeric_limits<int>::min();
  // The smallest denormal would turn into zero, and the largest float into an overflow, if the
  // text were rounded on the way out or in.
  edge.CamPos = {std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest(),
                 std::numeric_limits<float>::denorm_min()};
  edge.CamRotation = {-std::numeric_limits<float>::min(), 1.0e9f, -0.0f};
  // Triangle indices are not checked against the vertex list: with three vertices, the largest and
  // smallest int still load.
  edge.Mesh_Triangles = {std::numeric_limits<int>::max(), std::numeric_limits<int>::min()};
  std::string error;
  const std::optional<LevelInfo> back =
      LevelFile::Parse(LevelFile::Serialize(edge), "edge.json", t.Resolver(), &error);
  ASSERT_TRUE(back.has_value()) << error;
  EXPECT_EQ(*back, edge);
}

TEST(LevelFile, FailuresToReadOrWriteAreReported) {
  const Templates t;
  const test::TempDir dir;
  // The slot is reused by all four failures. Each check looks for a different phrase, so a message
  // left from an earlier step cannot satisfy a later one.
  std::string error;
  EXPECT_FALSE(LevelFile::Parse("{\"Level\": 1,", "cut.json", t.Resolver(), &error));
  EXPECT_NE(error.find("[LevelFile] cut.json: not valid JSON"), std::string::npos) << error;

  EXPECT_FALSE(LevelFile::Read(dir / "absent.json", t.Resolver(), &error));
  EXPECT_NE(error.find("cannot read the file"), std::string::npos) << error;

  // A plain file stands where the path needs a folder, so Level1.json cannot be created.
  test::WriteFileText(dir / "blocker", "a file, not a folder");
  EXPECT_FALSE(LevelFile::Write(dir / "blocker/Level1.json", SmallLevel(t), &error));
  EXPECT_NE(error.find("cannot write the file"), std::string::npos) << error;

  LevelInfo infinite = SmallLevel(t);
  // JSON has no way to write infinity, and the JSON library would put null in its place, which
  // could not be read back as a number. The write therefore has to refuse it.
  infinite.CamPos.y = std::numeric_limits<float>::infinity();
  EXPECT_FALSE(LevelFile::Write(dir / "inf.json", infinite, &error));
  EXPECT_NE(error.find("not a finite number"), std::string::npos) << error;
}

TEST(ShippedLevels, FormOneValidSeriesOfFortyGrowingFromThreeByFiveToTenByFourteen) {
  const std::filesystem::path assets = test::GameAssetsDir();
  if (assets.empty()) GTEST_SKIP() << "the test build does not know the staged assets";
  const Templates t;
  std::vector<LevelInfo> levels;
  // Files are numbered from 1 and the loop ends at the first missing number. A gap before Level40
  // would cut the series short and fail the count below.
  for (int n = 1;; ++n) {
    const auto file = assets / fmt::format("LevelInfos/Level{}.json", n);
    if (!std::filesystem::exists(file)) break;
    std::string error;
    std::optional<LevelInfo> info = LevelFile::Read(file, t.Resolver(), &error);
    ASSERT_TRUE(info.has_value()) << error;
    levels.push_back(std::move(*info));
  }
  // Fatal, because front() and back() need a non-empty list. More than forty levels would pass as
  // long as the last one is 10 × 14.
  ASSERT_GE(levels.size(), 40u);
  EXPECT_EQ(levels.front().Width, 3);
  EXPECT_EQ(levels.front().Height, 5);
  EXPECT_EQ(levels.back().Width, 10);
  EXPECT_EQ(levels.back().Height, 14);
  int bossLevels = 0;
  for (std::size_t i = 0; i < levels.size(); ++i) {
    const LevelInfo& level = levels[i];
    EXPECT_EQ(level.Level, static_cast<int>(i + 1));
    if (i > 0) {
      // Growth is measured in tiles, so a board may lose a column if it gains enough rows.
      EXPECT_GE(level.CellCount, levels[i - 1].CellCount) << "boards never shrink";
    }
    int enemies = 0;
    int walls = 0;
    bool boss = false;
    for (std::size_t k = 0; k < level.CellInfos.size(); ++k) {
      const CellInfo& cell = level.CellInfos[k];
      const int w = level.Width;
      // The division is done on integers before the cast. With w = 3, tile 7 must sit at row 2,
      // column 1.
      EXPECT_EQ(cell.CellIndex, engine::Vector2(static_cast<float>(static_cast<int>(k) / w),
                                                static_cast<float>(static_cast<int>(k) % w)));
      if (cell.Type == TileKeyType::Enemy) {
        ++enemies;
        // Holds in both directions: a boss flag needs the Boss template, and the Boss template
        // needs the flag. The identity check works because `t` also supplied the resolver.
        EXPECT_EQ(cell.IsBoss, cell.KeyPrefab == t.boss) << "level " << i + 1 << " tile " << k;
        boss = boss || cell.IsBoss;
      }
      walls += cell.Type == TileKeyType::Wall ? 1 : 0;
    }
    EXPECT_GE(enemies, 3) << "level " << i + 1;
    EXPECT_GE(walls, 1) << "level " << i + 1;
    EXPECT_GE(level.LimitCount, 2) << "level " << i + 1;
    // Perspective pose: above the board's middle column, behind its near edge, looking down.
    EXPECT_FLOAT_EQ(level.CamPos.x, static_cast<float>(level.Width) / 2.0f);
    EXPECT_LT(level.CamPos.z, 0.0f);
    EXPECT_GE(level.CamRotation.x, 50.0f);
    EXPECT_LE(level.CamRotation.x, 60.0f);
    EXPECT_EQ(level.CamRotation_Orthogonal, engine::Vector3(90.0f, 0.0f, 0.0f));
    // Counts levels that have a boss, not bosses, so two on one board add one.
    bossLevels += boss ? 1 : 0;
  }
  EXPECT_GE(bossLevels, 38);
}

TEST(ShippedLevels, BothCameraPosesFrameTheBoardBelowTheHudOnAPortraitScreen) {
  const std::filesystem::path assets = test::GameAssetsDir();
  if (assets.empty()) GTEST_SKIP() << "the test build does not know the staged assets";
  const Templates t;
  test::GameTestWorld world;
  // The game scene's camera on a 9:16 portrait screen.
  const GameSettings settings = GameSettings::Load(world->GetResources());
  auto* camera = world->CreateGameObject("Camera")->AddComponent<engine::Camera>();
  camera->SetFieldOfView(settings.camera.fieldOfView);
  // Aspect is width over height, 0.5625 here. The narrow width makes the sides of wide boards the
  // tight fit.
  camera->SetAspect(9.0f / 16.0f);
  // Half a cell of floor shows around the board, and its far edge stays under the stage and
  // remain labels' band across the top fifth of the screen.
  constexpr float MARGIN = 0.5f;
  // Viewport y runs from 0 at the bottom to 1 at the top, so 0.8 leaves the top fifth free.
  constexpr float HUD_BOTTOM = 0.8f;
  constexpr float BAG_AND_PANEL_HEIGHT = 1.3f;  // a bag on its stack and the label above it

  int checked = 0;
  for (int n = 1;; ++n) {
    const auto file = assets / fmt::format("LevelInfos/Level{}.json", n);
    if (!std::filesystem::exists(file)) break;
    std::string error;
    const std::optional<LevelInfo> level = LevelFile::Read(file, t.Resolver(), &error);
    ASSERT_TRUE(level.has_value()) << error;
    const float w = static_cast<float>(level->Width);
    const float h = static_cast<float>(level->Height);
    EXPECT_EQ(level->CamPos.x, w / 2.0f) << "Level" << n << " centred across";
    EXPECT_EQ(level->CamPos_Orthogonal.x, w / 2.0f) << "Level" << n << " centred across";
    const struct {
      const char* name;
      engine::Vector3 position;
      engine::Vector3 rotation;
    } poses[] = {{"perspective", level->CamPos, level->CamRotation},
                 {"top-down", level->CamPos_Orthogonal, level->CamRotation_Orthogonal}};
    for (const auto& pose : poses) {
      camera->GetTransform()->SetPositionAndRotation(pose.position, engine::Euler(pose.rotation));
      // Corners of the floor, widened by the margin: a 3 × 5 board is tested from (-0.5, -0.5) to
      // (3.5, 5.5) in x and z.
      for (const engine::Vector3 corner : {engine::Vector3(-MARGIN, 0.0f, -MARGIN),
                                           engine::Vector3(w + MARGIN, 0.0f, -MARGIN),
                                           engine::Vector3(-MARGIN, 0.0f, h + MARGIN),
                                           engine::Vector3(w + MARGIN, 0.0f, h + MARGIN)}) {
        const engine::Vector3 v = camera->WorldToViewportPoint(corner);
        // z is the distance in front of the camera. A point behind it can still project to x and y
        // between 0 and 1, so z has to be checked as well.
        const bool inView =
            v.z > 0.0f && v.x >= 0.0f && v.x <= 1.0f && v.y >= 0.0f && v.y <= HUD_BOTTOM;
        EXPECT_TRUE(inView) << "Level" << n << " " << pose.name << " pose: corner ("
                            << corner.x << ", " << corner.z << ") at viewport (" << v.x << ", "
                            << v.y << ", " << v.z << ")";
      }
    }
    // The money mode plays the perspective pose with its top labels hidden: every bag on its
    // coin stack, with its level panel, is on screen from the start.
    camera->GetTransform()->SetPositionAndRotation(level->CamPos, engine::Euler(level->CamRotation));
    int maxLevel = 0;
    for (const CellInfo& info : level->CellInfos) maxLevel = std::max(maxLevel, info.Level);
    // MaxUnitLevel is static and outlives this test, so it is saved and put back after the loop.
    // The loop uses only non-fatal checks; an ASSERT in it would return before the value is
    // restored.
    const int savedMax = MoneyGameLevelSetting::MaxUnitLevel;
    MoneyGameLevelSetting::MaxUnitLevel = maxLevel;
    for (const CellInfo& info : level->CellInfos) {
      if (info.Type != TileKeyType::Enemy) continue;
      const float stack = static_cast<float>(MoneyGameLevelSetting::RelativeStack(info.Level)) *
                          settings.coin.height;
      // CellIndex is (row, column), so y becomes world x and x becomes world z, each moved half a
      // cell to the tile's middle: index (2, 1) gives x 1.5 and z 2.5.
      const engine::Vector3 top(info.CellIndex.y + 0.5f, stack + BAG_AND_PANEL_HEIGHT,
                                info.CellIndex.x + 0.5f);
      const engine::Vector3 v = camera->WorldToViewportPoint(top);
      // The limit is 1 rather than HUD_BOTTOM because the top labels are hidden in this mode.
      EXPECT_TRUE(v.z > 0.0f && v.x >= 0.0f && v.x <= 1.0f && v.y <= 1.0f)
          << "Level" << n << ": the bag at (" << info.CellIndex.x << ", " << info.CellIndex.y
          << ") tops out at viewport (" << v.x << ", " << v.y << ")";
    }
    MoneyGameLevelSetting::MaxUnitLevel = savedMax;
    ++checked;
  }
  // Without this the test would pass with no level file found at all.
  EXPECT_GE(checked, 40);
}

}  // namespace
