// Per-world services: one instance per type and world, alive until every object is gone.
#include <gtest/gtest.h>

#include "common/test_world.h"

namespace {

using Journal = std::vector<std::string>;

// Records registrations the way a physics or audio module would.
class Registry : public engine::WorldSubsystem {
 public:
  explicit Registry(engine::World& owner) : world(&owner) {}
  ~Registry() override {
    // The journal is optional because only the lifetime test hands one over. Writing the count
    // here shows the order of teardown: a member still registered at this moment would make the
    // entry end in a number above 0.
    if (journal != nullptr) journal->push_back("registry gone with " + std::to_string(live));
  }
  engine::World* world;
  Journal* journal = nullptr;
  int live = 0;
};

class Other : public engine::WorldSubsystem {
 public:
  explicit Other(engine::World&) {}
};

class Member : public engine::Behaviour {
 public:
  // Enabling reaches the registry through the current world, disabling through the member's own
  // world. The count balances only while both lead to the same world.
  void OnEnable() override { ++engine::World::Current()->GetOrAddSubsystem<Registry>().live; }
  void OnDisable() override { --GetWorld().GetOrAddSubsystem<Registry>().live; }
};

TEST(WorldSubsystem, OnePerTypeAndWorldCreatedOnFirstUse) {
  test::TestWorld a;
  test::TestWorld b;
  EXPECT_EQ(a->FindSubsystem<Registry>(), nullptr);
  Registry& first = a->GetOrAddSubsystem<Registry>();
  EXPECT_EQ(&a->GetOrAddSubsystem<Registry>(), &first);
  EXPECT_EQ(a->FindSubsystem<Registry>(), &first);
  EXPECT_EQ(first.world, a.world.get());
  EXPECT_EQ(a->FindSubsystem<Other>(), nullptr);
  // Pointers to two unrelated classes cannot be compared, so both are cast to their common base
  // first.
  EXPECT_NE(static_cast<engine::WorldSubsystem*>(&a->GetOrAddSubsystem<Other>()),
            static_cast<engine::WorldSubsystem*>(&first));
  EXPECT_NE(&b->GetOrAddSubsystem<Registry>(), &first);
}

TEST(WorldSubsystem, OutlivesEveryObjectOfItsWorld) {
  // Declared outside the block because the registry's destructor writes to it when `w` goes out of
  // scope.
  Journal journal;
  {
    test::TestWorld w;
    w->GetOrAddSubsystem<Registry>().journal = &journal;
    w->CreateGameObject("a")->AddComponent<Member>();
    w->CreateGameObject("b")->AddComponent<Member>();
    w.driver->RunFrame();
    EXPECT_EQ(w->FindSubsystem<Registry>()->live, 2);
  }
  // Both members unregistered in OnDisable before the registry went away.
  EXPECT_EQ(journal, Journal{"registry gone with 0"});
}

}  // namespace
