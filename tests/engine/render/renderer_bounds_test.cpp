// World bounds of renderers: the mesh's local box carried through the whole hierarchy.
#include <gtest/gtest.h>

#include "common/expect_near.h"
#include "common/test_world.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/primitives.h"

namespace {

using engine::Vector3;

using test::ExpectNear;

TEST(RendererBounds, FollowParentRotationAndScale) {
  test::TestWorld w;
  engine::GameObject* parent = w->CreateGameObject("parent");
  parent->GetTransform()->SetPosition({10, 0, 0});
  parent->GetTransform()->SetRotation(engine::Euler(0, 90, 0));  // local +z becomes world +x
  parent->GetTransform()->SetLocalScale({1, 2, 3});
  engine::GameObject* child =
      engine::Primitives::CreateObject(*w, engine::PrimitiveType::Cylinder, "child");
  child->GetTransform()->SetParent(parent->GetTransform(), false);
  child->GetTransform()->SetLocalPosition({0, 1, 1});
  child->GetTransform()->SetLocalScale({2, 1, 1});
  auto* renderer = child->GetComponent<engine::MeshRenderer>();

  // Cylinder: local half extents (0.5, 1, 0.5); child scale makes x 1.0; parent scale then
  // (1, 2, 3) along its axes, and its turn maps local x to world −z and local z to world +x.
  const engine::Bounds b = renderer->Bounds();
  ExpectNear(b.center, {13, 2, 0});
  ExpectNear(b.extents, {1.5f, 2.0f, 1.0f});

  // Tipping the child forward (about x) swaps its y and z extents before the parent's scale.
  child->GetTransform()->SetLocalRotation(engine::Euler(90, 0, 0));
  const engine::Bounds tipped = renderer->Bounds();
  ExpectNear(tipped.center, {13, 2, 0});
  ExpectNear(tipped.extents, {3.0f, 1.0f, 1.0f});

  // Half-way turns give the box around the turned corners, not a turned box.
  child->GetTransform()->SetLocalRotation(engine::Euler(0, 0, 45));
  parent->GetTransform()->SetLocalScale({1, 1, 1});
  child->GetTransform()->SetLocalScale({1, 1, 1});
  const float reach = (0.5f + 1.0f) * 0.70710678f;  // x and y half extents turned by 45°
  ExpectNear(renderer->Bounds().extents, {0.5f, reach, reach});
}

TEST(RendererBounds, WithoutAMeshTheBoxIsThePosition) {
  test::TestWorld w;
  engine::GameObject* object = w->CreateGameObject("empty");
  object->GetTransform()->SetPosition({1, 2, 3});
  auto* renderer = object->AddComponent<engine::MeshRenderer>();
  EXPECT_EQ(renderer->DrawnMesh(), nullptr);
  EXPECT_EQ(renderer->Bounds(), (engine::Bounds{{1, 2, 3}, {0, 0, 0}}));
  // A filter added later is found.
  object->AddComponent<engine::MeshFilter>()->SetMesh(engine::Primitives::Cube());
  ExpectNear(renderer->Bounds().extents, {0.5f, 0.5f, 0.5f});
}

}  // namespace
