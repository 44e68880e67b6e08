// The behaviour lifecycle: which call comes when, for creation, templates, showing and hiding,
// enabling, destruction, and faults inside callbacks. Every frame is followed by a check of
// the world's invariants.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "common/log_capture.h"
#include "common/recording_behaviour.h"
#include "common/test_world.h"
#include "common/world_validation.h"
#include "engine/template.h"

namespace {

using ::testing::ElementsAre;
using test::Journal;
using test::RecordingBehaviour;

// Awake and OnEnable run inside AddComponent, so A has both before B exists. Start waits for the
// first frame, where each phase passes over both behaviours before the next phase begins.
TEST(Lifecycle, CreationOrderAcrossTheFirstFrames) {
  // The journal is declared before the world, so it is destroyed after it: behaviours still write
  // their OnDisable and OnDestroy into it while the world is torn down.
  Journal journal;
  test::TestWorld w;
  engine::GameObject* a = w->CreateGameObject("a");
  a->AddComponent<RecordingBehaviour>(journal, "A");
  a->AddComponent<RecordingBehaviour>(journal, "B");
  EXPECT_THAT(journal, ElementsAre("A.Awake", "A.OnEnable", "B.Awake", "B.OnEnable"));
  journal.clear();

  test::RunValidatedFrames(w);
  EXPECT_THAT(journal, ElementsAre("A.Start", "B.Start", "A.Update", "B.Update", "A.LateUpdate",
                                   "B.LateUpdate"));
  journal.clear();
  test::RunValidatedFrames(w);
  EXPECT_THAT(journal, ElementsAre("A.Update", "B.Update", "A.LateUpdate", "B.LateUpdate"));
}

// A behaviour added during Update starts (and updates) only in the next frame.
class Spawner : public engine::Behaviour {
 public:
  explicit Spawner(Journal& journal) : _journal(&journal) {}
  void Update() override {
    if (!_spawned) {
      // Without this flag the second frame's Update would add another "Late", and its Awake would
      // show up in the journal the test compares.
      _spawned = true;
      GetGameObject()->AddComponent<RecordingBehaviour>(*_journal, "Late");
    }
  }

