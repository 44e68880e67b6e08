// The editor's window, read back from its screenshots: the panels, the board and the checks'
// verdict where a designer looks for them, and test-play on a portrait screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app_process.h"
#include "common/temp_dir.h"
#include "game/game_settings.h"
#include "screenshot_check.h"

namespace {

namespace fs = std::filesystem;

apptest::RunResult RunEditorWindow(const fs::path& dir, const fs::path& shot, int frames,
                                   const std::string& script) {
  return apptest::Run({TESSELLON_EDITOR_EXE, (apptest::GameAssets() / "LevelInfos" / "Level1.json").string(),
                       "--data-dir", (dir / "data").string(), "--fixed-dt", "0.0166667",
                       "--frames", std::to_string(frames), "--screenshot", shot.string(),
                       "--script", script},
                      apptest::QuietEnvironment(), dir);
}

TEST(EditorWindow, ShowsThePanelsTheBoardAndTheVerdict) {
  test::TempDir dir;
  const fs::path shot = dir / "editor.png";
  const apptest::RunResult run = RunEditorWindow(dir.Path(), shot, 30, "");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::unique_ptr<engine::Texture2D> image = apptest::LoadPng(shot);
  ASSERT_NE(image, nullptr);
  ASSERT_EQ(image->Width(), 1280);
  ASSERT_EQ(image->Height(), 720);
  const engine::Color panel{0.13f, 0.14f, 0.17f, 1.0f};
  EXPECT_TRUE(apptest::ShowsNear(*image, 118, 250, 2, {panel})) << "the palette on the left";
  EXPECT_TRUE(apptest::ShowsNear(*image, 1250, 250, 2, {panel})) << "the checks on the right";
  const Tessellon::Common::GameSettings settings;
  // Level 1 is three columns wide: its floor shows in the middle of the board view.
  EXPECT_TRUE(apptest::ShowsNear(*image, 608, 360, 40,
                                 {settings.board.floorColor, settings.board.floorAltColor}));
  // The shipped level is at par: the verdict is written in green.
  EXPECT_TRUE(apptest::ShowsNear(*image, 1030, 667, 24, {{0.42f, 0.86f, 0.5f, 1.0f}}))
      << "the verdict 'par 2' at the top of the checks";
}

TEST(EditorWindow, TestPlayShowsTheGameOnAPortraitScreen) {
  test::TempDir dir;
  const fs::path shot = dir / "play.png";
  const apptest::RunResult run = RunEditorWindow(dir.Path(), shot, 90, "key f6");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::unique_ptr<engine::Texture2D> image = apptest::LoadPng(shot);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->Height(), 720);
  EXPECT_EQ(image->Width(), 720 * 9 / 16);
  const Tessellon::Common::GameSettings settings;
  EXPECT_TRUE(apptest::ShowsNear(*image, image->Width() / 2, 360, 120,
                                 {settings.board.floorColor, settings.board.floorAltColor}))
      << "the money mode's board";
}

}  // namespace
