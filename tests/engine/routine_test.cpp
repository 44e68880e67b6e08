// Routines: what runs in which frame and pass, nesting, and every way a routine ends.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "common/log_capture.h"
#include "common/test_world.h"

namespace {

using ::testing::ElementsAre;
using Journal = std::vector<std::string>;

// Marks where in the frame things happen: "<frame>:<what>".
class Host : public engine::Behaviour {
 public:
  // Keeps only a pointer, so the journal must outlive the behaviour.
  explicit Host(Journal& target) : journal(&target) {}
  void Note(const std::string& what) {
    // The frame number is read when the note is made. Work done before the first `RunFrame` is
    // marked 0, as in "0:parent begins".
    journal->push_back(std::to_string(engine::Time::FrameCount()) + ":" + what);
  }
  void Update() override {
    // Runs before the "Update" note, so a routine started from here writes its first entry ahead
    // of "1:Update". The test for an empty function is needed because calling one throws.
    if (onUpdate) onUpdate();
    if (noteUpdates) Note("Update");
  }
  void LateUpdate() override {
    if (noteUpdates) Note("LateUpdate");
  }

  Journal* journal;
  std::function<void()> onUpdate;
  // Off by default, so that the journal holds just the routines' entries unless a test is about
  // the order of passes.
  bool noteUpdates = false;
};

// Records its destruction: a routine's locals are destroyed exactly when its frame is freed.
struct Tracer {
  Journal* journal;
  std::string name;
  // Carries no frame number, unlike the entries from `Note`. Each tracer is built in place from
  // braces; a copy would write a second entry when it was destroyed.
  ~Tracer() { journal->push_back("~" + name); }
};

// `name` is taken by value because a coroutine keeps its parameters in its frame: a reference to
// the caller's temporary would dangle after the first wait. `host` is a reference and must stay
// alive while the routine runs. With `frames` at 0 the body never suspends.
engine::Routine Waits(Host& host, std::string name, int frames) {
  host.Note(name + " begins");
  for (int i = 0; i < frames; ++i) co_await engine::NextFrame{};
  host.Note(name + " ends");
}

struct RoutineTest : ::testing::Test {
  Journal journal;  // outlives the world, whose shutdown still writes to it
  test::TestWorld w;
  // Uses both `w` and `journal`, so it must be declared after them.
  Host* host = w->CreateGameObject("host")->AddComponent<Host>(journal);
};

TEST_F(RoutineTest, RunsAtOnceThenResumesAfterUpdateOfTheNextFrame) {
  host->noteUpdates = true;
  // The update function runs each frame, so the check on the frame number makes the routine start
  // just once. It begins inside frame 1's Update, and its one wait ends in frame 2 after Update
  // and before LateUpdate.
  host->onUpdate = [this] {
    if (engine::Time::FrameCount() == 1) host->StartCoroutine(Waits(*host, "r", 1));
  };
  w.driver->RunFrames(2);
  EXPECT_THAT(journal, ElementsAre("1:r begins", "1:Update", "1:LateUpdate", "2:Update",
                                   "2:r ends", "2:LateUpdate"));
}

engine::Routine EndOfFrame(Host& host) {
  co_await engine::WaitForEndOfFrame{};
  host.Note("end of frame");
  // This wait begins while frame 1's end-of-frame work is under way. It must hold until frame 2
  // and not be met again by the same pass.
  co_await engine::WaitForEndOfFrame{};
  host.Note("end of next frame");
}

TEST_F(RoutineTest, EndOfFrameResumesAfterLateUpdateOfTheSameFrame) {
  host->noteUpdates = true;
  host->onUpdate = [this] {
    if (engine::Time::FrameCount() == 1) host->StartCoroutine(EndOfFrame(*host));
  };
  w.driver->RunFrames(2);
  EXPECT_THAT(journal, ElementsAre("1:Update", "1:LateUpdate", "1:end of frame", "2:Update",
                                   "2:LateUpdate", "2:end of next frame"));
}

engine::Routine Seconds(Host& host, float seconds, bool realtime) {
  if (realtime) {
    co_await engine::WaitForSecondsRealtime{seconds};
  } else {
    co_await engine::WaitForSeconds{seconds};
  }
  host.Note("resumed");
}

struct SecondsCase {
  const char* name;
  float seconds;
  float timeScale;
  bool realtime;
  const char* expected;  // the journal after 6 frames of 0.25 s, or "" for never
};

// Takes the parameter through `WithParamInterface` because `RoutineTest` is already a gtest
// fixture; `TestWithParam` would bring in a second `Test` base.
class RoutineSeconds : public RoutineTest, public ::testing::WithParamInterface<SecondsCase> {};

TEST_P(RoutineSeconds, ResumesInTheFirstFrameThatReachesTheTime) {
  const SecondsCase& c = GetParam();
  w.driver->SetStep(0.25);  // exact in binary, so frame k is at exactly k × 0.25 s
  w->GetClock().SetTimeScale(c.timeScale);
  // Started in frame 0 at time 0, so the wait is measured from there and frame 2 is the first to
  // reach 0.5 s at normal speed.
  host->StartCoroutine(Seconds(*host, c.seconds, c.realtime));
  w.driver->RunFrames(6);
  if (c.expected[0] == '\0') {
    EXPECT_TRUE(journal.empty());
  } else {
    EXPECT_THAT(journal, ElementsAre(c.expected));
  }
}

// With 0.25 s steps, 0.6 s lies between frame 2 (0.5 s) and frame 3 (0.75 s), so the routine
// resumes in frame 3. At half time scale a frame adds 0.125 s and 0.5 s is reached in frame 4.
// With the scale at 0, scaled time never moves, while the realtime wait still ends in frame 2. A
// wait of zero seconds resumes in frame 1 and not at once.
INSTANTIATE_TEST_SUITE_P(
    Table, RoutineSeconds,
    ::testing::Values(SecondsCase{"ZeroWaitsOneFrame", 0.0f, 1.0f, false, "1:resumed"},
                      SecondsCase{"ExactlyReachedCounts", 0.5f, 1.0f, false, "2:resumed"},
                      SecondsCase{"BetweenFrames", 0.6f, 1.0f, false, "3:resumed"},
                      SecondsCase{"HalfTimeScale", 0.5f, 0.5f, false, "4:resumed"},
                      SecondsCase{"StoppedClockNever", 0.5f, 0.0f, false, ""},
                      SecondsCase{"RealtimeIgnoresScale", 0.5f, 0.0f, true, "2:resumed"}),
    [](const ::testing::TestParamInfo<SecondsCase>& param) { return std::string(param.param.name); });

TEST_F(RoutineTest, WaitUntilChecksFromTheNextFrameAfterUpdate) {
  bool flag = true;  // already true: still not resumed in the frame the wait began
  // The lambda captures nothing and takes its state as parameters, since captures live in the
  // closure and not in the coroutine's frame. The inner conditions may refer to `f` because it
  // names the test's own variable, which outlives the routine.
  auto routine = [](Host& h, bool& f) -> engine::Routine {
    co_await engine::WaitUntil{[&f] { return f; }};
    h.Note("until");
    f = false;
    co_await engine::WaitWhile{[&f] { return !f; }};
    h.Note("while");
  };
  host->StartCoroutine(routine(*host, flag));
  // Frame 1 meets the first wait, and the routine then clears the flag itself. `WaitWhile`
  // therefore goes on waiting through frames 2 and 3, which leaves just one entry.
  w.driver->RunFrames(3);
  EXPECT_THAT(journal, ElementsAre("1:until"));
  host->onUpdate = [&flag] { flag = true; };  // set during Update: seen in the same frame
  w.driver->RunFrame();
  EXPECT_THAT(journal, ElementsAre("1:until", "4:while"));
}

engine::Routine Parent(Host& host, int childFrames) {
  host.Note("parent begins");
  // The child is awaited directly, with no `StartCoroutine` of its own. It therefore lives and
  // dies with this routine, unlike one awaited through a handle.
  co_await Waits(host, "child", childFrames);
  host.Note("parent resumes");
}

TEST_F(RoutineTest, AwaitedRoutineStartsAtOnceAndResumesItsCallerInTheFrameItEnds) {
  host->StartCoroutine(Parent(*host, 2));
  EXPECT_THAT(journal, ElementsAre("0:parent begins", "0:child begins"));
  // One frame more than the child needs, to show that nothing is resumed a second time.
  w.driver->RunFrames(3);
  EXPECT_THAT(journal, ElementsAre("0:parent begins", "0:child begins", "2:child ends",
                                   "2:parent resumes"));
}

TEST_F(RoutineTest, AwaitedRoutineThatNeverWaitsLetsTheCallerGoStraightOn) {
  const engine::RoutineHandle handle = host->StartCoroutine(Parent(*host, 0));
  EXPECT_THAT(journal, ElementsAre("0:parent begins", "0:child begins", "0:child ends",
                                   "0:parent resumes"));
  // The routine ended inside `StartCoroutine`, yet the handle it returned still reports Done,
  // while nothing counts as active any more.
  EXPECT_EQ(w->GetRoutines().Status(handle), engine::RoutineStatus::Done);
  EXPECT_EQ(w->GetRoutines().ActiveCount(), 0u);
}

engine::Routine AwaitsHandle(Host& host, engine::RoutineHandle other) {
  // Waits for a routine that was started on its own. The handle only names it, so this works
  // whether the other finishes or is stopped.
  co_await other;
  host.Note("other finished");
}

TEST_F(RoutineTest, AwaitingAHandleResumesWhenThatRoutineEnds) {
  const engine::RoutineHandle other = host->StartCoroutine(Waits(*host, "other", 2));
  host->StartCoroutine(AwaitsHandle(*host, other));
  w.driver->RunFrames(3);
  EXPECT_THAT(journal, ElementsAre("0:other begins", "2:other ends", "2:other finished"));
}

TEST_F(RoutineTest, AwaitingAStoppedRoutineResumesInTheNextUpdatePass) {
  const engine::RoutineHandle other = host->StartCoroutine(Waits(*host, "other", 5));
  host->StartCoroutine(AwaitsHandle(*host, other));
  w.driver->RunFrame();
  // Stopped between frames 1 and 2, so "other ends" is never written. The waiter is not resumed
  // from within the stop call; it goes on in frame 2.
  host->StopCoroutine(other);
  EXPECT_EQ(journal.size(), 1u) << "never resumed inside the stop call";
  w.driver->RunFrame();
  EXPECT_THAT(journal, ElementsAre("0:other begins", "2:other finished"));
}

engine::Routine Holds(Host& host, std::string name) {
  Tracer tracer{host.journal, name};
  // Never finishes by itself, so the tracer's entry can only come from the routine being stopped
  // or its world going away.
  for (;;) co_await engine::NextFrame{};
}

TEST_F(RoutineTest, HidingAnAncestorStopsRoutinesAndDisablingDoesNot) {
  engine::GameObject* parent = w->CreateGameObject("parent");
  host->GetTransform()->SetParent(parent->GetTransform());
  const engine::RoutineHandle handle = host->StartCoroutine(Holds(*host, "held"));
  // Disabling the behaviour leaves its routine running through a whole frame. Hiding the parent
  // object below is what stops it.
  host->SetEnabled(false);
  w.driver->RunFrame();
  EXPECT_TRUE(host->IsRoutineRunning(handle));
  parent->SetActive(false);
  EXPECT_THAT(journal, ElementsAre("~held")) << "the frame is freed at once";
  EXPECT_EQ(w->GetRoutines().Status(handle), engine::RoutineStatus::Stopped);
  parent->SetActive(true);
  w.driver->RunFrame();
  EXPECT_FALSE(host->IsRoutineRunning(handle)) << "showing again does not revive it";
}

TEST_F(RoutineTest, StartingOnAHiddenObjectIsAnErrorAndGivesNone) {
  test::LogCapture log;
  host->GetGameObject()->SetActive(false);
  // The routine object already exists when the start is refused, but its body has not begun: the
  // journal stays empty because nothing runs before the start succeeds.
  EXPECT_TRUE(host->StartCoroutine(Waits(*host, "r", 1)).IsNone());
  EXPECT_EQ(log.Count(engine::LogType::Error, "Coroutine couldn't be started because the game "
                                              "object 'host' is inactive!"),
            1);
  EXPECT_TRUE(journal.empty());
}

TEST_F(RoutineTest, DestroyingTheObjectStopsItsRoutinesAtTheEndOfTheFrame) {
  host->StartCoroutine(Holds(*host, "held"));
  // Destruction is put off: right after this call the routine's locals are still alive, and they
  // are freed during the next frame.
  w->Destroy(host->GetGameObject());
  EXPECT_TRUE(journal.empty());
  w.driver->RunFrame();
  EXPECT_THAT(journal, ElementsAre("~held"));
  EXPECT_EQ(w->GetRoutines().ActiveCount(), 0u);
}

// `self` is a reference because the handle is only known once `StartCoroutine` returns, after the
// body has run to its first wait. A copy would hold the empty handle, and reading it before that
// wait would find it empty too.
engine::Routine StopsItself(Host& host, engine::RoutineHandle& self) {
  Tracer tracer{host.journal, "self"};
  co_await engine::NextFrame{};
  // A running coroutine cannot have its frame freed under it, so the stop only takes effect at the
  // next `co_await`. The note in between is still written and "never" is not.
  host.StopCoroutine(self);
  host.Note("still runs to its next wait");
  co_await engine::NextFrame{};
  host.Note("never");
}

TEST_F(RoutineTest, RoutineStoppedFromInsideItselfEndsAtItsNextWait) {
  engine::RoutineHandle self;
  self = host->StartCoroutine(StopsItself(*host, self));
  w.driver->RunFrames(3);
  EXPECT_THAT(journal, ElementsAre("1:still runs to its next wait", "~self"));
  EXPECT_EQ(w->GetRoutines().Status(self), engine::RoutineStatus::Stopped);
}

engine::Routine ChildStopsParent(Host& host, engine::RoutineHandle& parent) {
  co_await engine::NextFrame{};
  host.StopCoroutine(parent);
  host.Note("child goes on");
  co_await engine::NextFrame{};
  host.Note("child ends");
}

engine::Routine ParentOf(Host& host, engine::RoutineHandle& self) {
  Tracer tracer{host.journal, "parent"};
  // The child gets the parent's handle by reference, and by the time it uses it, after one frame,
  // the handle has been assigned.
  co_await ChildStopsParent(host, self);
  host.Note("parent never resumes");
}

TEST_F(RoutineTest, RoutineStoppedByTheRoutineItAwaitsIsFreedAtOnce) {
  engine::RoutineHandle parent;
  // The parent is suspended in its await when the child stops it, so its frame can be freed inside
  // the stop call. That is why "~parent" comes before the child's own note.
  parent = host->StartCoroutine(ParentOf(*host, parent));
  w.driver->RunFrames(3);
  // The stopped parent takes its child along: the child ends at its next wait.
  EXPECT_THAT(journal, ElementsAre("~parent", "1:child goes on"));
  EXPECT_EQ(w->GetRoutines().ActiveCount(), 0u);
}

TEST_F(RoutineTest, StoppingACallerStopsTheRoutineItAwaits) {
  auto outer = [](Host& h) -> engine::Routine {
    Tracer tracer{h.journal, "outer"};
    co_await Holds(h, "inner");
  };
  const engine::RoutineHandle handle = host->StartCoroutine(outer(*host));
  w.driver->RunFrame();
  host->StopCoroutine(handle);
  // The awaited routine is freed before the one awaiting it, so the inner locals go first, in the
  // order of nested calls.
  EXPECT_THAT(journal, ElementsAre("~inner", "~outer"));
  EXPECT_EQ(w->GetRoutines().ActiveCount(), 0u);
}

TEST_F(RoutineTest, StopAllAndStrayHandlesAreSafe) {
  host->StartCoroutine(Holds(*host, "a"));
  host->StartCoroutine(Holds(*host, "b"));
  Host* other = w->CreateGameObject("other")->AddComponent<Host>(journal);
  const engine::RoutineHandle foreign = other->StartCoroutine(Holds(*other, "c"));
  host->StopCoroutine(foreign);  // not this behaviour's: ignored
  host->StopCoroutine({});
  host->StopAllCoroutines();
  // Compared without order, because only the fact that both are freed matters here. The missing
  // "~c" shows that stopping all on one behaviour leaves the others' routines alone.
  EXPECT_THAT(journal, ::testing::UnorderedElementsAre("~a", "~b"));
  EXPECT_TRUE(other->IsRoutineRunning(foreign));
}

engine::Routine Throws(Host& host) {
  co_await engine::NextFrame{};
  host.Note("before");
  throw std::runtime_error("routine failed");
}

TEST_F(RoutineTest, ExceptionEndsOnlyThatRoutineAndIsLogged) {
  test::LogCapture log;
  const engine::RoutineHandle failing = host->StartCoroutine(Throws(*host));
  host->StartCoroutine(Waits(*host, "healthy", 2));
  w.driver->RunFrames(2);
  EXPECT_EQ(log.Count(engine::LogType::Exception, "routine failed"), 1);
  // A routine that throws counts as Done and not Stopped. The other routine still reaches its end
  // in frame 2, so the exception did not cut the pass short.
  EXPECT_EQ(w->GetRoutines().Status(failing), engine::RoutineStatus::Done);
  EXPECT_THAT(journal, ElementsAre("0:healthy begins", "1:before", "2:healthy ends"));
}

TEST_F(RoutineTest, ReusedSlotsNeverReviveOldHandles) {
  const engine::RoutineHandle first = host->StartCoroutine(Waits(*host, "first", 0));
  EXPECT_EQ(w->GetRoutines().Status(first), engine::RoutineStatus::Done);
  const engine::RoutineHandle second = host->StartCoroutine(Holds(*host, "second"));
  // The checks below mean nothing unless both handles share a slot, so the test ends here if they
  // do not.
  ASSERT_EQ(second.index, first.index) << "the freed slot is reused";
  // The first handle read Done until its slot was taken again. It now reads None, so it cannot be
  // taken for the second routine although the index is the same.
  EXPECT_EQ(w->GetRoutines().Status(first), engine::RoutineStatus::None);
  host->StopCoroutine(first);
  EXPECT_TRUE(host->IsRoutineRunning(second)) << "an old handle cannot stop the new routine";
}

}  // namespace
