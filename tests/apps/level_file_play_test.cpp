// Level files the game is handed on the command line: one with members the game never reads
// plays to the same end as the shipped file, and one no JSON value can hold stops the run with
// the loader's line instead of leaving it idle.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app_process.h"
#include "common/temp_dir.h"

namespace {

using nlohmann::json;

// Parsing throws on malformed text, which fails the calling test. Each call parses the file anew,
// so a test may edit its result freely.
json ShippedLevel(const char* name) {
  return json::parse(test::ReadFileText(apptest::GameAssets() / "LevelInfos" / name));
}

TEST(LevelFilePlay, UnreadTemplatesAndNoMeshPlayToTheStoredEnd) {
  const json solutions = apptest::ReadSolutions();
  // Indexing a const json with a missing key is undefined, so the key is checked before `play`
  // reads it.
  ASSERT_TRUE(solutions.contains("Level1"));
  json level = ShippedLevel("Level1.json");
  // Every tile that is no enemy names a template, known or not; the carried mesh is left out.
  int named = 0;
  for (json& tile : level["CellInfos"]) {
    if (tile["Type"] == 2) continue;
    // The counter alternates the two names: the first tile gets "Orc", the second "Enemy", the
    // third "Orc" again.
    tile["KeyPrefab"] = named++ % 2 == 0 ? "Orc" : "Enemy";
  }
  // A missing or empty "CellInfos" would give the loop nothing to rename, and the comparison below
  // would prove little.
  ASSERT_GT(named, 0);
  for (const char* member : {"Mesh_Vecties", "Mesh_UV", "Mesh_Triangles"}) level.erase(member);

  test::TempDir dir;
  const auto file = dir / "Level1.json";
  test::WriteFileText(file, level.dump(2));
  // The lambda returns a value, so it can only use EXPECT checks. Output that is not JSON comes
  // back as a discarded value, which the caller's is_object() check catches.
  const auto play = [&](const std::filesystem::path& levelFile, const std::string& dataDir,
                        int stage) {
    const apptest::RunResult run = apptest::RunTessellon(
        {"--headless", "--data-dir", (dir / dataDir).string(), "--stage", std::to_string(stage),
         "--level-file", levelFile.string(), "--swipes", solutions["Level1"].get<std::string>(),
         "--report", "-"},
        dir.Path());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(apptest::Complaints(run.err).empty()) << run.err;
    return json::parse(run.out, nullptr, false);
  };
  const std::filesystem::path shipped = apptest::GameAssets() / "LevelInfos" / "Level1.json";
  // Each run has its own data folder, such as "edited1" and "shipped1", so nothing saved by one
  // run reaches another.
  for (const int stage : {1, 6}) {
    SCOPED_TRACE(stage);
    const json report = play(file, "edited" + std::to_string(stage), stage);
    ASSERT_TRUE(report.is_object());
    EXPECT_EQ(report["state"], "EndGame");
    EXPECT_EQ(report["result"], "cleared");
    EXPECT_EQ(report["remainEnemies"], 0);
    EXPECT_EQ(report, play(shipped, "shipped" + std::to_string(stage), stage))
        << "the same report as the shipped file";
  }
}

struct UnreadableCase {
  const char* name;
  std::string text;
  const char* rule;
};

TEST(LevelFilePlay, ANumberBeyondADoubleOrDeepNestingStopsTheRunWithTheLoadersLine) {
  // dump() without an indent writes no blanks, which the search for "CamPos":[ relies on.
  std::string level = ShippedLevel("Level1.json").dump();
  const std::size_t camPos = level.find("\"CamPos\":[");
  ASSERT_NE(camPos, std::string::npos);
  std::string huge = level;
  // The edit is made in the text because a json number could not carry 1E400. The + 1 takes the
  // closing bracket too: a key at 10 and a bracket at 30 replace 21 characters.
  huge.replace(camPos, level.find(']', camPos) + 1 - camPos, "\"CamPos\": [1.5, 8.07, 1E400]");
  std::string deep = level;
  // Position 1 is just after the opening brace, and the trailing comma joins the new member to the
  // old first one.
  deep.insert(1, "\"Extra\": " + std::string(100000, '[') + std::string(100000, ']') + ",");

  const UnreadableCase cases[] = {
      {"Huge", huge, "a number is out of range (number overflow parsing '1E400')"},
      {"Deep", deep, "values are nested deeper than 32 levels"},
  };
  for (const UnreadableCase& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    const auto file = dir / "level.json";
    test::WriteFileText(file, c.text);
    const apptest::RunResult run = apptest::RunTessellon(
        {"--headless", "--data-dir", (dir / "data").string(), "--level-file", file.string(),
         "--swipes", "R U", "--report", "-"},
        dir.Path());
    EXPECT_EQ(run.exitCode, 2) << run.err;
    // "--report -" writes to standard output, so empty output shows that no report was made.
    EXPECT_TRUE(run.out.empty()) << run.out;
    EXPECT_NE(run.err.find("[LevelFile] " + file.string() + ": " + c.rule), std::string::npos)
        << run.err;
    EXPECT_EQ(run.err.find("Exception"), std::string::npos) << run.err;
  }
}

}  // namespace
