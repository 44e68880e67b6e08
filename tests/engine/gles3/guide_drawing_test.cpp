// Guides drawn by the GLES3 device: a selected object's line shows over the scene's background,
// and a nearer surface hides it unless the pass draws over everything.
#include <gtest/gtest.h>

#include "engine/render/guide_pass.h"
#include "engine/selection.h"
#include "gl_scene.h"

namespace {

using engine::Color;
using engine::Color32;
using engine::Vector3;
using test::BLUE;
using test::GREEN;
using test::RED;

// A red line across the view at the camera's height, in front of it.
class Crossbar : public engine::Behaviour, public engine::GuideDrawer {
  void OnDrawGuidesSelected(engine::GuideBuffer& guides) override {
    guides.SetColor(Color::RED);
    guides.DrawLine({-10, 0, 0}, {10, 0, 0});
  }
};

class GuideDrawing : public test::GlScene {
 protected:
  // The line is one pixel thick on the middle row or the one below it.
  Color32 LineAt(int x) {
    const Color32 upper = Pixel(x, HEIGHT / 2);
    return test::Near(upper, RED) ? upper : Pixel(x, HEIGHT / 2 - 1);
  }
};

TEST_F(GuideDrawing, TheSelectedObjectsLineShowsDepthTestedOrOnTop) {
  AddCamera(Vector3(0.0f, 0.0f, -5.0f), Color::BLUE);
  // A green block nearer than the line covers the right half of the view.
  AddShape(engine::PrimitiveType::Cube, Vector3(2.5f, 0.0f, -2.0f), Color::GREEN)
      ->GetTransform()
      ->SetLocalScale(Vector3(4.0f, 4.0f, 0.2f));
  engine::GameObject* grid = World().CreateGameObject("grid");
  grid->AddComponent<Crossbar>();

  RunFrame();
  EXPECT_TRUE(test::Near(Pixel(8, HEIGHT / 2), BLUE)) << "nothing is selected";

  engine::Selection::Of(World()).Select(grid);
  struct Case {
    const char* name;
    bool depthTest;
    Color32 behindTheBlock;
  };
  const Case cases[] = {{"depth-tested", true, GREEN}, {"on top", false, RED}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::GuidePass::Of(World()).SetDepthTest(c.depthTest);
    RunFrame();
    EXPECT_TRUE(test::Near(LineAt(8), RED));
    EXPECT_TRUE(test::Near(LineAt(WIDTH - 8), c.behindTheBlock));
    EXPECT_TRUE(test::Near(Pixel(8, HEIGHT / 2 + 12), BLUE)) << "the line is thin";
  }
}

}  // namespace
