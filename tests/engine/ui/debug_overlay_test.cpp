// The debug overlay: hidden until asked, toggled by its key, showing the smoothed frame rate
// and "n/a" for allocations where the counting hooks are not linked (as in this test).
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/debug_overlay.h"
#include "ui_scene.h"

namespace {

TEST(DebugOverlay, ToggledByItsKeyAndDrawnThroughGuiLabels) {
  test::UiScene scene(540, 960);
  auto* overlay =
      scene.world->CreateGameObject("Overlay")->AddComponent<engine::DebugOverlay>();
  scene.Driver().RunFrames(30);
  EXPECT_FALSE(overlay->Visible());
  EXPECT_TRUE(scene.Ui().GuiMesh().Empty());
  EXPECT_NEAR(overlay->FramesPerSecond(), 60.0f, 0.01f);
  EXPECT_EQ(overlay->AllocationsPerFrame(), -1);
  EXPECT_EQ(std::string(overlay->Text()), "60.0 FPS\nallocs/frame: n/a");

  scene.Driver().Input().PressKey(engine::KeyCode::F3);
  scene.Driver().RunFrame();
  EXPECT_TRUE(overlay->Visible());
  EXPECT_FALSE(scene.Ui().GuiMesh().Empty());
  scene.Driver().RunFrame();  // the key goes up: no second toggle
  EXPECT_TRUE(overlay->Visible());

  scene.Driver().Input().PressKey(engine::KeyCode::F3);
  scene.Driver().RunFrames(2);
  EXPECT_FALSE(overlay->Visible());
  EXPECT_TRUE(scene.Ui().GuiMesh().Empty());
}

TEST(DebugOverlay, ShownFromTheStartWhenAsked) {
  test::UiScene scene;
  scene.world->CreateGameObject("Overlay")->AddComponent<engine::DebugOverlay>(true);
  scene.Driver().RunFrames(2);
  EXPECT_FALSE(scene.Ui().GuiMesh().Empty());
}

}  // namespace
