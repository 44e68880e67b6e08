// Cameras drawing into render textures, and reading them back into textures and PNG files.
#include <gtest/gtest.h>

#include <memory>

#include "gl_scene.h"

namespace {

using engine::Color;
using engine::Color32;
using engine::Vector3;
using test::BLACK;
using test::GREEN;
using test::RED;

// Draws a red cube on a green background into a 64x32 render texture and reads the result back
// through the render system. SetUp gives the tests that camera, texture and cube; a test then
// draws either with an explicit Render on the camera or with a whole frame, and must do so before
// reading. Points are found with the camera's WorldToScreenPoint, which answers in the texture's
// pixels while the texture is its target. The camera pointer belongs to the world's object, while
// the texture is shared between fixture and camera.
class RenderTextureDrawing : public test::GlScene {
 protected:
  void SetUp() override {
    GlScene::SetUp();
    // A failed ASSERT in the base SetUp returns from that function alone. Without this check
    // AddCamera would go on to use a world that was never made.
    if (HasFatalFailure()) return;
    target = std::make_shared<engine::RenderTexture>(64, 32, 32);
    camera = AddCamera(Vector3(0.0f, 0.0f, -4.0f), Color::GREEN);
    camera->SetTargetTexture(target);
    AddShape(engine::PrimitiveType::Cube, Vector3(0.0f), Color::RED);
  }
  std::shared_ptr<engine::RenderTexture> target;
  engine::Camera* camera = nullptr;
};

TEST_F(RenderTextureDrawing, ACameraRendersIntoItsTextureAndReadsBack) {
  ASSERT_TRUE(camera->Render());
  engine::Texture2D picture(1, 1);
  ASSERT_TRUE(Render().ReadPixels(*target, picture));
  ASSERT_EQ(picture.Width(), 64);
  ASSERT_EQ(picture.Height(), 32);
  EXPECT_TRUE(test::Near(picture.GetPixel32(32, 16), RED));
  EXPECT_TRUE(test::Near(picture.GetPixel32(1, 1), GREEN));
  EXPECT_TRUE(test::Near(picture.GetPixel32(62, 30), GREEN));
  // The picture's aspect is the texture's: 2:1, so the cube is as wide as it is tall.
  const Vector3 corner = camera->WorldToScreenPoint({0.5f, 0.5f, -0.5f});
  // The centre is (32, 16), so the two offsets are the cube's half width and half height in
  // pixels. Taking the aspect from the 96x160 screen instead would make them differ.
  EXPECT_NEAR(corner.x - 32.0f, corner.y - 16.0f, 1e-3f);
  // Row 16 crosses the cube's middle, so its right edge lies at corner.x: red one pixel before it,
  // green one pixel after.
  EXPECT_TRUE(test::Near(picture.GetPixel32(static_cast<int>(corner.x) - 1, 16), RED));
  EXPECT_TRUE(test::Near(picture.GetPixel32(static_cast<int>(corner.x) + 1, 16), GREEN));

  // A PNG of it decodes to the same picture, bottom row first again.
  engine::Texture2D decoded(1, 1);
  ASSERT_TRUE(decoded.LoadImage(picture.EncodeToPNG()));
  // PNG is lossless, so the colours are compared exactly and not with Near.
  EXPECT_EQ(decoded.GetPixel32(32, 16), picture.GetPixel32(32, 16));
  EXPECT_EQ(decoded.GetPixel32(1, 1), picture.GetPixel32(1, 1));
}

TEST_F(RenderTextureDrawing, TheFrameDrawsItTooWhileTheScreenStaysBlack) {
  RunFrame();
  // The one camera draws into its texture, so its green background must not reach the screen.
  EXPECT_TRUE(test::Near(Pixel(WIDTH / 2, HEIGHT / 2), BLACK));
  engine::Texture2D picture(1, 1);
  ASSERT_TRUE(Render().ReadPixels(*target, picture));
  EXPECT_TRUE(test::Near(picture.GetPixel32(32, 16), RED));
  // Reading left the screen bound for whoever reads it next.
  EXPECT_TRUE(test::Near(Pixel(WIDTH / 2, HEIGHT / 2), BLACK));
}

TEST_F(RenderTextureDrawing, ReadsOnlyRectanglesInsideTheTexture) {
  ASSERT_TRUE(camera->Render());
  engine::Texture2D part(3, 3);
  part.Fill({1, 2, 3, 4});
  EXPECT_TRUE(Render().ReadPixels(*target, 16, 8, 32, 16, part));
  EXPECT_EQ(part.Width(), 32);
  // The rectangle starts at (16, 8), so its own (16, 8) is the texture's (32, 16), in the middle
  // of the cube, and its (0, 0) is background.
  EXPECT_TRUE(test::Near(part.GetPixel32(16, 8), RED));
  EXPECT_TRUE(test::Near(part.GetPixel32(0, 0), GREEN));

  struct Bad {
    int x, y, width, height;
  };
  // In order: one column too wide, starting left of the texture, too tall (60 + 4 = 64 fits, 30 +
  // 4 = 34 exceeds 32), and empty.
  for (const Bad b : {Bad{0, 0, 65, 32}, Bad{-1, 0, 4, 4}, Bad{60, 30, 4, 4}, Bad{0, 0, 0, 4}}) {
    engine::Texture2D untouched(2, 2);
    untouched.Fill({9, 9, 9, 9});
    // Read after Fill, so any later change would come from the refused read.
    const std::uint64_t version = untouched.Version();
    EXPECT_FALSE(Render().ReadPixels(*target, b.x, b.y, b.width, b.height, untouched));
    EXPECT_EQ(untouched.Width(), 2);
    EXPECT_EQ(untouched.GetPixel32(1, 1), (Color32{9, 9, 9, 9}));
    EXPECT_EQ(untouched.Version(), version);
  }
}

TEST_F(RenderTextureDrawing, ADisabledCameraDrawsOnlyWhenToldTo) {
  ASSERT_TRUE(camera->Render());
  camera->SetEnabled(false);  // kept for pictures taken on demand
  AddShape(engine::PrimitiveType::Cube, Vector3(-1.0f, 0.0f, 0.0f), Color::BLUE);
  RunFrame();  // frames leave its texture alone
  engine::Texture2D picture(1, 1);
  ASSERT_TRUE(Render().ReadPixels(*target, picture));
  // The column of the blue cube's front face. Green there after the frame proves the old picture
  // was kept; blue after the explicit Render proves that a disabled camera still obeys it.
  const int left = static_cast<int>(camera->WorldToScreenPoint({-1.0f, 0.0f, -0.5f}).x);
  EXPECT_TRUE(test::Near(picture.GetPixel32(left, 16), GREEN));
  ASSERT_TRUE(camera->Render());
  ASSERT_TRUE(Render().ReadPixels(*target, picture));
  EXPECT_TRUE(test::Near(picture.GetPixel32(left, 16), Color32{0, 0, 255, 255}));
  EXPECT_TRUE(test::Near(picture.GetPixel32(32, 16), RED));
}

TEST_F(RenderTextureDrawing, OpaqueSurfacesComeOutOpaqueWhateverTheirAlpha) {
  // A see-through background, as for a picture to lay over something else.
  camera->SetBackgroundColor({0.0f, 1.0f, 0.0f, 0.0f});
  // Low alpha comes from the material's colour here and from a texture on the white cube below, so
  // both sources are covered.
  AddShape(engine::PrimitiveType::Cube, Vector3(-1.5f, 0.0f, 0.0f), {0.0f, 0.0f, 1.0f, 0.2f});
  auto seeThrough = std::make_shared<engine::Texture2D>(1, 1);
  seeThrough->Fill(Color32{255, 255, 255, 0});
  AddShape(engine::PrimitiveType::Cube, Vector3(1.5f, 0.0f, 0.0f), Color::WHITE)
      ->GetComponent<engine::Renderer>()
      ->Material()
      ->SetMainTexture(seeThrough);
  ASSERT_TRUE(camera->Render());
  engine::Texture2D picture(1, 1);
  ASSERT_TRUE(Render().ReadPixels(*target, picture));
  // The background keeps its alpha of 0, so the 255 found on the cubes is written by the surfaces
  // and not by the clear.
  EXPECT_TRUE(test::Near(picture.GetPixel32(1, 1), Color32{0, 255, 0, 0}));
  EXPECT_TRUE(test::Near(picture.GetPixel32(32, 16), RED));
  const auto column = [this](float x) {
    return static_cast<int>(camera->WorldToScreenPoint({x, 0.0f, -0.5f}).x);
  };
  EXPECT_TRUE(test::Near(picture.GetPixel32(column(-1.5f), 16), Color32{0, 0, 255, 255}));
  EXPECT_TRUE(test::Near(picture.GetPixel32(column(1.5f), 16), Color32{255, 255, 255, 255}));
}

TEST_F(RenderTextureDrawing, AResizedTextureIsRemadeAtItsNewSize) {
  ASSERT_TRUE(camera->Render());
  // The texture has already been drawn at 64x32, so the device holds a copy of the old size that
  // it must replace.
  ASSERT_TRUE(target->Resize(16, 24));
  ASSERT_TRUE(camera->Render());
  engine::Texture2D picture(1, 1);
  ASSERT_TRUE(Render().ReadPixels(*target, picture));
  EXPECT_EQ(picture.Width(), 16);
  EXPECT_EQ(picture.Height(), 24);
  EXPECT_TRUE(test::Near(picture.GetPixel32(8, 12), RED));
  EXPECT_TRUE(test::Near(picture.GetPixel32(0, 0), GREEN));
  // A hidden camera does not render.
  camera->GetGameObject()->SetActive(false);
  // Unlike a disabled camera component, an inactive object refuses even an explicit Render.
  EXPECT_FALSE(camera->Render());
}

}  // namespace
