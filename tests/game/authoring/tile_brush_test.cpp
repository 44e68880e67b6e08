// The painting cursor: a template swap replaces the clone at once, none keeps everything.
#include "game/authoring/tile_brush.h"

#include <gtest/gtest.h>

#include "common/test_world.h"
#include "engine/transform.h"

namespace {

namespace tc = Tessellon::Common;
using engine::Vector3;

// The brush stands away from the origin so that a clone's world position shows whether it really
// hangs under the brush.
struct TileBrushTest : ::testing::Test {
  void SetUp() override {
    engine::GameObject* object = w->CreateGameObject("Brush");
    object->GetTransform()->SetPosition({3, 0, 2});
    brush = object->AddComponent<tc::TileBrush>();
  }
  // The root is raised by half a unit in local space. A cursor that lost its template's pose would
  // end up at height 0.
  static engine::TemplateRef Raised(const char* name) {
    return engine::Template::Create(name, [](engine::GameObject& root) {
      root.GetTransform()->SetLocalPosition({0, 0.5f, 0});
    });
  }

  test::TestWorld w;
  tc::TileBrush* brush = nullptr;
  engine::TemplateRef wall = Raised("Wall");
  engine::TemplateRef boss = Raised("Boss");
};

TEST_F(TileBrushTest, ANewTemplateReplacesTheCloneAtOnceAsTheBrushsOnlyChild) {
  EXPECT_EQ(brush->CurrentClonedBrush(), nullptr);
  brush->UpdateBrush(wall);
  // Held as a Ref because it turns false once the object is destroyed; a raw pointer would dangle
  // after the swap below.
  const engine::Ref<engine::GameObject> first = brush->CurrentClonedBrush();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->SourceTemplate(), wall);
  EXPECT_EQ(first->GetTransform()->Parent(), brush->GetTransform());
  // The brush at (3, 0, 2) plus the local offset (0, 0.5, 0).
  EXPECT_EQ(first->GetTransform()->Position(), Vector3(3, 0.5f, 2)) << "the template's pose";
  EXPECT_EQ(brush->BrushKey, wall);

  brush->UpdateBrush(boss);
  // No frame has run since the swap, so a destruction put off to the end of the frame would fail
  // here.
  EXPECT_FALSE(first) << "destroyed at once, not at the end of the frame";
  engine::GameObject* second = brush->CurrentClonedBrush();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->SourceTemplate(), boss);
  EXPECT_EQ(brush->BrushKey, boss);
  ASSERT_EQ(brush->GetTransform()->ChildCount(), 1u);
  EXPECT_EQ(brush->GetTransform()->GetChild(0)->GetGameObject(), second);

  // The same template again still makes a fresh clone.
  brush->UpdateBrush(boss);
  EXPECT_NE(brush->CurrentClonedBrush(), nullptr);
  EXPECT_EQ(brush->GetTransform()->ChildCount(), 1u);
  EXPECT_TRUE(w->Validate());
}

TEST_F(TileBrushTest, NoTemplateKeepsTheCursorAndTheKey) {
  // First the case with no cursor yet: null must neither create one nor set a key. The second half
  // repeats it with a cursor in place.
  brush->UpdateBrush(nullptr);
  EXPECT_EQ(brush->CurrentClonedBrush(), nullptr);
  EXPECT_EQ(brush->BrushKey, nullptr);

  brush->UpdateBrush(wall);
  engine::GameObject* cursor = brush->CurrentClonedBrush();
  brush->UpdateBrush(nullptr);
  // Compares the pointer itself, so the clone has to be left alone, not rebuilt from the
  // remembered key.
  EXPECT_EQ(brush->CurrentClonedBrush(), cursor);
  EXPECT_EQ(brush->BrushKey, wall);
  EXPECT_EQ(brush->GetTransform()->ChildCount(), 1u);
}

}  // namespace
