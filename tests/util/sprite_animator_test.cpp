// SpriteImport and SpriteAnimator: lookups, the alternating sort with the sprites following
// their names, and frame timing on an image and a sprite renderer, empty lists included.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/test_world.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "util/sprite_animator.h"

namespace {

using Corvantis::Util::SpriteAnimator;
using Corvantis::Util::SpriteAnimatorDef;
using Corvantis::Util::SpriteImport;

/// A sprite whose texture is `width` pixels wide, so frames can be told apart by size.
engine::Sprite SpriteOfWidth(int width) {
  engine::Sprite sprite;
  sprite.texture = std::make_shared<engine::Texture2D>(width, 4);
  return sprite;
}

int WidthOf(const engine::Sprite& sprite) {
  return sprite.texture != nullptr ? sprite.texture->Width() : 0;
}

TEST(SpriteImport, SortAlternatesAndTheSpritesFollowTheirNames) {
  test::TestWorld world;
  auto* import = world->CreateGameObject("Sprites")->AddComponent<SpriteImport>();
  import->m_Names = {"b", "a", "c"};
  import->m_Sprites = {SpriteOfWidth(2), SpriteOfWidth(1), SpriteOfWidth(3)};
  EXPECT_EQ(import->GetSortSymbol(), "");
  import->Sort();
  EXPECT_EQ(import->m_Names, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(WidthOf(import->m_Sprites[0]), 1);
  EXPECT_EQ(WidthOf(import->m_Sprites[2]), 3);
  EXPECT_EQ(import->GetSortSymbol(), " ▲");
  import->Sort();
  EXPECT_EQ(import->m_Names, (std::vector<std::string>{"c", "b", "a"}));
  EXPECT_EQ(WidthOf(import->m_Sprites[0]), 3);
  EXPECT_EQ(import->GetSortSymbol(), " ▼");

  ASSERT_NE(import->GetSprite("b"), nullptr);
  EXPECT_EQ(WidthOf(*import->GetSprite("b")), 2);
  EXPECT_EQ(import->LastIndex(), 1);
  EXPECT_EQ(import->GetSprite("zzz"), nullptr);
  EXPECT_EQ(import->LastIndex(), -1);
  // A name without a sprite sorts to an empty sprite.
  import->m_Names.push_back("d");
  import->Sort();
  EXPECT_EQ(import->m_Names.back(), "d");
  EXPECT_EQ(import->m_Sprites.back().texture, nullptr);
}

class SpriteAnimatorTest : public ::testing::Test {
 protected:
  SpriteAnimatorTest() {
    engine::GameObject* object = world->CreateGameObject("Animator");
    image = object->AddComponent<engine::Image>();
    renderer = world->CreateGameObject("World sprite")->AddComponent<engine::SpriteRenderer>();
    animator = object->AddComponent<SpriteAnimator>();
  }
  void Wire(float interval, bool nativeSize = false) {
    animator->Wire(SpriteAnimatorDef{.setNativeSize = nativeSize, .loop = false,
                                     .playOnAwake = false, .image = image,
                                     .renderer = renderer, .interval = interval});
  }

  test::TestWorld world;  // 60 frames per second
  engine::Image* image = nullptr;
  engine::SpriteRenderer* renderer = nullptr;
  SpriteAnimator* animator = nullptr;
};

TEST_F(SpriteAnimatorTest, PlayOnceShowsEachSpriteForItsIntervalAndStopsOnTheLast) {
  Wire(0.1f, true);
  for (int w = 1; w <= 5; ++w) animator->m_Sprites.push_back(SpriteOfWidth(w * 10));
  animator->Play(false);
  // The frame after which each width first showed, and when the routine ended.
  std::vector<int> changes{0};
  std::vector<int> widths{WidthOf(image->Sprite())};
  int ended = -1;
  for (int frame = 1; frame <= 40; ++frame) {
    world.driver->RunFrame();
    if (WidthOf(image->Sprite()) != widths.back()) {
      widths.push_back(WidthOf(image->Sprite()));
      changes.push_back(frame);
    }
    if (ended < 0 && !animator->IsPlaying()) ended = frame;
  }
  EXPECT_EQ(widths, (std::vector<int>{10, 20, 30, 40, 50}));
  // 0.1 s is six frames at 60 per second (seven when the sum of steps falls just short).
  for (std::size_t i = 1; i < changes.size(); ++i) {
    EXPECT_GE(changes[i] - changes[i - 1], 6);
    EXPECT_LE(changes[i] - changes[i - 1], 7);
  }
  // The last sprite is held for its own interval too, then the routine ends.
  EXPECT_GE(ended - changes.back(), 6);
  EXPECT_LE(ended - changes.back(), 7);
  EXPECT_EQ(WidthOf(renderer->Sprite()), 50);
  EXPECT_EQ(animator->FrameIndex(), 4);
  // Native size: the image took the last sprite's pixel size.
  EXPECT_FLOAT_EQ(image->GetComponent<engine::RectTransform>()->Rect().width, 50.0f);
}

TEST_F(SpriteAnimatorTest, AZeroIntervalStillShowsOneSpritePerFrame) {
  Wire(0.0f);
  for (int w = 1; w <= 3; ++w) animator->m_Sprites.push_back(SpriteOfWidth(w));
  animator->Play(true);
  std::vector<int> shown{WidthOf(image->Sprite())};
  for (int frame = 0; frame < 5; ++frame) {
    world.driver->RunFrame();
    shown.push_back(WidthOf(image->Sprite()));
  }
  EXPECT_EQ(shown, (std::vector<int>{1, 2, 3, 1, 2, 3}));
}

TEST_F(SpriteAnimatorTest, AnEmptyLoopWaitsAFrameAtATimeAndAnEmptyPassEnds) {
  Wire(0.1f);
  animator->Play(true);  // would never return if it spun without waiting
  EXPECT_TRUE(animator->IsPlaying());
  world.driver->RunFrames(3);
  EXPECT_TRUE(animator->IsPlaying());
  // Sprites added while it loops are picked up.
  animator->m_Sprites.push_back(SpriteOfWidth(7));
  world.driver->RunFrames(2);
  EXPECT_EQ(WidthOf(renderer->Sprite()), 7);
  animator->m_Sprites.clear();
  animator->Play(false);
  EXPECT_FALSE(animator->IsPlaying());
}

TEST_F(SpriteAnimatorTest, PlayOnAwakeStartsWhenEnabledAndAgainAfterBeingHidden) {
  animator->m_Sprites = {SpriteOfWidth(1), SpriteOfWidth(2)};
  animator->Wire(SpriteAnimatorDef{.loop = true, .playOnAwake = true, .image = image,
                                   .interval = 0.1f});
  animator->GetGameObject()->SetActive(false);
  animator->GetGameObject()->SetActive(true);
  EXPECT_TRUE(animator->IsPlaying());
  EXPECT_EQ(WidthOf(image->Sprite()), 1);
  world.driver->RunSeconds(0.35);
  EXPECT_TRUE(animator->IsPlaying());  // looping
}

}  // namespace
