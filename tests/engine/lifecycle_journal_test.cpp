// The lifecycle under structural changes made from inside callbacks: components added to an
// object being freed, siblings destroyed from OnDestroy, children leaving a parent that is
// being hidden, worlds destroyed in any order. Each case journals the calls it gets, keeps its
// counters outside the objects it destroys, and checks the world's invariants after every frame.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "common/log_capture.h"
#include "common/recording_behaviour.h"
#include "common/test_world.h"
#include "common/world_validation.h"
#include "engine/allocation_counter.h"
#include "engine/template.h"

namespace {

using ::testing::ElementsAre;
using test::Journal;
using test::RecordingBehaviour;

class LifecycleJournal : public ::testing::Test {
 protected:
  void RunFrames(int frames = 1) { test::RunValidatedFrames(w, frames); }
  [[nodiscard]] long Calls(const std::string& call) const {
    return std::count(journal.begin(), journal.end(), call);
  }

  Journal journal;  // declared first: the world's teardown still writes to it
  test::LogCapture log;
  test::TestWorld w;
};

// Starts a routine as it wakes, so that a routine owned by a freed behaviour would show.
class WakesWithRoutine : public RecordingBehaviour {
 public:
  using RecordingBehaviour::RecordingBehaviour;

 protected:
  void Awake() override {
    RecordingBehaviour::Awake();
    StartCoroutine(Forever());
  }

 private:
  static engine::Routine Forever() {
    for (;;) co_await engine::NextFrame{};
  }
};

// Adds a behaviour to its own object from OnDestroy and notes whether it was accepted.
class AddsOnDestroy : public RecordingBehaviour {
 public:
  AddsOnDestroy(Journal& journal, std::string name, int& accepted)
      : RecordingBehaviour(journal, std::move(name)), _journal(&journal), _accepted(&accepted) {}

 protected:
  void OnDestroy() override {
    RecordingBehaviour::OnDestroy();
    if (GetGameObject()->AddComponent<WakesWithRoutine>(*_journal, "Late") != nullptr) {
      ++*_accepted;
    }
  }

 private:
  Journal* _journal;
  int* _accepted;
};

TEST_F(LifecycleJournal, ComponentAddedToAnObjectBeingFreedIsRefused) {
  for (const bool immediate : {false, true}) {
    SCOPED_TRACE(immediate ? "DestroyImmediate" : "Destroy");
    journal.clear();
    log.Clear();
    int accepted = 0;
    engine::GameObject* doomed = w->CreateGameObject("doomed");
    doomed->AddComponent<AddsOnDestroy>(journal, "A", accepted);
    RunFrames();
    journal.clear();

    if (immediate) {
      w->DestroyImmediate(doomed);
    } else {
      w->Destroy(doomed);
    }
    RunFrames(3);  // the fixed steps, Update and the routines walk their lists again
    EXPECT_EQ(accepted, 0);
    EXPECT_EQ(Calls("Late.Awake"), 0);
    EXPECT_EQ(Calls("A.OnDestroy"), 1);
    EXPECT_EQ(log.Count(engine::LogType::Error, "is being destroyed"), 1);
    EXPECT_EQ(w->GetRoutines().ActiveCount(), 0u);
    EXPECT_EQ(w->ObjectCount(), 0u);
  }
}

// Destroys its sibling at once from OnDisable or OnDestroy.
class DestroysSibling : public RecordingBehaviour {
 public:
  enum class From { OnDisable, OnDestroy };
  DestroysSibling(Journal& journal, std::string name, engine::Behaviour* sibling, From from)
      : RecordingBehaviour(journal, std::move(name)), _sibling(sibling), _from(from) {}

 protected:
  void OnDisable() override {
    RecordingBehaviour::OnDisable();
    if (_from == From::OnDisable) DestroySibling();
  }
  void OnDestroy() override {
    RecordingBehaviour::OnDestroy();
    if (_from == From::OnDestroy) DestroySibling();
  }

