// Sprite renderers: the quad's size from the pixels per unit, its pivot, texture region and
// flips, its bounds, and the sprite's texture on its own material.
#include <gtest/gtest.h>

#include <memory>

#include "common/expect_near.h"
#include "common/test_world.h"
#include "engine/render/sprite_renderer.h"

namespace {

using engine::Vector2;
using engine::Vector3;

TEST(SpriteRenderer, BuildsAQuadSizedByPixelsPerUnitAroundThePivot) {
  test::TestWorld world;
  engine::GameObject* object = world->CreateGameObject("Sprite");
  object->GetTransform()->SetPosition({10, 0, 0});
  auto* renderer = object->AddComponent<engine::SpriteRenderer>();
  engine::Sprite sprite;
  sprite.texture = std::make_shared<engine::Texture2D>(64, 32);
  sprite.rect = engine::Rect{16, 0, 32, 16};  // the lower middle of the texture
  sprite.pixelsPerUnit = 16.0f;
  sprite.pivot = Vector2(0.0f, 0.5f);
  renderer->SetSprite(sprite);

  const engine::Mesh& quad = renderer->QuadMesh();
  ASSERT_EQ(quad.VertexCount(), 4u);
  ASSERT_TRUE(quad.IsDrawable());
  test::ExpectNear(quad.Vertices()[0], Vector3(0, -0.5f, 0));
  test::ExpectNear(quad.Vertices()[2], Vector3(2, 0.5f, 0));
  EXPECT_EQ(quad.Uv()[0], Vector2(0.25f, 0.0f));
  EXPECT_EQ(quad.Uv()[2], Vector2(0.75f, 0.5f));
  test::ExpectNear(renderer->Bounds().center, Vector3(11, 0, 0));
  EXPECT_EQ(renderer->SharedMaterial(), nullptr);
  EXPECT_EQ(renderer->Material()->MainTexture(), sprite.texture);  // its own copy carries it

  renderer->SetFlipX(true);
  renderer->SetColor(engine::Color::RED);
  EXPECT_EQ(renderer->QuadMesh().Uv()[0], Vector2(0.75f, 0.0f));
  EXPECT_EQ(renderer->QuadMesh().Colors()[0].g, 0);

  // An empty sprite draws nothing.
  renderer->SetSprite(engine::Sprite{});
  EXPECT_EQ(renderer->QuadMesh().VertexCount(), 0u);
}

}  // namespace
