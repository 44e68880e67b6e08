// Drawing a scene through the render system: which pixels each object covers, depth, culling,
// lighting, blending, per-object colours and camera rectangles.
#include <gtest/gtest.h>

#include <memory>

#include "engine/render/light.h"
#include "gl_scene.h"

namespace {

using engine::Color;
using engine::Color32;
using engine::PrimitiveType;
using engine::Vector3;
using test::BLUE;
using test::GREEN;
using test::RED;
using test::WHITE;

// Checks what a scene looks like on the screen by drawing known shapes and reading single pixels
// back. A test places its cameras and shapes, runs a frame and compares chosen pixels with
// expected colours, often locating them with the camera's WorldToScreenPoint, so projection and
// rasterising have to agree. Shapes are unlit outside the lighting test, which keeps the expected
// colours free of shading. Pixel returns what the last frame left, so a change to the scene needs
// another frame before it is read.
class SceneDrawing : public test::GlScene {};

TEST_F(SceneDrawing, CubeInFrontOfTheCameraCoversTheCentreOverTheBackground) {
  engine::Camera* camera = AddCamera(Vector3(0.0f, 0.0f, -5.0f), Color::BLUE);
  AddShape(PrimitiveType::Cube, Vector3(0.0f), Color::RED);
  RunFrame();
  EXPECT_TRUE(test::Near(Pixel(WIDTH / 2, HEIGHT / 2), RED));
  EXPECT_TRUE(test::Near(Pixel(2, 2), BLUE));
  EXPECT_TRUE(test::Near(Pixel(WIDTH - 3, HEIGHT - 3), BLUE));
  // The front face's corners project to where the red ends.
  const Vector3 corner = camera->WorldToScreenPoint({0.5f, 0.5f, -0.5f});
  // Stays 1.5 pixels to either side of the corner, because the pixel on the edge itself may go
  // either way with rounding.
  EXPECT_TRUE(test::Near(Pixel(corner - Vector3(1.5f, 1.5f, 0.0f)), RED));
  EXPECT_TRUE(test::Near(Pixel(corner + Vector3(1.5f, 1.5f, 0.0f)), BLUE));
}

TEST_F(SceneDrawing, ProjectedPointsLandOnTheirObjects) {
  // A tilted camera over a board, as in play.
  engine::Camera* camera = AddCamera(Vector3(2.0f, 9.0f, -4.0f), Color::BLUE);
  camera->GetTransform()->SetRotation(engine::Euler(55.0f, -8.0f, 0.0f));
  camera->SetFieldOfView(50.0f);
  const Vector3 cells[] = {
      {0.5f, 0.0f, 0.5f}, {3.5f, 0.0f, 2.5f}, {1.5f, 0.0f, 5.5f}, {3.5f, 0.0f, 4.5f}};
  for (const Vector3 cell : cells) {
    // Scaled to 0.4, a cube reaches 0.2 from its centre: the point 0.2 above the cell is the
    // middle of its top face, and the one 0.5 to the side clears the cube by 0.3.
    AddShape(PrimitiveType::Cube, cell, Color::GREEN)->GetTransform()->SetLocalScale(Vector3(0.4f));
  }
  RunFrame();
  for (const Vector3 cell : cells) {
    SCOPED_TRACE(testing::Message() << "cell at " << cell.x << ", " << cell.z);
    const Vector3 centre = camera->WorldToScreenPoint(cell + Vector3(0.0f, 0.2f, 0.0f));
    // The point must lie in front of the camera and on the screen before its pixel can be read; a
    // read outside the screen fails.
    ASSERT_GT(centre.z, 0.0f);
    ASSERT_TRUE(centre.x >= 0.0f && centre.x < WIDTH && centre.y >= 0.0f && centre.y < HEIGHT);
    EXPECT_TRUE(test::Near(Pixel(centre), GREEN));
    // Half a cell beside it is floor-free background.
    EXPECT_TRUE(
        test::Near(Pixel(camera->WorldToScreenPoint(cell + Vector3(0.5f, 0.2f, 0.0f))), BLUE));
  }
}

TEST_F(SceneDrawing, NearerSurfacesHideFartherOnesAndBackFacesAreCulled) {
  AddCamera(Vector3(0.0f, 0.0f, -5.0f), Color::BLUE);
  AddShape(PrimitiveType::Cube, Vector3(0.0f, 0.0f, 0.0f), Color::RED);
  AddShape(PrimitiveType::Cube, Vector3(0.0f, 0.0f, 3.0f), Color::GREEN)
      ->GetTransform()
      ->SetLocalScale(Vector3(4.0f));  // drawn later, bigger, behind
  // A quad turned away shows its back: culled unless its material is double-sided.
  engine::GameObject* away =
      AddShape(PrimitiveType::Quad, Vector3(-1.2f, 0.0f, -1.0f), Color::WHITE);
  // The quad faces the camera by default, so half a turn about y shows its back.
  away->GetTransform()->SetRotation(engine::Euler(0.0f, 180.0f, 0.0f));
  engine::GameObject* both =
      AddShape(PrimitiveType::Quad, Vector3(1.2f, 0.0f, -1.0f), Color::WHITE);
  both->GetTransform()->SetRotation(engine::Euler(0.0f, 180.0f, 0.0f));
  // AddShape gave this quad a material of its own, so the other quad stays single-sided.
  both->GetComponent<engine::Renderer>()->Material()->SetDoubleSided(true);
  RunFrame();
  engine::Camera* camera = engine::Camera::Main(World());
  EXPECT_TRUE(test::Near(Pixel(WIDTH / 2, HEIGHT / 2), RED));
  // The sight line passes the quad 4 units from the camera and meets the green cube's face at z =
  // 1, 6 units away, at x = -1.2 * 6 / 4 = -1.8. That is within the cube's half width of 2, so a
  // culled quad shows green and not the background.
  EXPECT_TRUE(test::Near(Pixel(camera->WorldToScreenPoint({-1.2f, 0.0f, -1.0f})), GREEN));
  EXPECT_TRUE(test::Near(Pixel(camera->WorldToScreenPoint({1.2f, 0.0f, -1.0f})), WHITE));
}

TEST_F(SceneDrawing, MirroringScalesTurnWhichSideIsTheFront) {
  engine::Camera* camera = AddCamera(Vector3(0.0f, 0.0f, -5.0f), Color::BLUE);
  struct Case {
    const char* name;
    Vector3 scale;
    bool seen;  // the front still faces the camera
  };
  // A mirror reverses the winding of the triangles on screen, and the sign of the three scales'
  // product tells whether that happened: -0.8 * 0.8 * 0.8 is negative, while two mirrors give a
  // positive product. Without allowing for it, the first two rows would be culled although their
  // fronts still face the camera.
  const Case cases[] = {
      {"mirrored left to right", {-0.8f, 0.8f, 0.8f}, true},
      {"mirrored top to bottom", {0.8f, -0.8f, 0.8f}, true},
      {"turned half round by two mirrors", {-0.8f, -0.8f, 0.8f}, true},
      {"mirrored front to back", {0.8f, 0.8f, -0.8f}, false},
  };
  // The centres are 1.2 apart and the quads 0.8 wide, so a gap of 0.4 keeps one from covering
  // another's test point.
  const Vector3 places[] = {{-0.6f, 0.6f, 0.0f}, {0.6f, 0.6f, 0.0f}, {-0.6f, -0.6f, 0.0f},
                            {0.6f, -0.6f, 0.0f}};
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    AddShape(PrimitiveType::Quad, places[i], Color::WHITE)
        ->GetTransform()
        ->SetLocalScale(cases[i].scale);
  }
  RunFrame();
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_TRUE(test::Near(Pixel(camera->WorldToScreenPoint(places[i])),
                           cases[i].seen ? WHITE : BLUE))
        << cases[i].name;
  }
}