 private:
  void DestroySibling() {
    if (engine::Behaviour* sibling = _sibling.Get()) GetWorld().DestroyImmediate(sibling);
  }
  engine::Ref<engine::Behaviour> _sibling;
  From _from;
};

struct SiblingCase {
  const char* name;
  bool immediate;  // the object goes by DestroyImmediate, else by Destroy at the end of a frame
  DestroysSibling::From from;
  std::vector<std::string> journal;
};

void PrintTo(const SiblingCase& c, std::ostream* out) { *out << c.name; }

class SiblingDestroyedDuringTeardown : public LifecycleJournal,
                                       public ::testing::WithParamInterface<SiblingCase> {};

// The teardown walks the object's behaviours last first; B, walked first, destroys A, which
// sits before it. Each still gets exactly one OnDisable and one OnDestroy.
TEST_P(SiblingDestroyedDuringTeardown, EachBehaviourIsTornDownOnce) {
  const SiblingCase& c = GetParam();
  engine::GameObject* object = w->CreateGameObject("pair");
  auto* a = object->AddComponent<RecordingBehaviour>(journal, "A");
  object->AddComponent<DestroysSibling>(journal, "B", a, c.from);
  RunFrames();
  journal.clear();

  if (c.immediate) {
    w->DestroyImmediate(object);
  } else {
    w->Destroy(object);
  }
  RunFrames(2);
  std::erase_if(journal, [](const std::string& call) {
    return call.ends_with("Update");  // the deferred case still updates in its last frame
  });
  EXPECT_EQ(journal, c.journal);
  EXPECT_EQ(w->ObjectCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SiblingDestroyedDuringTeardown,
    ::testing::Values(
        SiblingCase{"ImmediateFromOnDestroy", true, DestroysSibling::From::OnDestroy,
                    {"B.OnDisable", "B.OnDestroy", "A.OnDisable", "A.OnDestroy"}},
        SiblingCase{"DeferredFromOnDestroy", false, DestroysSibling::From::OnDestroy,
                    {"B.OnDisable", "B.OnDestroy", "A.OnDisable", "A.OnDestroy"}},
        SiblingCase{"ImmediateFromOnDisable", true, DestroysSibling::From::OnDisable,
                    {"B.OnDisable", "A.OnDisable", "A.OnDestroy", "B.OnDestroy"}},
        SiblingCase{"DeferredFromOnDisable", false, DestroysSibling::From::OnDisable,
                    {"B.OnDisable", "A.OnDisable", "A.OnDestroy", "B.OnDestroy"}}),
    [](const ::testing::TestParamInfo<SiblingCase>& tested) { return tested.param.name; });

// From OnDestroy, starts a routine on a sibling that the teardown has already finished with.
class StartsRoutineOnSibling : public RecordingBehaviour {
 public:
  StartsRoutineOnSibling(Journal& journal, std::string name, bool& started)
      : RecordingBehaviour(journal, std::move(name)), _started(&started) {}
  engine::Ref<engine::Behaviour> sibling;

 protected:
  void OnDestroy() override {
    RecordingBehaviour::OnDestroy();
    if (engine::Behaviour* b = sibling.Get()) *_started = !b->StartCoroutine(Forever()).IsNone();
  }

 private:
  static engine::Routine Forever() {
    for (;;) co_await engine::NextFrame{};
  }
  bool* _started;
};

TEST_F(LifecycleJournal, RoutineStartedOnABehaviourAfterItsTeardownIsRefused) {
  bool started = true;
  engine::GameObject* object = w->CreateGameObject("pair");
  auto* a = object->AddComponent<StartsRoutineOnSibling>(journal, "A", started);
  a->sibling = object->AddComponent<RecordingBehaviour>(journal, "B");
  RunFrames();
  journal.clear();
  w->Destroy(object);
  RunFrames(2);
  EXPECT_THAT(journal, ElementsAre("A.Update", "B.Update", "A.LateUpdate", "B.LateUpdate",
                                   "B.OnDisable", "B.OnDestroy", "A.OnDisable", "A.OnDestroy"));
  EXPECT_FALSE(started);
  EXPECT_EQ(w->GetRoutines().ActiveCount(), 0u);
  EXPECT_EQ(log.Count(engine::LogType::Error, "is destroyed"), 1);
}

// Leaves its parent from its first OnDisable: destroyed at once, or moved to the root.
class LeavesOnDisable : public RecordingBehaviour {
 public:
  enum class How { DestroyImmediate, MoveToRoot };
  LeavesOnDisable(Journal& journal, std::string name, How how)
      : RecordingBehaviour(journal, std::move(name)), _how(how) {}

 protected:
  void OnDisable() override {
    RecordingBehaviour::OnDisable();
    if (std::exchange(_left, true)) return;
    if (_how == How::DestroyImmediate) {
      GetWorld().DestroyImmediate(GetGameObject());
    } else {
      GetTransform()->SetParent(nullptr);
    }
  }

 private:
  How _how;
  bool _left = false;
};

struct LeavingCase {
  const char* name;
  LeavesOnDisable::How how;
  std::vector<std::string> onHide;     // the journal of hiding the parent
  std::vector<std::string> nextFrame;  // and of the frame after it
};
void PrintTo(const LeavingCase& c, std::ostream* out) { *out << c.name; }

class ChildLeavesWhileParentIsHidden : public LifecycleJournal,
                                       public ::testing::WithParamInterface<LeavingCase> {};

// The first child leaves its parent from the OnDisable that hiding the parent gives it; its
// siblings after it are hidden all the same, and get no Update under the hidden parent.
TEST_P(ChildLeavesWhileParentIsHidden, EveryOtherChildIsHiddenToo) {
  const LeavingCase& c = GetParam();
  engine::GameObject* parent = w->CreateGameObject("parent");
  w->CreateGameObject("c1", parent->GetTransform())
      ->AddComponent<LeavesOnDisable>(journal, "C1", c.how);
  w->CreateGameObject("c2", parent->GetTransform())->AddComponent<RecordingBehaviour>(journal, "C2");
  w->CreateGameObject("c3", parent->GetTransform())->AddComponent<RecordingBehaviour>(journal, "C3");
  RunFrames();
  journal.clear();

  parent->SetActive(false);
  EXPECT_EQ(journal, c.onHide);
  journal.clear();
  RunFrames();
  EXPECT_EQ(journal, c.nextFrame);
  for (std::size_t i = 0; i < parent->GetTransform()->ChildCount(); ++i) {
    EXPECT_FALSE(parent->GetTransform()->GetChild(i)->GetGameObject()->ActiveInHierarchy());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ChildLeavesWhileParentIsHidden,
    ::testing::Values(
        LeavingCase{"DestroysItself", LeavesOnDisable::How::DestroyImmediate,
                    {"C1.OnDisable", "C1.OnDestroy", "C2.OnDisable", "C3.OnDisable"},
                    {}},
        LeavingCase{"MovesToTheRoot", LeavesOnDisable::How::MoveToRoot,
                    {"C1.OnDisable", "C1.OnEnable", "C2.OnDisable", "C3.OnDisable"},
                    {"C1.Update", "C1.LateUpdate"}}),
    [](const ::testing::TestParamInfo<LeavingCase>& tested) { return tested.param.name; });

class RecordsQuit : public RecordingBehaviour {
 public:
  using RecordingBehaviour::RecordingBehaviour;

 protected:
  void OnApplicationQuit() override { Record("Quit"); }
};

// The world goes while a tree is still being built: its behaviours never woke, so they get
// neither OnApplicationQuit nor OnDisable nor OnDestroy.
TEST_F(LifecycleJournal, QuitReachesOnlyBehavioursThatWoke) {
  w->CreateGameObject("awake")->AddComponent<RecordsQuit>(journal, "A");
  RunFrames();
  w->BeginAwakeBatch();
  w->CreateGameObject("unborn")->AddComponent<RecordsQuit>(journal, "U");
  journal.clear();
  w.driver.reset();
  w.world.reset();
  EXPECT_THAT(journal, ElementsAre("A.Quit", "A.OnDisable", "A.OnDestroy"));
}

// Builds another template from its Awake.
class InstantiatesOnAwake : public RecordingBehaviour {
 public:
  InstantiatesOnAwake(Journal& journal, std::string name, engine::TemplateRef inner)
      : RecordingBehaviour(journal, std::move(name)), _inner(std::move(inner)) {}

 protected:
  void Awake() override {
    RecordingBehaviour::Awake();
    Record(_inner->Instantiate() != nullptr ? "built" : "not built");
  }

 private:
  engine::TemplateRef _inner;
};

// A template built from an Awake wakes completely before its Instantiate returns, ahead of the
// outer template's behaviours still waiting; and the next instance of either starts clean.
TEST_F(LifecycleJournal, TemplateBuiltFromAwakeWakesBeforeItsInstantiateReturns) {
  const engine::TemplateRef inner = engine::Template::Create(
      "Inner", [this](engine::GameObject& root) {
        root.AddComponent<RecordingBehaviour>(journal, "I");
      });
  const auto outer = engine::Template::Create("Outer", [this, inner](engine::GameObject& root) {
    root.AddComponent<InstantiatesOnAwake>(journal, "A", inner);
    root.AddComponent<RecordingBehaviour>(journal, "B");
  });
  for (int round = 0; round < 2; ++round) {
    journal.clear();
    ASSERT_NE(outer->Instantiate(), nullptr);
    EXPECT_THAT(journal, ElementsAre("A.Awake", "I.Awake", "I.OnEnable", "A.built", "A.OnEnable",
                                     "B.Awake", "B.OnEnable"));
    RunFrames();
  }
  EXPECT_EQ(w->ObjectCount(), 4u);
}

class Plain : public engine::Behaviour {};

// Waking a template's behaviours reuses the world's queue: once warm, an instance costs the
// allocations of its objects and nothing more, the same as building the tree by hand.
TEST_F(LifecycleJournal, WarmTemplateAllocatesNoMoreThanItsObjects) {
  if (!engine::AllocationCounter::IsInstalled()) {
    GTEST_SKIP() << "the allocation hooks are not linked into this executable";
  }
  const auto build = [](engine::GameObject& root) {
    for (int i = 0; i < 5; ++i) root.AddComponent<Plain>();
  };
  const auto tree = engine::Template::Create("Tree", build);
  const auto allocations = [this](auto&& make) {
    const std::uint64_t before = engine::AllocationCounter::Count();
    w->DestroyImmediate(make());
    const std::uint64_t made = engine::AllocationCounter::Count() - before;
    RunFrames();  // the start queue and the update list return to their resting size
    return made;
  };
  const auto byTemplate = [&tree] { return tree->Instantiate(); };
  const auto byHand = [this, &build] {
    engine::GameObject* root = w->CreateGameObject("Tree");
    build(*root);
    return root;
  };
  for (int warm = 0; warm < 3; ++warm) {
    (void)allocations(byTemplate);
    (void)allocations(byHand);
  }
  EXPECT_EQ(allocations(byTemplate), allocations(byHand));
}

// A world made current last is the one the facades read; destroying it hands them back to
// the world that was current before it, and only the last world leaves none.
TEST(WorldCurrency, DestroyingAWorldRestoresTheOneCurrentBeforeIt) {
  const auto probe = engine::Template::Create("Probe", nullptr);
  auto a = std::make_unique<test::TestWorld>();
  auto b = std::make_unique<test::TestWorld>();
  auto c = std::make_unique<test::TestWorld>();
  a->world->MakeCurrent();  // most recent last: b, c, a

  c.reset();
  EXPECT_EQ(engine::World::Current(), a->world.get()) << "a world that was not current";
  a.reset();
  ASSERT_EQ(engine::World::Current(), b->world.get());
  EXPECT_EQ(engine::Application::Current(), &b->world->GetApplication());
  EXPECT_EQ(engine::Preferences::Current(), &b->world->GetPreferences());
  ASSERT_NE(probe->Instantiate(), nullptr);
  EXPECT_EQ(b->world->ObjectCount(), 1u);
  b.reset();
  EXPECT_EQ(engine::World::Current(), nullptr);
  EXPECT_EQ(engine::Application::Current(), nullptr);
}

}  // namespace
