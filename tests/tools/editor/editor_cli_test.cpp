// tessellon-editor driven through its command line: a scripted edit saves a level that the
// level tool validates and the game clears along the solver's line, test-play comes back to
// the edit, and files that are not levels or folders that cannot be written lose nothing.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app_process.h"
#include "common/temp_dir.h"
#include "screenshot_check.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

apptest::RunResult RunEditor(std::vector<std::string> args, const fs::path& dir) {
  args.insert(args.begin(), TESSELLON_EDITOR_EXE);
  return apptest::Run(args, apptest::QuietEnvironment(), dir);
}

json ReportOf(const apptest::RunResult& run) {
  return json::parse(run.out, nullptr, false);
}

// A 6 x 6 level painted as a designer would: the hero in a corner, a wall run dragged across,
// enemies (one raised to level 3 on its tile, the next painted at that level) and a boss at
// level 2 that the hero must grow before it meets; then the cameras framed, LimitCount set to
// the par and the level saved.
constexpr const char* PAINT =
    "key 1; click 0,0; "
    "key 2; drag 2,1 2,4; "
    "key 3; click 0,5; click 5,5; key plus; key plus; "
    "click 5,0; "
    "key 4; click 3,0; key minus; "
    "key f; key l; key ctrl+s";

TEST(EditorCommandLine, AScriptedEditSavesALevelThatValidatesAndClearsAlongItsLine) {
  test::TempDir dir;
  const apptest::RunResult edit =
      RunEditor({"--headless", "--data-dir", (dir / "data").string(), "--levels-dir",
                 dir.Path().string(), "--script", PAINT, "--report", "-"},
                dir.Path());
  ASSERT_EQ(edit.exitCode, 0) << edit.err;
  EXPECT_TRUE(apptest::Complaints(edit.err).empty()) << edit.err;
  const json report = ReportOf(edit);
  ASSERT_TRUE(report.is_object()) << edit.out;
  const fs::path file = dir / "Level1.json";
  EXPECT_EQ(report["file"], file.string());
  EXPECT_EQ(report["dirty"], false) << report["message"];
  EXPECT_EQ(report["rows"], json({"H....e", "......", ".####.", "B.....", "......", "e....e"}));
  ASSERT_EQ(report["enemies"].size(), 4u);
  EXPECT_EQ(report["enemies"][1], json({{"cell", {3, 0}}, {"level", 2}, {"boss", true}}));
  EXPECT_EQ(report["enemies"][3], json({{"cell", {5, 5}}, {"level", 3}, {"boss", false}}));
  ASSERT_EQ(report["checks"]["state"], "solved") << report["checks"];
  EXPECT_EQ(report["checks"]["problem"], "");
  const int par = report["checks"]["par"].get<int>();
  EXPECT_EQ(report["limitCount"], par);
  const std::string line = report["checks"]["line"].get<std::string>();

  const apptest::RunResult validate =
      apptest::Run({TESSELLON_LEVELS_EXE, "validate", file.string()}, {}, dir.Path());
  EXPECT_EQ(validate.exitCode, 0) << validate.out << validate.err;

  for (const int stage : {1, 6}) {
    SCOPED_TRACE(stage);
    const apptest::RunResult play = apptest::RunTessellon(
        {"--headless", "--data-dir", (dir / ("game" + std::to_string(stage))).string(), "--stage",
         std::to_string(stage), "--level-file", file.string(), "--swipes", line, "--report", "-"},
        dir.Path());
    ASSERT_EQ(play.exitCode, 0) << play.err;
    const json game = json::parse(play.out, nullptr, false);
    EXPECT_EQ(game["result"], "cleared") << play.out;
    EXPECT_EQ(game["swipesMoved"], par);
  }

  // The saved file opened again, played in the editor's own test-play in each presentation,
  // and Escape: back in the editor with the level as it was.
  for (const char* key : {"f5", "f6"}) {
    SCOPED_TRACE(key);
    std::string script = std::string("key ") + key;
    for (char swipe : line) {
      if (swipe != ' ') script += std::string("; swipe ") + swipe;
    }
    const apptest::RunResult played =
        RunEditor({file.string(), "--headless", "--data-dir", (dir / "data").string(), "--script",
                   script + "; wait 240", "--report", "-"},
                  dir.Path());
    ASSERT_EQ(played.exitCode, 0) << played.err;
    EXPECT_TRUE(apptest::Complaints(played.err).empty()) << played.err;
    const json during = ReportOf(played);
    EXPECT_EQ(during["scene"], "game");
    EXPECT_EQ(during["game"]["mode"], std::string(key) == "f5" ? "Mining" : "Money");
    EXPECT_EQ(during["game"]["result"], "cleared") << during["game"];

    const apptest::RunResult back =
        RunEditor({file.string(), "--headless", "--data-dir", (dir / "data").string(), "--script",
                   std::string("key ") + key + "; swipe u; key escape", "--report", "-"},
                  dir.Path());
    ASSERT_EQ(back.exitCode, 0) << back.err;
    const json after = ReportOf(back);
    EXPECT_EQ(after["scene"], "editor");
    EXPECT_EQ(after["rows"], report["rows"]);
    EXPECT_EQ(after["dirty"], false);
  }
}

