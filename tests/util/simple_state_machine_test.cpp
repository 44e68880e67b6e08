// The simple state machine with states that journal their hooks: the order of Finish and
// Start, changes asked for from inside a hook, the machine owning its states, and the
// messages of a machine used wrongly.
#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/log_capture.h"
#include "common/test_world.h"
#include "util/simple_state_machine.h"

namespace {

using Corvantis::Util::SimpleFSM::SimpleState;
using Corvantis::Util::SimpleFSM::SimpleStateMachine;
using engine::LogType;

// Drives a state machine keyed by Phase with states that append a line to one shared journal from
// their hooks, so that the order of calls can be compared as a list of strings. The fixture builds
// a set of such states, Init hands them to the machine, and raw pointers kept beside it let a test
// script their hooks. A script has to be in place before the call that triggers it. The journal
// must outlive the machine, because the states write to it even from their destructors.
enum class Phase { None, Idle, Run, Jump };

const char* ToString(Phase phase) {
  switch (phase) {
    case Phase::None: return "None";
    case Phase::Idle: return "Idle";
    case Phase::Run: return "Run";
    case Phase::Jump: return "Jump";
  }
  // Reached for a value that is no enumerator, such as static_cast<Phase>(9); the message expected
  // for that key ends in this text.
  return "?";
}

using Journal = std::vector<std::string>;
using Machine = SimpleStateMachine<Phase>;

class JournalState : public SimpleState<Phase> {
 public:
  JournalState(Phase key, Journal& journal) : _key(key), _journal(&journal) {}
  ~JournalState() override { Write("~"); }

  [[nodiscard]] Phase StateKey() const override { return _key; }

  // What the state does inside its hooks, after journaling them.
  std::function<void(JournalState&)> onStart;
  std::function<void(JournalState&)> onFinish;
  std::function<void(JournalState&)> onInit;

  using SimpleState::ChangeState;
  using SimpleState::StartCoroutine;

 protected:
  void Init_(const std::any& initParam) override {
    // any_cast throws unless the any holds exactly a std::string, so the tests pass
    // std::string("cfg") and not a bare literal, which would be stored as const char*.
    Write("Init(" + std::any_cast<std::string>(initParam) + ")");
    if (onInit) onInit(*this);
  }
  void Release_() override { Write("Release"); }
  void Start_(const Phase& preStateKey, const std::any& startParam) override {
    // An empty any means the change was made without a parameter.
    const std::string param = startParam.has_value() ? std::any_cast<std::string>(startParam) : "-";
    Write(std::string("Start(") + ToString(preStateKey) + ", " + param + ")");
    if (onStart) onStart(*this);
    // A change run from inside the script would put its entries before this one; a postponed
    // change puts them after it.
    Write("Start returns");
  }
  void Finish_(const Phase& nextStateKey) override {
    Write(std::string("Finish(") + ToString(nextStateKey) + ")");
    if (onFinish) onFinish(*this);
  }
  void Update_() override { Write("Update"); }

 private:
  void Write(const std::string& entry) { _journal->push_back(std::string(ToString(_key)) + "." + entry); }

  Phase _key;
  Journal* _journal;
};

class Owner : public engine::Behaviour {};

class SimpleStateMachineTest : public ::testing::Test {
 protected:
  // Idle, Run and Jump, held here (as raw pointers) only to script their hooks.
  Machine::StateSet MakeStates() {
    // A second call points idle, run and jump at the new states, so scripts must be set after the
    // last call.
    Machine::StateSet states;
    for (const Phase phase : {Phase::Jump, Phase::Idle, Phase::Run}) {
      auto state = std::make_unique<JournalState>(phase, journal);
      (phase == Phase::Idle ? idle : phase == Phase::Run ? run : jump) = state.get();
      // The raw pointer is taken before this move, since state is null afterwards.
      states.emplace(phase, std::move(state));
    }
    return states;
  }