TEST_F(SceneDrawing, CopiesSharingMeshAndMaterialDrawTogetherAsSeparateDrawsWould) {
  engine::Camera* camera = AddCamera(Vector3(0.0f, 0.0f, -5.0f), Color::BLUE);
  // Mirrored, mirrored, turned by two mirrors, mirrored front to back: the change of winding
  // after the second and the third starts a new call, and each copy keeps its own place.
  const Vector3 scales[] = {
      {-0.8f, 0.8f, 0.8f}, {0.8f, -0.8f, 0.8f}, {-0.8f, -0.8f, 0.8f}, {0.8f, 0.8f, -0.8f}};
  const bool seen[] = {true, true, true, false};
  const Vector3 places[] = {{-0.6f, 0.6f, 0.0f}, {0.6f, 0.6f, 0.0f}, {-0.6f, -0.6f, 0.0f},
                            {0.6f, -0.6f, 0.0f}};
  auto white = std::make_shared<engine::Material>(Color::WHITE, engine::ShadingMode::Unlit);
  for (std::size_t i = 0; i < std::size(places); ++i) {
    engine::GameObject* quad = AddShape(PrimitiveType::Quad, places[i], Color::WHITE);
    // Replaces the separate material AddShape made, since the copies are to share both mesh and
    // material.
    quad->GetComponent<engine::Renderer>()->SetSharedMaterial(white);
    quad->GetTransform()->SetLocalScale(scales[i]);
  }
  RunFrame();
  // Stats is a running total, so the calls of one frame are a difference.
  const std::uint64_t before = device->Stats().drawCalls;
  RunFrame();
  // The signs of the scale products run minus, minus, plus, minus, so the quads go out in groups
  // of two, one and one. The last is submitted too, although culling leaves nothing of it to see.
  EXPECT_EQ(device->Stats().drawCalls - before, 3u);
  for (std::size_t i = 0; i < std::size(places); ++i) {
    EXPECT_TRUE(test::Near(Pixel(camera->WorldToScreenPoint(places[i])), seen[i] ? WHITE : BLUE))
        << i;
  }
}