 private:
  Journal* _journal;
  bool _spawned = false;
};

TEST(Lifecycle, BehaviourAddedDuringUpdateStartsNextFrame) {
  Journal journal;
  test::TestWorld w;
  w->CreateGameObject("spawner")->AddComponent<Spawner>(journal);
  test::RunValidatedFrames(w);
  // The new behaviour wakes at once, inside the running Update, but the rest of that frame passes
  // it by, LateUpdate included.
  EXPECT_THAT(journal, ElementsAre("Late.Awake", "Late.OnEnable"));
  journal.clear();
  test::RunValidatedFrames(w);
  EXPECT_THAT(journal, ElementsAre("Late.Start", "Late.Update", "Late.LateUpdate"));
}

TEST(Lifecycle, HiddenObjectWakesOnlyWhenFirstShown) {
  Journal journal;
  test::TestWorld w;
  engine::GameObject* parent = w->CreateGameObject("parent");
  engine::GameObject* child = w->CreateGameObject("child", parent->GetTransform());
  parent->SetActive(false);
  // The child itself is active, but its hidden parent makes it inactive in the hierarchy, and that
  // is what holds back Awake here.
  child->AddComponent<RecordingBehaviour>(journal, "C");
  test::RunValidatedFrames(w, 2);
  EXPECT_TRUE(journal.empty());
  EXPECT_TRUE(child->ActiveSelf());
  EXPECT_FALSE(child->ActiveInHierarchy());

  parent->SetActive(true);
  EXPECT_THAT(journal, ElementsAre("C.Awake", "C.OnEnable"));
  journal.clear();
  // Hiding and showing again before any frame has run gives OnDisable and OnEnable but no second
  // Awake, and the pending Start still comes exactly once.
  parent->SetActive(false);
  parent->SetActive(true);
  test::RunValidatedFrames(w);
  EXPECT_THAT(journal, ElementsAre("C.OnDisable", "C.OnEnable", "C.Start", "C.Update",
                                   "C.LateUpdate"));
}

TEST(Lifecycle, DisabledBehaviourAwakesButWaitsForEnableToStart) {
  Journal journal;
  test::TestWorld w;
  engine::GameObject* go = w->CreateGameObject("go");
  auto* b = go->AddComponent<RecordingBehaviour>(journal, "B");
  // AddComponent has already run Awake and OnEnable by now, so this disables a woken behaviour
  // whose Start is still due. Start is postponed until a frame finds it enabled.
  b->SetEnabled(false);
  journal.clear();
  test::RunValidatedFrames(w);
  EXPECT_TRUE(journal.empty()) << "no Start or Update while disabled";
  b->SetEnabled(true);
  test::RunValidatedFrames(w);
  // Once Start has run, switching off and on gives only OnDisable and OnEnable, both directly from
  // SetEnabled without a frame.
  b->SetEnabled(false);
  b->SetEnabled(true);
  EXPECT_THAT(journal, ElementsAre("B.OnEnable", "B.Start", "B.Update", "B.LateUpdate",
                                   "B.OnDisable", "B.OnEnable"));
}

// Reads a component that the template's builder adds after this one.
class NeedsSibling : public engine::Behaviour {
 public:
  // The builder adds this behaviour first and the root's RecordingBehaviour last. If Awake ran
  // inside AddComponent, as it does outside a template, the lookup would find nothing.
  void Awake() override { sawSibling = GetComponent<RecordingBehaviour>() != nullptr; }
  bool sawSibling = false;
};

TEST(Lifecycle, TemplateWakesBehavioursOnlyAfterTheTreeIsBuilt) {
  Journal journal;
  test::TestWorld w;
  auto prototype = engine::Template::Create("Hero", [&journal](engine::GameObject& root) {
    root.AddComponent<NeedsSibling>();
    engine::GameObject* head =
        root.GetWorld().CreateGameObject("Head", root.GetTransform());
    head->AddComponent<RecordingBehaviour>(journal, "Head");
    // Marks a point inside the builder: were Head woken as it is added, "Head.Awake" would stand
    // before "built".
    journal.push_back("built");
    root.AddComponent<RecordingBehaviour>(journal, "Root");
  });
  engine::GameObject* hero = prototype->Instantiate();
  ASSERT_NE(hero, nullptr);
  EXPECT_EQ(hero->Name(), "Hero");
  EXPECT_EQ(hero->SourceTemplate().get(), prototype.get());
  EXPECT_TRUE(hero->GetComponent<NeedsSibling>()->sawSibling);
  // Waking follows the order in which the behaviours were added, not the hierarchy, so the child's
  // Head comes before Root. NeedsSibling wakes too but keeps no journal.
  EXPECT_THAT(journal, ElementsAre("built", "Head.Awake", "Head.OnEnable", "Root.Awake",
                                   "Root.OnEnable"));
  EXPECT_NE(prototype->Instantiate(), hero) << "every instance is a fresh tree";
}

TEST(Lifecycle, TemplateWhoseBuilderThrowsGivesNoneAndWakesNothing) {
  Journal journal;
  test::TestWorld w;
  test::LogCapture log;
  auto broken = engine::Template::Create("Broken", [&journal](engine::GameObject& root) {
    root.AddComponent<RecordingBehaviour>(journal, "B");
    // Thrown after B was added, so a partly built tree exists. Instantiate catches the exception,
    // logs it and removes that tree. B never woke, so it gets no OnDisable or OnDestroy and the
    // journal stays empty.
    throw std::runtime_error("missing part");
  });
  const std::size_t objectsBefore = w->ObjectCount();
  EXPECT_EQ(broken->Instantiate(), nullptr);
  EXPECT_TRUE(journal.empty());
  EXPECT_EQ(w->ObjectCount(), objectsBefore);
  EXPECT_EQ(log.Count(engine::LogType::Exception, "missing part"), 1);
}

TEST(Lifecycle, DestroyRunsDisableThenDestroyChildrenFirstAtEndOfFrame) {
  Journal journal;
  test::TestWorld w;
  engine::GameObject* parent = w->CreateGameObject("parent");
  parent->AddComponent<RecordingBehaviour>(journal, "P");
  engine::GameObject* child = w->CreateGameObject("child", parent->GetTransform());
  child->AddComponent<RecordingBehaviour>(journal, "C");
  test::RunValidatedFrames(w);
  journal.clear();

  // The raw pointers dangle once the frame ends, so the checks after it read only these
  // references, which turn false when their objects are gone.
  const engine::Ref<engine::GameObject> parentRef(parent), childRef(child);
  w->Destroy(parent);
  EXPECT_TRUE(parentRef) << "deferred: alive until the end of the frame";
  EXPECT_TRUE(parent->IsPendingDestroy());
  EXPECT_TRUE(child->IsPendingDestroy());
  test::RunValidatedFrames(w);
  // Being pending does not silence an object: parent and child both get their last Update and
  // LateUpdate. The teardown then finishes the child completely before the parent's OnDisable.
  EXPECT_THAT(journal, ElementsAre("P.Update", "C.Update", "P.LateUpdate", "C.LateUpdate",
                                   "C.OnDisable", "C.OnDestroy", "P.OnDisable", "P.OnDestroy"));
  EXPECT_FALSE(parentRef);
  EXPECT_FALSE(childRef);
  EXPECT_EQ(w->ObjectCount(), 0u);
}

TEST(Lifecycle, DestroyedComponentLeavesItsObject) {
  Journal journal;
  test::TestWorld w;
  engine::GameObject* go = w->CreateGameObject("go");
  auto* b = go->AddComponent<RecordingBehaviour>(journal, "B");
  const engine::Ref<RecordingBehaviour> ref(b);
  // OnDisable and OnDestroy run before this call returns, and b must not be used afterwards. No
  // frame has run yet, so B is destroyed without ever getting Start.
  w->DestroyImmediate(b);
  EXPECT_FALSE(ref);
  EXPECT_EQ(go->GetComponent<RecordingBehaviour>(), nullptr);
  EXPECT_THAT(journal, ElementsAre("B.Awake", "B.OnEnable", "B.OnDisable", "B.OnDestroy"));
  test::RunValidatedFrames(w);  // the update list skips and compacts the dead entry
  EXPECT_EQ(journal.size(), 4u);
}

TEST(Lifecycle, TransformCannotBeDestroyed) {
  test::TestWorld w;
  test::LogCapture log;
  engine::GameObject* go = w->CreateGameObject("go");
  w->Destroy(go->GetTransform());
  w->DestroyImmediate(go->GetTransform());
  test::RunValidatedFrames(w);
  EXPECT_NE(go->GetTransform(), nullptr);
  // The deferred and the immediate call are both refused, with one error each, and the object
  // keeps its transform.
  EXPECT_EQ(log.Count(engine::LogType::Error, "transform"), 2);
}

class Thrower : public engine::Behaviour {
 public:
  void Update() override { throw std::runtime_error("update failed"); }
};

TEST(Lifecycle, ExceptionInOneBehaviourIsLoggedAndTheFrameGoesOn) {
  Journal journal;
  test::TestWorld w;
  test::LogCapture log;
  // The thrower is added first, so its Update fails before G has its turn. G.LateUpdate then shows
  // that the later phases of the same frame still ran.
  w->CreateGameObject("bad")->AddComponent<Thrower>();
  w->CreateGameObject("good")->AddComponent<RecordingBehaviour>(journal, "G");
  test::RunValidatedFrames(w);
  EXPECT_EQ(log.Count(engine::LogType::Exception, "update failed"), 1);
  EXPECT_THAT(journal, testing::Contains("G.LateUpdate"));
}

class SelfDestroyer : public engine::Behaviour {
 public:
  // Frees the object whose Update is on the stack, this behaviour included, so nothing here may
  // touch a member after the call.
  void Update() override { GetWorld().DestroyImmediate(GetGameObject()); }
};

TEST(Lifecycle, ImmediateSelfDestructionInUpdateIsSurvived) {
  Journal journal;
  test::TestWorld w;
  w->CreateGameObject("self")->AddComponent<SelfDestroyer>();
  w->CreateGameObject("other")->AddComponent<RecordingBehaviour>(journal, "O");
  test::RunValidatedFrames(w, 2);
  EXPECT_EQ(w->ObjectCount(), 1u);
  // O sits behind the destroyed entry in the update order. Two updates in two frames show that it
  // was neither skipped nor run twice when that entry went away.
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "O.Update"), 2);
}

TEST(Lifecycle, PauseAndResumeReachActiveBehaviours) {
  Journal journal;
  test::TestWorld w;
  w->CreateGameObject("a")->AddComponent<RecordingBehaviour>(journal, "A");
  engine::GameObject* hidden = w->CreateGameObject("h");
  hidden->AddComponent<RecordingBehaviour>(journal, "H");
  hidden->SetActive(false);
  journal.clear();
  w->SetApplicationPaused(true);
  // Pausing while already paused changes nothing, so A gets a single Pause. H is hidden and hears
  // of neither change.
  w->SetApplicationPaused(true);
  w->SetApplicationPaused(false);
  EXPECT_THAT(journal, ElementsAre("A.Pause", "A.Resume"));
}

TEST(Lifecycle, WorldShutdownDestroysEverything) {
  Journal journal;
  {
    test::TestWorld w;
    w->CreateGameObject("a")->AddComponent<RecordingBehaviour>(journal, "A");
    // Drops Awake and OnEnable, leaving only what the end of the scope causes. No frame has run,
    // but A has woken, and that is enough for it to get OnDisable and OnDestroy.
    journal.clear();
  }
  EXPECT_THAT(journal, ElementsAre("A.OnDisable", "A.OnDestroy"));
}

}  // namespace