  test::TestWorld world;
  engine::Behaviour* owner = world->CreateGameObject("Owner")->AddComponent<Owner>();
  // Declared before machine: members are destroyed in reverse order, so states the machine still
  // owns can write their "~" entries into a live journal.
  Journal journal;
  JournalState* idle = nullptr;
  JournalState* run = nullptr;
  JournalState* jump = nullptr;
  Machine machine;
};

TEST_F(SimpleStateMachineTest, InitSetsUpEveryStateAndStartsNone) {
  machine.Init(MakeStates(), owner, std::string("cfg"));
  EXPECT_TRUE(machine.IsInited());
  EXPECT_EQ(machine.CurrentState(), nullptr);
  EXPECT_EQ(machine.CurrentStateKey(), Phase::None);
  // Release and Init alternate state by state, so later states are not yet set up while an earlier
  // one runs its Init.
  EXPECT_EQ(journal, (Journal{"Idle.Release", "Idle.Init(cfg)", "Run.Release", "Run.Init(cfg)",
                              "Jump.Release", "Jump.Init(cfg)"}));
  machine.Update();  // no current state: nothing
  EXPECT_EQ(journal.size(), 6u);
}

TEST_F(SimpleStateMachineTest, ChangeFinishesTheOldStateBeforeStartingTheNew) {
  machine.Init(MakeStates(), owner, std::string("cfg"));
  journal.clear();
  machine.ChangeState(Phase::Idle, std::string("p1"));
  machine.Update();
  machine.ChangeState(Phase::Run, std::string("p2"));
  machine.ChangeState(Phase::Run);  // the current state again: finishes and starts again
  // The first change has no old state to finish and reports None as the previous key. The last one
  // gets "-", not the p2 of the change before.
  EXPECT_EQ(journal, (Journal{"Idle.Start(None, p1)", "Idle.Start returns", "Idle.Update",
                              "Idle.Finish(Run)", "Run.Start(Idle, p2)", "Run.Start returns",
                              "Run.Finish(Run)", "Run.Start(Run, -)", "Run.Start returns"}));
  EXPECT_EQ(machine.CurrentState(), run);
  EXPECT_EQ(machine.CurrentStateKey(), Phase::Run);
}

TEST_F(SimpleStateMachineTest, ChangeAskedForInsideAHookWaitsUntilItReturns) {
  machine.Init(MakeStates(), owner, std::string("cfg"));
  // Idle is started twice here, and the flag lives in the stored closure between the calls.
  // Without it the second start would ask for Run again and the chain Idle, Run, Jump, Idle would
  // not end.
  idle->onStart = [asked = false](JournalState& s) mutable {
    if (asked) return;
    asked = true;
    s.ChangeState(Phase::Run, std::string("from idle"));
  };
  run->onFinish = [](JournalState& s) { s.ChangeState(Phase::Idle, std::string("never")); };
  run->onStart = [](JournalState& s) { s.ChangeState(Phase::Jump); };
  journal.clear();
  machine.ChangeState(Phase::Idle);
  // Each change runs whole, in the order asked for: Run's own request (Jump) comes before the
  // one its Finish makes (back to Idle), which then runs last.
  EXPECT_EQ(journal, (Journal{"Idle.Start(None, -)", "Idle.Start returns", "Idle.Finish(Run)",
                              "Run.Start(Idle, from idle)", "Run.Start returns",
                              "Run.Finish(Jump)", "Jump.Start(Run, -)", "Jump.Start returns",
                              "Jump.Finish(Idle)", "Idle.Start(Jump, never)",
                              "Idle.Start returns"}));
  EXPECT_EQ(machine.CurrentStateKey(), Phase::Idle);
}

TEST_F(SimpleStateMachineTest, ChangeAskedForDuringSetUpRunsAfterEveryStateIsSetUp) {
  Machine::StateSet states = MakeStates();
  idle->onInit = [](JournalState& s) { s.ChangeState(Phase::Jump); };
  machine.Init(std::move(states), owner, std::string("cfg"));
  EXPECT_EQ(journal.back(), "Jump.Start returns");
  // The journal ends with Jump.Init(cfg), Jump.Start(None, -), Jump.Start returns, which puts the
  // last set-up entry at size - 3.
  EXPECT_EQ(journal[journal.size() - 3], "Jump.Init(cfg)");
}

TEST_F(SimpleStateMachineTest, MachineOwnsItsStates) {
  {
    Machine::StateSet states = MakeStates();
    machine.Init(std::move(states), owner, std::string("cfg"));
  }  // the caller's map is gone: the machine still has every state
  machine.ChangeState(Phase::Jump);
  EXPECT_EQ(machine.CurrentState(), jump);

  // A new Init releases and frees the old states and takes the new ones whole.
  journal.clear();
  // MakeStates runs before Init is entered, so jump and run already point at the new states while
  // the machine still holds the old ones.
  machine.Init(MakeStates(), owner, std::string("again"));
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "Jump.~"), 1);
  EXPECT_EQ(journal.back(), "Jump.Init(again)");
  machine.ChangeState(Phase::Run);
  EXPECT_EQ(machine.CurrentState(), run);

  journal.clear();
  machine.Release();
  EXPECT_FALSE(machine.IsInited());
  EXPECT_EQ(machine.CurrentState(), nullptr);
  EXPECT_EQ(journal, (Journal{"Idle.Release", "Run.Release", "Jump.Release", "Idle.~", "Run.~",
                              "Jump.~"}));
}

