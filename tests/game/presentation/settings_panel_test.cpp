// The settings panel: tapped open from the HUD, its switches mute the music and the effects
// and turn on reduced motion; every choice is back, on the sources and the switches, in the
// next run on the same data folder; while it is open the board takes no swipe; the settings
// asset's switch leaves the panel out.
#include "game/presentation/settings_panel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>

#include "common/headless_devices.h"
#include "common/log_capture.h"
#include "common/temp_dir.h"
#include "core/audio/audio_manager.h"
#include "engine/audio/audio_source.h"
#include "engine/headless_driver.h"
#include "engine/ui/rect_transform.h"
#include "engine/world.h"
#include "game/board/board.h"
#include "game/game_manager.h"
#include "game/game_scene.h"
#include "game/game_test_support.h"
#include "game/presentation/reduced_motion.h"

namespace {

using Corvantis::Core::Audio::AudioManager;
using Tessellon::Common::Board;
using Tessellon::Common::GameManager;
using Tessellon::Common::GameState;
using Tessellon::Common::ReducedMotion;
using Tessellon::Common::SettingsPanel;

// One run of the game scene on a data folder, up to the first frame that takes a swipe.
struct GameRun {
  // Builds a world on the two folders and plays it until the manager reports InGame, for at most
  // 600 frames. Two runs given the same data folder share whatever the first one stored there.
  GameRun(const std::filesystem::path& data, const std::filesystem::path& assets) {
    test::UseHeadlessDevices();
    engine::WorldSettings settings;
    settings.application.persistentDataPath = data;
    settings.assetsPath = assets;
    world = std::make_unique<engine::World>(std::move(settings));
    driver = std::make_unique<engine::HeadlessDriver>(*world);
    Tessellon::Common::RegisterGameScene(*world);
    world->GetScenes().LoadScene(Tessellon::Common::GAME_SCENE_BUILD_INDEX);
    // The instance is tested for null first because the condition may be asked before the scene
    // has created its manager.
    driver->RunUntil([] { return GameManager::Instance() != nullptr &&
                                 GameManager::Instance()->State() == GameState::InGame; },
                     600);
    // Stays null when the scene holds no panel, so the tests that need one assert it first, and
    // the last test expects the null.
    panel = world->FindObjectOfType<SettingsPanel>(true);
  }

  // A tap where `object` shows on the screen, and two frames for it to land.
  void Tap(const engine::Component* widget) {
    // The tap goes through the input at a screen position instead of calling the widget. That lets
    // a test tap the place of a switch whose panel is closed and see that nothing reacts.
    driver->Input().Tap(widget->GetGameObject()->GetComponent<engine::RectTransform>()->ScreenRect().Center());
    driver->RunFrames(2);
  }

  // Follows the AudioManager object to the child at the path and then to its source. A missing
  // link reads as not muted, so a true answer also proves that the source exists.
  [[nodiscard]] bool SourceMuted(const char* path) const {
    const engine::GameObject* manager = world->Find("AudioManager");
    const engine::Transform* child = manager != nullptr ? manager->GetTransform()->Find(path) : nullptr;
    const auto* source = child != nullptr ? child->GetGameObject()->GetComponent<engine::AudioSource>() : nullptr;
    return source != nullptr && source->Mute();
  }

