// Labels: glyph geometry made again only when the text, its size or the rectangle change, at
// the canvas's pixel density so world-space text stays sharp.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/ui/label.h"
#include "ui_scene.h"

namespace {

using engine::Label;
using engine::Vector2;

class LabelTest : public ::testing::Test {
 protected:
  LabelTest() {
    canvas = scene.MakeCanvas();
    label = scene.Make<Label>("Level", canvas, {0, 0, 300, 100});
    label->SetText("Lv 12");
    label->SetFontSize(40.0f);
    scene.Driver().RunFrame();
  }

  test::UiScene scene;
  engine::Canvas* canvas = nullptr;
  Label* label = nullptr;
};

TEST_F(LabelTest, RebuildsGlyphsOnlyWhenTextSizeOrRectChange) {
  ASSERT_FALSE(label->LocalMesh().Empty());
  const auto version = label->GeometryVersion();
  label->SetText("Lv 12");  // the same text
  label->SetColor(engine::Color::RED);  // colour is applied by the canvas
  scene.Driver().RunFrames(2);
  EXPECT_EQ(label->GeometryVersion(), version);

  label->SetText("Lv 13");
  scene.Driver().RunFrame();
  EXPECT_EQ(label->GeometryVersion(), version + 1);
  label->SetFontSize(60.0f);
  scene.Driver().RunFrame();
  EXPECT_EQ(label->GeometryVersion(), version + 2);
  label->GetRectTransform()->SetSizeDelta(Vector2(400, 100));
  scene.Driver().RunFrame();
  EXPECT_EQ(label->GeometryVersion(), version + 3);
  // Red times the white glyphs.
  EXPECT_EQ(canvas->Mesh().vertices.front().color, (engine::Color32{255, 0, 0, 255}));
}

TEST_F(LabelTest, WorldSpaceLabelsRasteriseAtTheMeasuredPixelDensity) {
  canvas->SetRenderMode(engine::CanvasRenderMode::WorldSpace);
  label->SetText("W");
  scene.Driver().RunFrame();
  // The width in atlas pixels of the glyph's bitmap.
  const auto atlasPixels = [this] {
    const engine::UiMesh& mesh = label->LocalMesh();
    const engine::Texture2D* atlas = mesh.commands.at(0).texture;
    return (mesh.vertices.at(1).uv.x - mesh.vertices.at(0).uv.x) *
           static_cast<float>(atlas->Width());
  };
  const float width = label->LocalMesh().vertices.at(1).position.x -
                      label->LocalMesh().vertices.at(0).position.x;
  const float pixels = atlasPixels();

  canvas->ObservePixelsPerUnit(4.0f, 1000);
  const auto version = label->GeometryVersion();
  scene.Driver().RunFrame();
  EXPECT_EQ(label->GeometryVersion(), version + 1);
  EXPECT_NEAR(atlasPixels(), pixels * 4.0f, pixels * 0.5f);
  // The same size in canvas units.
  EXPECT_NEAR(label->LocalMesh().vertices.at(1).position.x -
                  label->LocalMesh().vertices.at(0).position.x,
              width, width * 0.1f);

  // A small change of density does not rasterise again.
  canvas->ObservePixelsPerUnit(4.1f, 1001);
  scene.Driver().RunFrame();
  EXPECT_EQ(label->GeometryVersion(), version + 1);
}

TEST_F(LabelTest, PreferredSizeFollowsTheText) {
  const Vector2 short_ = label->PreferredSize();
  label->SetText("Lv 12345");
  const Vector2 longer = label->PreferredSize();
  EXPECT_GT(short_.x, 0.0f);
  EXPECT_GT(longer.x, short_.x);
  EXPECT_NEAR(longer.y, short_.y, 1e-3f);
  label->SetText("Lv 12\nLv 13");
  EXPECT_GT(label->PreferredSize().y, short_.y * 1.5f);
}

TEST_F(LabelTest, PreferredHeightIsMeasuredWrappedAtTheCurrentWidth) {
  label->SetText("Swipe three tiles of one colour to clear them");
  const float lineHeight = [this] {
    label->SetWordWrap(false);
    return label->PreferredSize().y;
  }();
  const float unwrappedWidth = label->PreferredSize().x;
  ASSERT_GT(unwrappedWidth, 300.0f) << "the text must be wider than the label";
  label->SetWordWrap(true);

  // The width asked for stays the text's extent on one line; the height is that of the text
  // wrapped at the rectangle's width, and follows the width as it changes.
  const Vector2 at300 = label->PreferredSize();
  EXPECT_NEAR(at300.x, unwrappedWidth, 1e-3f);
  EXPECT_GE(at300.y, 2.0f * lineHeight - 1e-3f);
  label->GetRectTransform()->SetSizeDelta(Vector2(150, 100));
  const float at150 = label->PreferredSize().y;
  EXPECT_GT(at150, at300.y + lineHeight * 0.5f);
  label->GetRectTransform()->SetSizeDelta(Vector2(unwrappedWidth + 1.0f, 100));
  EXPECT_NEAR(label->PreferredSize().y, lineHeight, 1e-3f);
  label->GetRectTransform()->SetSizeDelta(Vector2(150, 100));
  EXPECT_NEAR(label->PreferredSize().y, at150, 1e-3f);

  // The measured lines are the ones drawn: as many line heights as the text has lines.
  label->GetRectTransform()->SetSizeDelta(Vector2(150, at150));
  scene.Driver().RunFrame();
  float lowest = label->GetRectTransform()->Rect().YMax();
  for (const engine::UiVertex& vertex : label->LocalMesh().vertices) {
    lowest = std::min(lowest, vertex.position.y);
  }
  const float bottom = label->GetRectTransform()->Rect().y;
  EXPECT_GE(lowest, bottom - 1e-3f);
  EXPECT_LT(lowest, bottom + lineHeight) << "the last line sits in the last line box";
}

}  // namespace