TEST_F(SimpleStateMachineTest, ReleaseFromInsideAStartFreesTheStatesAfterIt) {
  machine.Init(MakeStates(), owner, std::string("cfg"));
  idle->onStart = [this](JournalState& s) {
    machine.Release();
    s.ChangeState(Phase::Run);  // its callback is gone with the release: nothing
  };
  journal.clear();
  machine.ChangeState(Phase::Idle);
  // The Release hooks run at once, but the destructors wait until Idle's Start has returned.
  // Freeing Idle earlier would leave Start_ writing its closing entry through a destroyed object.
  EXPECT_EQ(journal, (Journal{"Idle.Start(None, -)", "Idle.Release", "Run.Release",
                              "Jump.Release", "Idle.Start returns", "Idle.~", "Run.~", "Jump.~"}));
  EXPECT_FALSE(machine.IsInited());
}

TEST_F(SimpleStateMachineTest, MisuseIsLogged) {
  test::LogCapture log;
  machine.ChangeState(Phase::Idle);
  EXPECT_TRUE(log.Contains("[SimpleFSM.SimpleStateMachine.ChangeState] 사용할 상태가 하나도 없습니다."));

  machine.Init(MakeStates(), nullptr, std::string("cfg"));
  EXPECT_TRUE(log.Contains("[SimpleFSM.SimpleStateMachine.Init] coroutineOwner 가 없습니다. 상태 "
                           "내부에서 코루틴을 사용하지 못할 수 있습니다."));
  EXPECT_FALSE(machine.IsInited());
  machine.Init({}, owner, std::string("cfg"));
  EXPECT_TRUE(log.Contains("[SimpleFSM.SimpleStateMachine.Init] 사용할 상태가 하나도 없습니다."));
  EXPECT_FALSE(machine.IsInited());

  Machine::StateSet states = MakeStates();
  // A key that is present but holds no state; its message differs from that for a key the set
  // lacks, such as 9 below.
  states.emplace(Phase::None, nullptr);
  machine.Init(std::move(states), owner, std::string("cfg"));
  log.Clear();
  machine.ChangeState(Phase::None);
  machine.ChangeState(static_cast<Phase>(9));
  ASSERT_EQ(log.Entries().size(), 2u);
  EXPECT_EQ(log.Entries()[0].condition,
            "[SimpleFSM.SimpleStateMachine.ChangeState] 변경할 상태가 정상이 아닙니다. 변경할 상태: "
            "None");
  EXPECT_EQ(log.Entries()[1].condition,
            "[SimpleFSM.SimpleStateMachine.ChangeState] 변경할 상태를 찾을 수 없습니다. 변경할 상태: ?");
  EXPECT_EQ(machine.CurrentState(), nullptr);
}

TEST_F(SimpleStateMachineTest, StatesRunRoutinesOnTheOwnerOnly) {
  // Not handed to a machine, so it has no owner to run a routine on, and StartCoroutine returns an
  // empty handle.
  JournalState loose(Phase::Idle, journal);
  {
    test::LogCapture log;
    const auto routine = []() -> engine::Routine { co_await engine::NextFrame{}; };
    EXPECT_TRUE(loose.StartCoroutine(routine()).IsNone());
    EXPECT_TRUE(log.Contains(
        "[SimpleFSM.SimpleState.StartCoroutine] 코루틴을 사용할 수 있는 상태가 아닙니다."));
  }
  machine.Init(MakeStates(), owner, std::string("cfg"));
  int frames = 0;
  // The counter is a parameter because a coroutine copies its parameters into its frame, whereas a
  // capture would live in the lambda object.
  const auto counting = [](int* count) -> engine::Routine {
    for (;;) {
      ++*count;
      co_await engine::NextFrame{};
    }
  };
  const engine::RoutineHandle handle = run->StartCoroutine(counting(&frames));
  EXPECT_TRUE(owner->IsRoutineRunning(handle));
  world.driver->RunFrames(3);
  // One count from the start, which runs up to the first co_await, and one for each frame: 1 + 3 =
  // 4.
  EXPECT_EQ(frames, 4);
}

}  // namespace