  // Declared before the driver, which refers to the world, so the driver is destroyed first.
  std::unique_ptr<engine::World> world;
  std::unique_ptr<engine::HeadlessDriver> driver;
  SettingsPanel* panel = nullptr;
};

// Each flag serves twice: it decides whether the switch is tapped and it is the value expected
// afterwards. This works because a new data folder starts with every switch off.
struct Choices {
  const char* name;
  bool music;
  bool effects;
  bool motion;
};

class SettingsPanelRuns : public testing::TestWithParam<Choices> {
 protected:
  void SetUp() override {
    if (test::GameAssetsDir().empty()) GTEST_SKIP() << "the staged game assets are not known";
  }
  // Belongs to the fixture so that it outlives the first run and the second can open the same
  // folder.
  test::TempDir data;
};

TEST_P(SettingsPanelRuns, TappedChoicesHoldAtOnceAndInTheNextRun) {
  const Choices& choices = GetParam();
  {
    // The enclosing block destroys this run before the next world is created, so the two never
    // overlap.
    GameRun run(data.Path(), test::GameAssetsDir());
    ASSERT_NE(run.panel, nullptr);
    EXPECT_FALSE(run.panel->IsOpen());
    run.Tap(run.panel->OpenButton());
    ASSERT_TRUE(run.panel->IsOpen());
    if (choices.music) run.Tap(run.panel->MuteMusicToggle());
    if (choices.effects) run.Tap(run.panel->MuteEffectsToggle());
    if (choices.motion) run.Tap(run.panel->ReducedMotionToggle());
    EXPECT_EQ(AudioManager::IsMuteBGM(), choices.music);
    EXPECT_EQ(AudioManager::IsMuteSFX(), choices.effects);
    EXPECT_EQ(ReducedMotion::IsOn(), choices.motion);
    EXPECT_EQ(run.SourceMuted("BGM"), choices.music);
    // This run looks at SFX_00 and the next at SFX_63, so the mute has to reach more than one
    // source of the pool.
    EXPECT_EQ(run.SourceMuted("SFXPool/SFX_00"), choices.effects);
    run.Tap(run.panel->CloseButton());
    EXPECT_FALSE(run.panel->IsOpen());
    // Tapping the closed panel's places changes nothing.
    run.Tap(run.panel->MuteMusicToggle());
    // A tap that still reached the switch would flip the value; in the Music case it would turn
    // true into false.
    EXPECT_EQ(AudioManager::IsMuteBGM(), choices.music);
    // The game still takes a swipe.
    EXPECT_EQ(GameManager::Instance()->State(), GameState::InGame);
  }
  GameRun next(data.Path(), test::GameAssetsDir());
  ASSERT_NE(next.panel, nullptr);
  EXPECT_EQ(AudioManager::IsMuteBGM(), choices.music);
  EXPECT_EQ(AudioManager::IsMuteSFX(), choices.effects);
  EXPECT_EQ(ReducedMotion::IsOn(), choices.motion);
  EXPECT_EQ(next.SourceMuted("BGM"), choices.music);
  EXPECT_EQ(next.SourceMuted("SFXPool/SFX_63"), choices.effects);
  next.Tap(next.panel->OpenButton());
  EXPECT_EQ(next.panel->MuteMusicToggle()->IsOn(), choices.music);
  EXPECT_EQ(next.panel->MuteEffectsToggle()->IsOn(), choices.effects);
  EXPECT_EQ(next.panel->ReducedMotionToggle()->IsOn(), choices.motion);
  // Tapped again, a switch gives its choice back.
  next.Tap(next.panel->MuteMusicToggle());
  // The cases cover both directions: Music goes from muted back to audible, EffectsAndMotion from
  // audible to muted.
  EXPECT_EQ(AudioManager::IsMuteBGM(), !choices.music);
  EXPECT_EQ(next.SourceMuted("BGM"), !choices.music);
}

INSTANTIATE_TEST_SUITE_P(Choices, SettingsPanelRuns,
                         testing::Values(Choices{"Music", true, false, false},
                                         Choices{"EffectsAndMotion", false, true, true},
                                         Choices{"Everything", true, true, true}),
                         [](const testing::TestParamInfo<Choices>& param) {
                           // The name becomes the end of the test's own name, so it has to be
                           // unique and made of letters, digits or underscores.
                           return std::string(param.param.name);
                         });

// Each drag starts on the middle of the panel, where a player using it would put a finger.
TEST(SettingsPanel, WhileOpenTheBoardTakesNoSwipeNorArrowKey) {
  if (test::GameAssetsDir().empty()) GTEST_SKIP() << "the staged game assets are not known";
  test::TempDir data;
  GameRun run(data.Path(), test::GameAssetsDir());
  ASSERT_NE(run.panel, nullptr);
  const Board* board = run.world->FindObjectOfType<Board>();
  ASSERT_NE(board, nullptr);
  // Measured once while the panel is closed and used for both halves, so the drags are identical
  // and only the panel's state differs.
  const engine::Vector2 middle =
      run.panel->Panel()->GetComponent<engine::RectTransform>()->ScreenRect().Center();
  const engine::Vector2 steps[] = {{300.0f, 0.0f}, {-300.0f, 0.0f}, {0.0f, 300.0f}, {0.0f, -300.0f}};
  const auto dragEachWay = [&] {
    for (const engine::Vector2 step : steps) {
      // Stops once a drag has taken the game out of InGame. A direction in which the hero cannot
      // move leaves the state alone and the next is tried, so the closed half ends after one
      // successful swipe and expects a count of 1.
      if (GameManager::Instance()->State() != GameState::InGame) return;
      run.driver->Input().Drag(middle, middle + step, 4);
      run.driver->RunFrames(8);
    }
  };

  run.Tap(run.panel->OpenButton());
  ASSERT_TRUE(run.panel->IsOpen());
  dragEachWay();
  for (const engine::KeyCode key : {engine::KeyCode::LeftArrow, engine::KeyCode::RightArrow,
                                    engine::KeyCode::UpArrow, engine::KeyCode::DownArrow}) {
    run.driver->Input().PressKey(key);
    run.driver->RunFrames(3);
  }
  EXPECT_TRUE(run.panel->IsOpen());
  EXPECT_EQ(board->SwipesMoved(), 0);
  EXPECT_EQ(GameManager::Instance()->State(), GameState::InGame);

  // Closed, the same drags move the hero.
  run.Tap(run.panel->CloseButton());
  ASSERT_FALSE(run.panel->IsOpen());
  dragEachWay();
  EXPECT_EQ(board->SwipesMoved(), 1);
}

TEST(SettingsPanel, TheSettingsAssetsSwitchLeavesItOut) {
  const std::filesystem::path assets = test::GameAssetsDir();
  if (assets.empty()) GTEST_SKIP() << "the staged game assets are not known";
  test::TempDir copy;
  // The test edits a settings file, so it works on a copy and leaves the staged assets as they are
  // for the other tests.
  std::filesystem::copy(assets, copy.Path() / "assets", std::filesystem::copy_options::recursive);
  std::string text;
  {
    std::ifstream in(copy.Path() / "assets" / "GameSettings.json");
    text.assign(std::istreambuf_iterator<char>(in), {});
  }
  // The following iconColor line is part of the search text, to pick out the right "enabled"
  // entry. The match includes the exact line break and indentation, so a reformatted file stops
  // the test at the assertion below.
  const std::string on = "\"enabled\": true,\n    \"iconColor\"";
  const std::size_t at = text.find(on);
  ASSERT_NE(at, std::string::npos);
  text.replace(at, on.size(), "\"enabled\": false,\n    \"iconColor\"");
  // Opening for output empties the file first, and the temporary stream closes with the statement,
  // so the game reads the whole new text.
  std::ofstream(copy.Path() / "assets" / "GameSettings.json") << text;

  test::TempDir data;
  GameRun run(data.Path(), copy.Path() / "assets");
  // The panel and its SettingsUI object must be absent, not merely hidden, and the game must still
  // reach its first swipe.
  EXPECT_EQ(run.panel, nullptr);
  EXPECT_EQ(run.world->Find("SettingsUI"), nullptr);
  EXPECT_EQ(GameManager::Instance()->State(), GameState::InGame);
}

}  // namespace