TEST_F(SceneDrawing, LitFacesTakeAmbientPlusTheLightByTheirTurnToIt) {
  AddCamera(Vector3(0.0f, 0.0f, -5.0f), Color::BLACK);
  Render().SetAmbientLight({0.2f, 0.2f, 0.2f, 1.0f});
  AddShape(PrimitiveType::Cube, Vector3(0.0f), Color::WHITE, engine::ShadingMode::Lit);
  RunFrame();
  // Ambient alone: 0.2 * 255 = 51.
  EXPECT_TRUE(test::Near(Pixel(WIDTH / 2, HEIGHT / 2), Color32{51, 51, 51, 255}));

  engine::GameObject* sun = World().CreateGameObject("sun");
  auto* light = sun->AddComponent<engine::Light>();
  light->SetIntensity(0.5f);
  light->SetColor({1.0f, 0.5f, 1.0f, 1.0f});
  // Shining along +z: straight onto the face the camera sees.
  RunFrame();
  // Ambient plus intensity times colour: 0.2 + 0.5 * 1 = 0.7 gives 178.5 in red and blue, and 0.2
  // + 0.5 * 0.5 = 0.45 gives 114.75 in green.
  EXPECT_TRUE(test::Near(Pixel(WIDTH / 2, HEIGHT / 2), Color32{179, 115, 179, 255}));
  // Turned 60° away, the face takes half as much.
  sun->GetTransform()->SetRotation(engine::Euler(0.0f, 60.0f, 0.0f));
  RunFrame();
  // The cosine of 60° is 0.5, so red and blue fall to 0.2 + 0.25 = 0.45, about 115, and green to
  // 0.2 + 0.125 = 0.325, about 83.
  EXPECT_TRUE(test::Near(Pixel(WIDTH / 2, HEIGHT / 2), Color32{115, 83, 115, 255}));
  // From behind, only ambient.
  sun->GetTransform()->SetRotation(engine::Euler(0.0f, 180.0f, 0.0f));
  RunFrame();
  // The cosine is now -1 and has to count as zero; added as it is, it would pull the face below
  // ambient.
  EXPECT_TRUE(test::Near(Pixel(WIDTH / 2, HEIGHT / 2), Color32{51, 51, 51, 255}));
}

TEST_F(SceneDrawing, TransparentSurfacesBlendOverOpaqueOnesButNotThroughThem) {
  AddCamera(Vector3(0.0f, 0.0f, -5.0f), Color::BLACK);
  AddShape(PrimitiveType::Quad, Vector3(0.0f, 0.0f, 2.0f), Color::BLUE)
      ->GetTransform()
      ->SetLocalScale(Vector3(20.0f));
  // In front of the blue wall on the left, behind it on the right.
  AddShape(PrimitiveType::Quad, Vector3(-1.0f, 0.0f, 0.0f), {1.0f, 0.0f, 0.0f, 0.5f},
           engine::ShadingMode::Unlit, engine::RenderMode::Transparent);
  AddShape(PrimitiveType::Quad, Vector3(1.0f, 0.0f, 4.0f), {1.0f, 0.0f, 0.0f, 0.5f},
           engine::ShadingMode::Unlit, engine::RenderMode::Transparent);
  RunFrame();
  engine::Camera* camera = engine::Camera::Main(World());
  // Half red over blue is 127.5 in both channels, so rounding either way is within Near's
  // tolerance of 2. The screen's alpha stays 255 and does not take the quad's 0.5.
  EXPECT_TRUE(test::Near(Pixel(camera->WorldToScreenPoint({-1.0f, 0.0f, 0.0f})),
                         Color32{128, 0, 127, 255}));
  // The wall at z = 2 has already filled the depth buffer, so the quad at z = 4 fails the depth
  // test and adds no red.
  EXPECT_TRUE(test::Near(Pixel(camera->WorldToScreenPoint({1.0f, 0.0f, 4.0f})), BLUE));
}

