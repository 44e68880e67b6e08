// Text drawn on screen: a label's glyphs reach the framebuffer in its colour, inside its
// rectangle, for Chinese as for Latin text.
#include <gtest/gtest.h>

#include <string>

#include "gl_scene.h"
#include "engine/ui/canvas.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"

namespace {

constexpr engine::Color32 BACKGROUND{0, 0, 0, 255};

class TextDrawing : public test::GlScene {
 protected:
  // A screen-space label filling the left or right half of the screen, white on black.
  engine::Label* AddLabel(const std::string& text, bool leftHalf) {
    engine::GameObject* canvas = World().CreateGameObject("Canvas");
    canvas->AddComponent<engine::Canvas>();
    engine::GameObject* object = World().CreateGameObject("Label", canvas->GetTransform());
    auto* rect = object->AddComponent<engine::RectTransform>();
    rect->SetAnchors(engine::Vector2(leftHalf ? 0.0f : 0.5f, 0.0f),
                     engine::Vector2(leftHalf ? 0.5f : 1.0f, 1.0f));
    rect->SetSizeDelta(engine::Vector2(0.0f));
    auto* label = object->AddComponent<engine::Label>();
    label->SetText(text);
    label->SetFontSize(40.0f);
    label->SetAlignment(engine::TextAnchor::MiddleCenter);
    label->SetColor(engine::Color::WHITE);
    return label;
  }

  // Pixels in columns [x0, x1) that are not background, and whether all of them are grey
  // (the white text blended over black).
  int CountInk(int x0, int x1, bool& allGrey) {
    engine::Texture2D screen(1, 1);
    EXPECT_TRUE(device->ReadPixels(0, 0, WIDTH, HEIGHT, screen));
    int ink = 0;
    allGrey = true;
    for (int y = 0; y < HEIGHT; ++y) {
      for (int x = x0; x < x1; ++x) {
        const engine::Color32 p = screen.GetPixel32(x, y);
        if (p.r < 40 && p.g < 40 && p.b < 40) continue;
        ++ink;
        if (p.r != p.g || p.g != p.b) allGrey = false;
      }
    }
    return ink;
  }
};

TEST_F(TextDrawing, ChineseGlyphsReachTheScreenInsideTheirLabel) {
  AddCamera({0.0f, 0.0f, -10.0f}, engine::ToColor(BACKGROUND));
  AddLabel("等", true);
  RunFrames(2);
  bool grey = false;
  const int left = CountInk(0, WIDTH / 2, grey);
  EXPECT_GT(left, 60) << "the glyph of 等 drew almost nothing";
  EXPECT_TRUE(grey);
  EXPECT_EQ(CountInk(WIDTH / 2, WIDTH, grey), 0) << "ink outside the label";
}

TEST_F(TextDrawing, EmptyTextDrawsNothingAndNewTextShowsNextFrame) {
  AddCamera({0.0f, 0.0f, -10.0f}, engine::ToColor(BACKGROUND));
  engine::Label* label = AddLabel("", false);
  RunFrames(2);
  bool grey = false;
  EXPECT_EQ(CountInk(0, WIDTH, grey), 0);
  label->SetText("Lv 7");
  RunFrame();
  EXPECT_GT(CountInk(WIDTH / 2, WIDTH, grey), 20);
  EXPECT_EQ(CountInk(0, WIDTH / 2, grey), 0);
}

}  // namespace