TEST(EditorCommandLine, AFileThatIsNotALevelIsRefusedAndLeftAsItWas) {
  test::TempDir dir;
  const fs::path notes = dir / "notes.json";
  test::WriteFileText(notes, "{\"shopping\": [\"eggs\"]}");
  const fs::path fifo = dir / "pipe.json";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    fs::path file;
    const char* says;
  };
  for (const Case& c : {Case{notes, "is not a level this editor can open"},
                        Case{fifo, "is not a level file"}, Case{dir.Path(), "is not a level file"}}) {
    SCOPED_TRACE(c.file.string());
    const apptest::RunResult run =
        RunEditor({c.file.string(), "--headless", "--data-dir", (dir / "data").string(), "--script",
                   "key 1; click 0,0; key ctrl+s"},
                  dir.Path());
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
  }
  EXPECT_EQ(test::ReadFileText(notes), "{\"shopping\": [\"eggs\"]}");
  EXPECT_TRUE(fs::is_fifo(fifo));
}

TEST(EditorCommandLine, ASaveIntoAFolderThatCannotBeWrittenKeepsTheEdit) {
  test::TempDir dir;
  const fs::path locked = dir / "locked";
  fs::create_directory(locked);
  chmod(locked.c_str(), 0555);
  // Permissions do not stop every user; the kernel's own folders stop them all.
  const fs::path folder = access(locked.c_str(), W_OK) == 0 ? fs::path("/proc") : locked;
  const fs::path file = folder / "Level7.json";
  const apptest::RunResult run =
      RunEditor({file.string(), "--headless", "--data-dir", (dir / "data").string(), "--script",
                 "key 1; click 2,2; key 3; click 2,5; key ctrl+s", "--report", "-"},
                dir.Path());
  chmod(locked.c_str(), 0755);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const json report = ReportOf(run);
  EXPECT_EQ(report["messageIsError"], true);
  EXPECT_NE(report["message"].get<std::string>().find("not saved"), std::string::npos)
      << report["message"];
  EXPECT_NE(report["status"].get<std::string>().find("not saved"), std::string::npos);
  EXPECT_EQ(report["dirty"], true);
  EXPECT_EQ(report["rows"][2], "..H..e") << "the edit is still there to save elsewhere";
  EXPECT_FALSE(fs::exists(file));
}

TEST(EditorCommandLine, LookingThroughALevelCameraQAndEMoveItAndKeepTheBrush) {
  test::TempDir dir;
  const apptest::RunResult run =
      RunEditor({"--headless", "--data-dir", (dir / "data").string(), "--levels-dir",
                 dir.Path().string(), "--script", "key 2; key c; key e; key e; key q",
                 "--report", "-"},
                dir.Path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const json report = ReportOf(run);
  ASSERT_TRUE(report.is_object()) << run.out;
  EXPECT_NE(report["status"].get<std::string>().find("brush Wall"), std::string::npos)
      << report["status"];
  EXPECT_EQ(report["dirty"], true) << "the level's camera moved";
}

}  // namespace