TEST_F(SceneDrawing, ColourChangesShowOnTheirObjectOnly) {
  AddCamera(Vector3(0.0f, 0.0f, -5.0f), Color::BLACK);
  auto shared = std::make_shared<engine::Material>(Color::WHITE, engine::ShadingMode::Unlit);
  engine::GameObject* left = engine::Primitives::CreateObject(World(), PrimitiveType::Cube);
  engine::GameObject* right = engine::Primitives::CreateObject(World(), PrimitiveType::Cube);
  left->GetTransform()->SetPosition({-1.0f, 0.0f, 0.0f});
  right->GetTransform()->SetPosition({1.0f, 0.0f, 0.0f});
  left->GetComponent<engine::Renderer>()->SetSharedMaterial(shared);
  right->GetComponent<engine::Renderer>()->SetSharedMaterial(shared);
  // Set on the renderer and not on the material, so the right cube, which shares that material,
  // must stay white.
  left->GetComponent<engine::Renderer>()->SetColor(Color::RED);
  RunFrame();
  engine::Camera* camera = engine::Camera::Main(World());
  EXPECT_TRUE(test::Near(Pixel(camera->WorldToScreenPoint({-1.0f, 0.0f, -0.5f})), RED));
  EXPECT_TRUE(test::Near(Pixel(camera->WorldToScreenPoint({1.0f, 0.0f, -0.5f})), WHITE));
}

TEST_F(SceneDrawing, CamerasDrawInDepthOrderIntoTheirRectangles) {
  AddCamera(Vector3(0.0f, 0.0f, -5.0f), Color::BLUE)->SetDepth(1.0f);
  engine::Camera* inset = AddCamera(Vector3(0.0f, 0.0f, -5.0f), Color::GREEN);
  // The rectangle is in fractions of the screen: the upper right quarter, from pixel (48, 80) on.
  inset->SetRect({0.5f, 0.5f, 0.5f, 0.5f});
  inset->SetDepth(2.0f);
  engine::Camera* hidden = AddCamera(Vector3(0.0f, 0.0f, -5.0f), Color::RED);
  // Created last yet drawn first, so the order must come from depth and not from creation.
  hidden->SetDepth(0.0f);  // drawn first, then covered by the full-screen camera
  RunFrame();
  EXPECT_TRUE(test::Near(Pixel(WIDTH / 4, HEIGHT / 4), BLUE));
  EXPECT_TRUE(test::Near(Pixel(WIDTH * 3 / 4, HEIGHT / 4), BLUE));
  EXPECT_TRUE(test::Near(Pixel(WIDTH * 3 / 4, HEIGHT * 3 / 4), GREEN));
  // Column 47 is the last one left of the inset. Blue there shows that the inset's clear keeps to
  // its rectangle.
  EXPECT_TRUE(test::Near(Pixel(WIDTH / 2 - 1, HEIGHT * 3 / 4), BLUE));
}

TEST_F(SceneDrawing, OrthographicSizeIsHalfTheViewHeight) {
  engine::Camera* camera = AddCamera(Vector3(0.0f, 0.0f, -5.0f), Color::BLUE);
  camera->SetOrthographic(true);
  camera->SetOrthographicSize(5.0f);  // 160 pixels for 10 units: 16 per unit
  AddShape(PrimitiveType::Cube, Vector3(0.0f), Color::RED);
  RunFrame();
  // Half the cube is 0.5 units, or 8 pixels, so it covers offsets -8 to 7 from the centre pixel;
  // both tested offsets lie just inside.
  for (const int d : {-7, 7}) {
    EXPECT_TRUE(test::Near(Pixel(WIDTH / 2 + d, HEIGHT / 2 + d), RED)) << d;
  }
  // Pixel 48 begins at the centre line, so offsets -10 and 9 are equally far out: their pixel
  // centres are both 9.5 from the middle, past the edge at 8.
  for (const int d : {-10, 9}) {
    EXPECT_TRUE(test::Near(Pixel(WIDTH / 2 + d, HEIGHT / 2), BLUE)) << d;
    EXPECT_TRUE(test::Near(Pixel(WIDTH / 2, HEIGHT / 2 + d), BLUE)) << d;
  }
}

}  // namespace
