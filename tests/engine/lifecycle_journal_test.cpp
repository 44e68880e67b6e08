// The lifecycle under structural changes made from inside callbacks: components added to an
// object being freed, siblings destroyed from OnDestroy, children leaving a parent that is
// being hidden, worlds destroyed in any order. Each case journals the calls it gets, keeps its
// counters outside the objects it destroys, and checks the world's invariants after every frame.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "common/log_capture.h"
#include "common/recording_behaviour.h"
#include "common/test_world.h"
#include "common/world_validation.h"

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

}  // namespace
