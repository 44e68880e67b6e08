// The frame calls only the behaviours due for each callback, from lists kept as behaviours are
// started, enabled, shown, hidden and destroyed: the order is creation order, and a change made
// from inside a callback takes effect exactly as it would were every behaviour checked in turn.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "common/world_validation.h"
#include "engine/world.h"

namespace {

using Journal = std::vector<std::string>;

class Ticker : public engine::Behaviour {
 public:
  Ticker(Journal& journal, std::string name) : _journal(&journal), _name(std::move(name)) {}
  /// Run once, from the next Update of this behaviour.
  std::function<void()> action;

 protected:
  void Update() override {
    _journal->push_back(_name);
    if (action) std::exchange(action, nullptr)();
  }

 private:
  Journal* _journal;
  std::string _name;
};

/// Four behaviours A, B, C, D, created in that order on objects of their own; B acts on
/// another from its Update.
struct Board {
  Journal journal;
  test::TestWorld w;
  std::vector<Ticker*> tickers;

  Board() {
    for (const char* name : {"A", "B", "C", "D"}) {
      tickers.push_back(w->CreateGameObject(name)->AddComponent<Ticker>(journal, name));
    }
    test::RunValidatedFrames(w);  // all started
    journal.clear();
  }
  Ticker& operator[](char name) { return *tickers[static_cast<std::size_t>(name - 'A')]; }
  Journal Frame() {
    journal.clear();
    test::RunValidatedFrames(w);
    return journal;
  }
};

struct MidWalkCase {
  const char* name;
  std::function<void(Board&)> before;       // between frames, before the frame B acts in
  std::function<void(Board&)> act;          // from B's Update
  std::vector<std::string> thisFrame;
  std::vector<std::string> nextFrame;
};

class FrameListsMidWalk : public ::testing::TestWithParam<MidWalkCase> {};

TEST_P(FrameListsMidWalk, ChangeTakesEffectAsIfEveryBehaviourWereCheckedInTurn) {
  const MidWalkCase& c = GetParam();
  Board board;
  if (c.before) c.before(board);
  board['B'].action = [&board, &c] { c.act(board); };
  EXPECT_THAT(board.Frame(), ::testing::ElementsAreArray(c.thisFrame));
  EXPECT_THAT(board.Frame(), ::testing::ElementsAreArray(c.nextFrame));
}

void Disable(Board& b, char name) { b[name].SetEnabled(false); }
void Enable(Board& b, char name) { b[name].SetEnabled(true); }
void Hide(Board& b, char name) { b[name].GetGameObject()->SetActive(false); }
void Show(Board& b, char name) { b[name].GetGameObject()->SetActive(true); }

const MidWalkCase MID_WALK_CASES[] = {
    {"DisableLater", nullptr, [](Board& b) { Disable(b, 'C'); }, {"A", "B", "D"},
     {"A", "B", "D"}},
    {"DisableEarlier", nullptr, [](Board& b) { Disable(b, 'A'); }, {"A", "B", "C", "D"},
     {"B", "C", "D"}},
    {"EnableLater", [](Board& b) { Disable(b, 'C'); }, [](Board& b) { Enable(b, 'C'); },
     {"A", "B", "C", "D"}, {"A", "B", "C", "D"}},
    {"EnableEarlier", [](Board& b) { Disable(b, 'A'); }, [](Board& b) { Enable(b, 'A'); },
     {"B", "C", "D"}, {"A", "B", "C", "D"}},
    {"HideLater", nullptr, [](Board& b) { Hide(b, 'D'); }, {"A", "B", "C"}, {"A", "B", "C"}},
    {"ShowLater", [](Board& b) { Hide(b, 'C'); }, [](Board& b) { Show(b, 'C'); },
     {"A", "B", "C", "D"}, {"A", "B", "C", "D"}},
    {"ShowEarlier", [](Board& b) { Hide(b, 'A'); }, [](Board& b) { Show(b, 'A'); },
     {"B", "C", "D"}, {"A", "B", "C", "D"}},
    {"DestroyLaterAtOnce", nullptr, [](Board& b) { b.w->DestroyImmediate(&b['C']); },
     {"A", "B", "D"}, {"A", "B", "D"}},
    {"DestroyLaterAtEndOfFrame", nullptr, [](Board& b) { b.w->Destroy(b['C'].GetGameObject()); },
     {"A", "B", "C", "D"}, {"A", "B", "D"}},
    {"DestroyItselfAtOnce", nullptr, [](Board& b) { b.w->DestroyImmediate(b['B'].GetGameObject()); },
     {"A", "B", "C", "D"}, {"A", "C", "D"}},
    {"OffAndOnAgain",
     nullptr,
     [](Board& b) {
       Hide(b, 'B');
       Show(b, 'B');
       Disable(b, 'C');
       Enable(b, 'C');
     },
     {"A", "B", "C", "D"},
     {"A", "B", "C", "D"}},
    // Enabled for the first time: it starts in the next frame, then updates.
    {"EnableNeverStarted",
     [](Board& b) {
       b.w->DestroyImmediate(&b['C']);
       auto* fresh = b['D'].GetGameObject()->AddComponent<Ticker>(b.journal, "E");
       fresh->SetEnabled(false);
       b.tickers.push_back(fresh);
     },
     [](Board& b) { Enable(b, 'E'); },
     {"A", "B", "D"},
     {"A", "B", "D", "E"}},
    {"AddNew",
     nullptr,
     [](Board& b) { b.w->CreateGameObject("E")->AddComponent<Ticker>(b.journal, "E"); },
     {"A", "B", "C", "D"},
     {"A", "B", "C", "D", "E"}},
};

INSTANTIATE_TEST_SUITE_P(Table, FrameListsMidWalk, ::testing::ValuesIn(MID_WALK_CASES),
                         [](const auto& param) { return std::string(param.param.name); });

// Many behaviours, a few switched on and off from one of them mid-walk (enough that a list
// runs out of room while holding entries taken off, and is compacted under the walk), checked
// against every behaviour taken in turn.
struct SwitchCase {
  const char* name;
  int actor;
  std::vector<int> disabledBefore;  // started, then disabled before the frame
  std::vector<std::pair<int, bool>> switches;  // done by the actor: (behaviour, enabled)
};

class FrameListsManySwitches : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(FrameListsManySwitches, MatchEveryBehaviourTakenInTurn) {
  constexpr int COUNT = 256;  // the room a world first gives a list: full before the switches
  const SwitchCase& c = GetParam();
  Journal journal;
  test::TestWorld w;
  std::vector<Ticker*> tickers;
  for (int i = 0; i < COUNT; ++i) {
    tickers.push_back(w->CreateGameObject("t")->AddComponent<Ticker>(journal, std::to_string(i)));
  }
  test::RunValidatedFrames(w);
  std::vector<bool> enabled(COUNT, true);
  for (int i : c.disabledBefore) {
    tickers[static_cast<std::size_t>(i)]->SetEnabled(false);
    enabled[static_cast<std::size_t>(i)] = false;
  }
  test::RunValidatedFrames(w);
  tickers[static_cast<std::size_t>(c.actor)]->action = [&tickers, &c] {
    for (const auto& [i, on] : c.switches) tickers[static_cast<std::size_t>(i)]->SetEnabled(on);
  };
  Journal expected;
  for (int i = 0; i < COUNT; ++i) {
    if (!enabled[static_cast<std::size_t>(i)]) continue;
    expected.push_back(std::to_string(i));
    if (i == c.actor) {
      for (const auto& [j, on] : c.switches) enabled[static_cast<std::size_t>(j)] = on;
    }
  }
  journal.clear();
  test::RunValidatedFrames(w);
  EXPECT_EQ(journal, expected);
}

const SwitchCase SWITCH_CASES[] = {
    {"OnAfterTheActor", 128, {200, 220, 250}, {{10, false}, {200, true}, {220, true}, {250, true}}},
    {"OnBeforeTheActor", 128, {5, 60, 100}, {{200, false}, {5, true}, {60, true}, {100, true}}},
    {"OffAndOnAroundTheActor",
     128,
     {5, 130, 250},
     {{127, false}, {129, false}, {5, true}, {250, true}, {130, true}, {129, true}, {0, false}}},
    {"TheActorItselfOffAndOn",
     128,
     {40, 140, 141},
     {{128, false}, {40, true}, {140, true}, {141, true}, {128, true}}},
};

INSTANTIATE_TEST_SUITE_P(Table, FrameListsManySwitches, ::testing::ValuesIn(SWITCH_CASES),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(FrameLists, ReshownAndReparentedBehavioursKeepTheirCreationPlace) {
  Board board;
  engine::GameObject* parent = board.w->CreateGameObject("parent");
  parent->SetActive(false);
  Hide(board, 'A');
  Disable(board, 'B');
  board['C'].GetTransform()->SetParent(parent->GetTransform());
  EXPECT_THAT(board.Frame(), ::testing::ElementsAre("D"));
  Enable(board, 'B');
  parent->SetActive(true);
  Show(board, 'A');
  EXPECT_THAT(board.Frame(), ::testing::ElementsAre("A", "B", "C", "D"));
}

// The count for --stats follows enabling, hiding, reparenting and destruction, and agrees with
// every behaviour asked in turn.
TEST(FrameLists, ActiveBehaviourCountFollowsTheEnableState) {
  Board board;
  engine::World& world = *board.w;
  const auto everyOneAsked = [&world] {
    std::vector<engine::Behaviour*> all;
    world.FindObjectsOfType(all, true);
    return static_cast<std::size_t>(std::count_if(
        all.begin(), all.end(), [](const engine::Behaviour* b) { return b->IsActiveAndEnabled(); }));
  };
  const std::size_t base = world.ActiveBehaviourCount();
  ASSERT_EQ(base, everyOneAsked());
  engine::GameObject* parent = world.CreateGameObject("parent");
  parent->SetActive(false);
  Ticker* hiddenNew = parent->AddComponent<Ticker>(board.journal, "E");
  const std::pair<std::function<void()>, std::size_t> steps[] = {
      {[&] { Hide(board, 'A'); }, base - 1},
      {[&] { Disable(board, 'B'); }, base - 2},
      {[&] { Disable(board, 'B'); }, base - 2},
      {[&] { board['C'].GetTransform()->SetParent(parent->GetTransform()); }, base - 3},
      {[&] { parent->SetActive(true); }, base - 1},  // C and E
      {[&] { hiddenNew->SetEnabled(false); }, base - 2},
      {[&] { world.DestroyImmediate(board['B'].GetGameObject()); }, base - 2},
      {[&] { world.DestroyImmediate(board['D'].GetGameObject()); }, base - 3},
      {[&] { Show(board, 'A'); }, base - 2},
      {[&] { world.DestroyImmediate(parent); }, base - 3},
  };
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    steps[i].first();
    EXPECT_EQ(world.ActiveBehaviourCount(), steps[i].second) << "after step " << i;
    EXPECT_EQ(world.ActiveBehaviourCount(), everyOneAsked()) << "after step " << i;
    EXPECT_TRUE(test::IsValid(world)) << "after step " << i;
  }
}

// Which callbacks a class overrides, read from the class given to AddComponent.
struct NoCallbacks : engine::Behaviour {};
struct PublicUpdate : engine::Behaviour {
  void Update() override {}
};
class ProtectedLateUpdate : public engine::Behaviour {
 protected:
  void LateUpdate() override {}
};
class PrivateFixedAndGui : public engine::Behaviour {
  void FixedUpdate() override {}
  void OnGUI() override {}
};
struct InheritsLateUpdate : ProtectedLateUpdate {};

TEST(FrameLists, OverridesAreReadFromTheClass) {
  using engine::FrameCallback;
  using engine::FrameCallbackOverrides;
  using engine::MaskOf;
  EXPECT_EQ(FrameCallbackOverrides::Of<NoCallbacks>(), 0);
  EXPECT_EQ(FrameCallbackOverrides::Of<PublicUpdate>(), MaskOf(FrameCallback::Update));
  EXPECT_EQ(FrameCallbackOverrides::Of<ProtectedLateUpdate>(), MaskOf(FrameCallback::LateUpdate));
  EXPECT_EQ(FrameCallbackOverrides::Of<InheritsLateUpdate>(), MaskOf(FrameCallback::LateUpdate));
  EXPECT_EQ(FrameCallbackOverrides::Of<PrivateFixedAndGui>(),
            MaskOf(FrameCallback::FixedUpdate) | MaskOf(FrameCallback::OnGUI));
}

}  // namespace
