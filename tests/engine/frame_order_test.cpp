// The fixed order of one frame, seen from every hook a behaviour and a subsystem can use.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/test_world.h"

namespace {

using Journal = std::vector<std::string>;

// Checks the order of one frame by having each hook push a word into a shared journal. Probe
// writes from its behaviour callbacks and from two endless coroutines, while the first test adds
// delegates to the world's own events that write to the same vector, so one list shows how the two
// kinds of hook interleave. The journal is held by pointer or reference and has to outlive the
// world, which is why the tests declare it first. The second test looks past the frame's end, at a
// scene load and at preferences.
class Probe : public engine::Behaviour {
 public:
  explicit Probe(Journal& journal) : _journal(&journal) {}
  void Start() override {
    Note("Start");
    // Both loops await before they note, so their entries come from being resumed and not from
    // being started here.
    StartCoroutine(EveryFrame());
    StartCoroutine(AtEndOfFrame());
  }
  void FixedUpdate() override { Note("FixedUpdate"); }
  void Update() override { Note("Update"); }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnGUI() override { Note("OnGUI"); }
  void OnDestroy() override { Note("OnDestroy"); }
  void Note(const char* what) { _journal->push_back(what); }

 private:
  engine::Routine EveryFrame() {
    for (;;) {
      co_await engine::NextFrame{};
      Note("routine");
    }
  }
  engine::Routine AtEndOfFrame() {
    for (;;) {
      co_await engine::WaitForEndOfFrame{};
      Note("end of frame");
    }
  }
  Journal* _journal;
};

TEST(FrameOrder, EveryPassInItsPlace) {
  Journal journal;
  test::TestWorld w(0.02);  // one fixed step per frame
  // The step is compared exactly; another length would write "physics?" and fail the list below
  // instead of passing unseen.
  w->fixedStep.Add(engine::Delegate<void(float)>::FromCallable(
      [&journal](float step) { journal.push_back(step == 0.02f ? "physics" : "physics?"); }));
  w->frameStarted.Add(
      engine::Delegate<void()>::FromCallable([&journal] { journal.push_back("poll"); }));
  w->lateUpdated.Add(
      engine::Delegate<void()>::FromCallable([&journal] { journal.push_back("sync"); }));
  w->render.Add(engine::Delegate<void()>::FromCallable([&journal] { journal.push_back("draw"); }));
  w->renderOverlay.Add(
      engine::Delegate<void()>::FromCallable([&journal] { journal.push_back("overlay"); }));
  Probe* probe = w->CreateGameObject("probe")->AddComponent<Probe>(journal);

  w.driver->RunFrame();  // first frame: Start, no fixed update before it
  // Drops what the first frame wrote, Start included, so the list describes an ordinary frame.
  journal.clear();
  // Destroy is deferred: the probe still receives the whole coming frame, and OnDestroy comes
  // after its end-of-frame coroutine.
  w->Destroy(probe->GetGameObject());
  w.driver->RunFrame();
  EXPECT_THAT(journal,
              ::testing::ElementsAre("poll", "FixedUpdate", "physics", "Update", "routine",
                                     "LateUpdate", "sync", "draw", "OnGUI", "overlay",
                                     "end of frame", "OnDestroy"));
}

TEST(FrameOrder, SceneLoadRequestedInAFrameHappensAfterItAndPreferencesAreWritten) {
  Journal journal;
  test::TestWorld w;
  w->GetScenes().RegisterScene(1, "Game", [&journal](engine::World& world) {
    journal.push_back("build");
    world.CreateGameObject("fresh");
  });
  engine::GameObject* old = w->CreateGameObject("old");
  const engine::Ref<engine::GameObject> oldRef(old);
  struct Loader : engine::Behaviour {
    void Update() override {
      // The single RunFrame below has to see a count of 1, or neither the load nor the preference
      // would be requested.
      if (engine::Time::FrameCount() == 1) {
        engine::Scenes::LoadScene(1);
        engine::Preferences::SetInt("last_stage", 3);
      }
    }
  };
  old->AddComponent<Loader>();
  w.driver->RunFrame();
  EXPECT_FALSE(oldRef);
  ASSERT_NE(w->Find("fresh"), nullptr);
  EXPECT_THAT(journal, ::testing::ElementsAre("build"));
  EXPECT_EQ(w->GetScenes().ActiveSceneIndex(), 1);
  EXPECT_FALSE(w->GetPreferences().IsDirty()) << "written at the end of the frame";
  // A second store on the same path can get 3 from the written file alone; the fallback of 1 would
  // show a missing write.
  engine::PreferenceStore reread(w->GetPreferences().FilePath());
  EXPECT_EQ(reread.GetInt("last_stage", 1), 3);
}

}  // namespace
