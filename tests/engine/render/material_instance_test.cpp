// Per-renderer material copies: changing one object's look never changes another's or the
// shared material it started from.
#include <gtest/gtest.h>

#include <memory>

#include "common/test_world.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/primitives.h"

namespace {

using engine::Color;
using engine::Material;
using engine::Renderer;

// Checks when a renderer stops using a material it shares and gets one of its own. The tests hand
// shared materials to cube renderers, change them through SetColor or Material(), and then compare
// both pointers and colours. SharedMaterial() can be read without making a copy, whereas
// Material() and Materials() make one, so the order of the calls within a test matters. The last
// test covers Material::Clone by itself.
struct MaterialInstance : ::testing::Test {
  Renderer* MakeRenderer(const char* name) {
    return engine::Primitives::CreateObject(*w, engine::PrimitiveType::Cube, name)
        ->GetComponent<Renderer>();
  }
  test::TestWorld w;
};

TEST_F(MaterialInstance, ColourChangesStayOnTheirOwnRenderer) {
  auto shared = std::make_shared<Material>(Color::WHITE);
  shared->name = "Body";
  Renderer* hero = MakeRenderer("hero");
  Renderer* enemy = MakeRenderer("enemy");
  hero->SetSharedMaterial(shared);
  enemy->SetSharedMaterial(shared);

  // Setting the colour is enough to make the copy; Material() need not be called first.
  hero->SetColor(Color::RED);
  EXPECT_EQ(hero->Material()->Color(), Color::RED);
  EXPECT_EQ(shared->Color(), Color::WHITE);
  // Has to come before the next line, where calling Material() gives the enemy a copy of its own
  // and ends the sharing.
  EXPECT_EQ(enemy->SharedMaterial(), shared);
  EXPECT_EQ(enemy->Material()->Color(), Color::WHITE);
  EXPECT_NE(enemy->Material(), hero->Material());

  // The copy is made once and then kept; it is what the renderer draws and shares from now on.
  const std::shared_ptr<Material> own = hero->Material();
  EXPECT_EQ(hero->Material(), own);
  EXPECT_EQ(hero->SharedMaterial(), own);
  EXPECT_EQ(own->name, "Body (Instance)");

  // Assigning a shared material again drops the copy: the next Material() copies afresh.
  hero->SetSharedMaterial(shared);
  EXPECT_EQ(hero->SharedMaterial(), shared);
  // `own` is still held here, so the old copy stays alive and a new one cannot turn up at the same
  // address and look equal.
  EXPECT_NE(hero->Material(), own);
  EXPECT_EQ(hero->Material()->Color(), Color::WHITE);
}

TEST_F(MaterialInstance, ARendererWithoutMaterialCopiesItsDefault) {
  Renderer* r = MakeRenderer("plain");
  // A new cube has no material assigned, which is what sends the next call to the default.
  EXPECT_EQ(r->SharedMaterial(), nullptr);
  r->SetColor(Color::GREEN);
  EXPECT_EQ(r->Material()->Color(), Color::GREEN);
  // The default serves renderers that have no material, so a colour leaking into it would show on
  // other objects.
  EXPECT_EQ(Material::Default()->Color(), Color::WHITE);
  EXPECT_TRUE(r->Material()->IsLit());
}

TEST_F(MaterialInstance, EverySlotGetsItsOwnCopy) {
  auto a = std::make_shared<Material>(Color::RED);
  auto b = std::make_shared<Material>(Color::BLUE, engine::ShadingMode::Unlit,
                                      engine::RenderMode::Transparent);
  Renderer* r = MakeRenderer("two");
  // The empty slot in the middle shows that copies keep their slot numbers: b's copy must be at 2,
  // not moved up to 1.
  r->SetSharedMaterials({a, nullptr, b});
  const auto copies = r->Materials();
  ASSERT_EQ(copies.size(), 3u);
  EXPECT_NE(copies[0], a);
  EXPECT_EQ(copies[0]->Color(), Color::RED);
  EXPECT_EQ(copies[1]->Color(), Color::WHITE);  // the empty slot copies the default
  EXPECT_EQ(copies[2]->RenderMode(), engine::RenderMode::Transparent);
  EXPECT_EQ(copies[2]->Shading(), engine::ShadingMode::Unlit);
  // The vector holds pointers, so this changes the copy itself, and b must not follow.
  copies[2]->SetColor(Color::GREEN);
  EXPECT_EQ(b->Color(), Color::BLUE);
}

TEST(Material, CloneCopiesEverySettingAndSharesTheTexture) {
  // The values are deliberately uneven, such as a different number for each colour channel, so
  // that swapped or dropped fields show up. A new setting on Material needs a line here and a
  // comparison below.
  Material m(Color{0.2f, 0.4f, 0.6f, 0.5f}, engine::ShadingMode::Unlit,
             engine::RenderMode::Transparent);
  m.SetMainTexture(std::make_shared<engine::Texture2D>(2, 2));
  m.SetMainTextureScale({2, 3});
  m.SetMainTextureOffset({0.5f, 0.25f});
  m.SetEmissionColor(Color::GREEN);
  m.SetRimColor(Color::YELLOW);
  m.SetDoubleSided(true);
  const std::shared_ptr<Material> copy = m.Clone();
  EXPECT_EQ(copy->Color(), m.Color());
  // The same texture object is expected, not an equal one: a clone does not duplicate pixels.
  EXPECT_EQ(copy->MainTexture(), m.MainTexture());
  EXPECT_EQ(copy->MainTextureScale(), m.MainTextureScale());
  EXPECT_EQ(copy->MainTextureOffset(), m.MainTextureOffset());
  EXPECT_EQ(copy->Shading(), m.Shading());
  EXPECT_EQ(copy->RenderMode(), m.RenderMode());
  EXPECT_EQ(copy->EmissionColor(), m.EmissionColor());
  EXPECT_EQ(copy->RimColor(), m.RimColor());
  EXPECT_TRUE(copy->DoubleSided());
}

}  // namespace
