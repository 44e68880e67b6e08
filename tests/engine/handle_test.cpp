// Handles to scene objects read as none once the object is gone, whatever happens to the slot.
#include <gtest/gtest.h>

#include <unordered_set>

#include "common/test_world.h"

namespace {

struct Sliceable {
  virtual ~Sliceable() = default;
  virtual int Pieces() const = 0;
};

// Enemy has two polymorphic bases, so its Sliceable part usually lies at another address than its
// Behaviour part. A handle to the interface therefore cannot assume that its pointer is also the
// component's address.
class Enemy : public engine::Behaviour, public Sliceable {
 public:
  int Pieces() const override { return 3; }
};

TEST(Handle, ReadsNoneAfterDestructionEvenWhenTheSlotIsReused) {
  test::TestWorld w;
  engine::GameObject* first = w->CreateGameObject("first");
  const engine::Ref<engine::GameObject> ref(first);
  const engine::Ref<engine::Transform> transformRef(first->GetTransform());
  // Takes effect within the call, as the checks follow without a frame in between. The transform's
  // handle must go dead too, though only the object was named.
  w->DestroyImmediate(first);
  EXPECT_FALSE(ref);
  EXPECT_EQ(ref.Get(), nullptr);
  EXPECT_FALSE(transformRef);

  // The next objects take the freed slots; the old handles must not resolve to them.
  engine::GameObject* second = w->CreateGameObject("second");
  EXPECT_FALSE(ref);
  EXPECT_FALSE(transformRef);
  // A handle that never resolved would pass all the checks above, so this one shows that a live
  // object is found.
  EXPECT_EQ(engine::Ref<engine::GameObject>(second).Get(), second);
  EXPECT_NE(engine::Ref<engine::GameObject>(second), ref);
}

TEST(Handle, ChildrenAndComponentsGoWithTheirObject) {
  test::TestWorld w;
  engine::GameObject* parent = w->CreateGameObject("parent");
  engine::GameObject* child = w->CreateGameObject("child", parent->GetTransform());
  const engine::Ref<Enemy> enemy(child->AddComponent<Enemy>());
  // Only the parent is named, and the destruction waits for the frame below. A count of 0 then
  // covers parent and child alike.
  w->Destroy(parent);
  w.driver->RunFrame();
  EXPECT_FALSE(enemy);
  EXPECT_EQ(w->ObjectCount(), 0u);
}

TEST(Handle, InterfaceHandlesResolveThroughTheObject) {
  test::TestWorld w;
  Enemy* enemy = w->CreateGameObject("enemy")->AddComponent<Enemy>();
  const engine::Ref<Sliceable> sliceable(static_cast<Sliceable*>(enemy));
  ASSERT_TRUE(sliceable);
  EXPECT_EQ(sliceable->Pieces(), 3);
  // A handle converted from Ref<Enemy> must equal one built from the interface pointer, so
  // identity does not depend on the type it was made through.
  const engine::Ref<Sliceable> fromDerived = engine::Ref<Enemy>(enemy);
  EXPECT_EQ(fromDerived, sliceable);
  w->DestroyImmediate(enemy->GetGameObject());
  EXPECT_FALSE(sliceable);
}

TEST(Handle, NoneHandlesAreSafeEverywhere) {
  test::TestWorld w;
  const engine::Ref<engine::GameObject> none;
  EXPECT_FALSE(none);
  EXPECT_TRUE(none == nullptr);
  w->Destroy(nullptr);
  w->DestroyImmediate(nullptr);
  w->Destroy(none.Get());
  w.driver->RunFrame();
  // Needs a hash for a none handle as well as equality between two of them.
  std::unordered_set<engine::Ref<engine::GameObject>> set{none};
  EXPECT_EQ(set.count(none), 1u);
}

TEST(Handle, DestroyingTwiceOrAfterDeferredDestroyIsHarmless) {
  test::TestWorld w;
  engine::GameObject* go = w->CreateGameObject("go");
  const engine::Ref<engine::GameObject> ref(go);
  w->Destroy(go);
  w->Destroy(go);
  w->DestroyImmediate(go);  // at once, before the flush: the flush then finds nothing
  EXPECT_FALSE(ref);
  w.driver->RunFrame();
  EXPECT_EQ(w->ObjectCount(), 0u);
}

}  // namespace
