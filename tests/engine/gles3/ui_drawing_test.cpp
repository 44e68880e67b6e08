// Flat geometry through DrawUi: textures, clip rectangles, alpha-only glyph textures, depth
// testing against the scene, and bad input.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "common/log_capture.h"
#include "gl_scene.h"

namespace {

using engine::Color32;
using engine::Rect;
using engine::UiMesh;
using test::BLACK;
using test::BLUE;
using test::GREEN;
using test::RED;
using test::WHITE;

class UiDrawing : public test::GlScene {
 protected:
  // Clears the screen to black and returns a pixel projection of it.
  engine::Matrix4x4 BeginScreen() {
    device->SetBackBufferSize(WIDTH, HEIGHT);
    device->SetRenderTarget(nullptr);
    device->SetViewport(0, 0, WIDTH, HEIGHT);
    device->Clear(true, true, engine::Color::BLACK);
    return glm::ortho(0.0f, static_cast<float>(WIDTH), 0.0f, static_cast<float>(HEIGHT), -1.0f,
                      1.0f);
  }
};

TEST_F(UiDrawing, ATexturedQuadIsCutByItsClipRectangle) {
  // 2 × 2 texels, bottom row first: red, green / blue, white.
  engine::Texture2D texture(2, 2);
  texture.filterMode = engine::FilterMode::Point;
  texture.SetPixel(0, 0, RED);
  texture.SetPixel(1, 0, GREEN);
  texture.SetPixel(0, 1, BLUE);
  texture.SetPixel(1, 1, WHITE);
  texture.Apply();

  UiMesh mesh;
  mesh.SetState(&texture, false, true, Rect{0, 0, 48, 160});  // the left half only
  mesh.AddRect(Rect{0, 0, 96, 160}, WHITE);
  device->DrawUi(mesh, BeginScreen(), false);
  EXPECT_TRUE(test::Near(Pixel(10, 10), RED));
  EXPECT_TRUE(test::Near(Pixel(10, 150), BLUE));
  EXPECT_TRUE(test::Near(Pixel(47, 79), RED));
  EXPECT_TRUE(test::Near(Pixel(48, 10), BLACK));   // green texel, clipped
  EXPECT_TRUE(test::Near(Pixel(90, 150), BLACK));  // white texel, clipped

  // Vertex colours tint; a changed texture is uploaded again.
  texture.SetPixel(0, 0, WHITE);
  texture.Apply();
  mesh.Clear();
  mesh.SetState(&texture);
  mesh.AddRect(Rect{0, 0, 96, 160}, Color32{255, 0, 255, 255});
  device->DrawUi(mesh, BeginScreen(), false);
  EXPECT_TRUE(test::Near(Pixel(10, 10), Color32{255, 0, 255, 255}));
  EXPECT_TRUE(test::Near(Pixel(90, 10), BLACK));  // green × magenta
}

TEST_F(UiDrawing, AlphaOnlyTexturesTintCoverageAndBlend) {
  engine::Texture2D atlas(1, 1);
  atlas.Fill(Color32{10, 20, 30, 128});  // only the alpha counts
  UiMesh mesh;
  mesh.SetState(&atlas, true);
  mesh.AddRect(Rect{0, 0, 96, 80}, BLUE);
  mesh.SetState(nullptr);  // untextured: plain vertex colour
  mesh.AddRect(Rect{0, 80, 96, 80}, Color32{255, 255, 0, 255});
  device->DrawUi(mesh, BeginScreen(), false);
  EXPECT_TRUE(test::Near(Pixel(40, 40), Color32{0, 0, 128, 255}));
  EXPECT_TRUE(test::Near(Pixel(40, 120), Color32{255, 255, 0, 255}));
}

TEST_F(UiDrawing, DepthTestedGeometryHidesBehindTheScene) {
  AddCamera(engine::Vector3(0.0f, 0.0f, -5.0f), engine::Color::BLACK);
  AddShape(engine::PrimitiveType::Cube, engine::Vector3(0.0f), engine::Color::RED);
  // Two world-space panels drawn after the camera's objects, both behind the cube: the
  // depth-tested one stays hidden, the other covers it.
  Render().cameraRendered.Add(engine::Event<const engine::RenderView&>::Handler::FromCallable(
      [](const engine::RenderView& view) {
        UiMesh panel;
        panel.AddRect(Rect{-2, -1, 2, 2}, GREEN, Rect{0, 0, 1, 1}, 2.0f);
        view.device->DrawUi(panel, view.viewProjection, true);
        panel.Clear();
        panel.AddRect(Rect{0, -1, 2, 2}, WHITE, Rect{0, 0, 1, 1}, 2.0f);
        view.device->DrawUi(panel, view.viewProjection, false);
      }));
  RunFrame();
  engine::Camera* camera = engine::Camera::Main(World());
  EXPECT_TRUE(test::Near(Pixel(camera->WorldToScreenPoint({-0.25f, 0.0f, -0.5f})), RED));
  EXPECT_TRUE(test::Near(Pixel(camera->WorldToScreenPoint({0.25f, 0.0f, -0.5f})), WHITE));
  EXPECT_TRUE(test::Near(Pixel(camera->WorldToScreenPoint({-1.5f, 0.5f, 2.0f})), GREEN));
}

TEST_F(UiDrawing, IndicesPastTheVerticesAreRefused) {
  UiMesh mesh;
  mesh.AddRect(Rect{0, 0, 96, 160}, WHITE);
  mesh.indices[4] = 99;
  const engine::Matrix4x4 screen = BeginScreen();
  test::LogCapture log;
  device->DrawUi(mesh, screen, false);
  device->DrawUi(mesh, screen, false);
  EXPECT_EQ(log.Count(engine::LogType::Error, "[GlesDevice] DrawUi: index 99"), 1);
  EXPECT_TRUE(test::Near(Pixel(48, 80), BLACK));
  // A command reaching past the indices is skipped; the rest still draws.
  UiMesh partial;
  partial.AddRect(Rect{0, 0, 48, 160}, WHITE);
  partial.commands.push_back(engine::UiDrawCommand{nullptr, 6, 6});
  device->DrawUi(partial, BeginScreen(), false);
  EXPECT_TRUE(test::Near(Pixel(10, 80), WHITE));
}

}  // namespace
