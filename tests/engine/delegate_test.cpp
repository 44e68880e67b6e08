// Delegates compare by identity and never call into a destroyed object; events survive
// handlers that change the event while it runs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/test_world.h"
#include "engine/delegate.h"

namespace {

using Handler = engine::Delegate<void(int)>;

struct Counter {
  std::vector<std::string>* log;
  std::string name;
  void Hit(int value) { log->push_back(name + std::to_string(value)); }
  void Other(int) { log->push_back(name + "?"); }
};

int g_freeCalls = 0;
void FreeHandler(int value) { g_freeCalls += value; }

TEST(Delegate, IdentityIsTargetAndFunction) {
  std::vector<std::string> log;
  Counter a{&log, "a"}, b{&log, "b"};
  EXPECT_TRUE(Handler(&a, &Counter::Hit) == Handler(&a, &Counter::Hit));
  EXPECT_FALSE(Handler(&a, &Counter::Hit) == Handler(&b, &Counter::Hit));
  EXPECT_FALSE(Handler(&a, &Counter::Hit) == Handler(&a, &Counter::Other));
  EXPECT_TRUE(Handler(&FreeHandler) == Handler(&FreeHandler));
  EXPECT_FALSE(Handler(&FreeHandler) == Handler(&a, &Counter::Hit));
  const auto lambda = Handler::FromCallable([&log](int v) { log.push_back(std::to_string(v)); });
  const Handler copy = lambda;
  EXPECT_TRUE(copy == lambda) << "copies share the identity";
  EXPECT_FALSE(Handler::FromCallable([](int) {}) == Handler::FromCallable([](int) {}));
  EXPECT_FALSE(Handler().IsBound());
  Handler()(1);  // an empty delegate does nothing
}

TEST(Delegate, StopsCallingOnceItsTargetObjectIsDestroyed) {
  test::TestWorld w;
  // The count lives outside the listener, so a call that reached a destroyed listener would
  // show in any build, not only under AddressSanitizer.
  int calls = 0;
  struct Listener : engine::Behaviour {
    int* calls = nullptr;
    int Hit(int v) { return *calls += v; }
  };
  auto* listener = w->CreateGameObject("l")->AddComponent<Listener>();
  listener->calls = &calls;
  engine::Delegate<int(int)> call(listener, &Listener::Hit);
  int* counter = &calls;
  const auto owned = engine::Delegate<void()>::FromCallable([counter] { ++*counter; }, listener);
  EXPECT_EQ(call(2), 2);
  owned();
  EXPECT_EQ(calls, 3);
  w->DestroyImmediate(listener->GetGameObject());
  EXPECT_FALSE(call.IsAlive());
  EXPECT_FALSE(owned.IsAlive());
  EXPECT_EQ(call(2), 0) << "a dead target gives the default value";
  owned();
  EXPECT_EQ(calls, 3) << "neither delegate reached the destroyed listener";
}

TEST(Event, RunsInOrderAndRemovesTheLastOccurrence) {
  std::vector<std::string> log;
  Counter a{&log, "a"}, b{&log, "b"};
  engine::Event<int> event;
  event += Handler(&a, &Counter::Hit);
  event += Handler(&b, &Counter::Hit);
  event += Handler(&a, &Counter::Hit);  // twice: runs twice
  event.Invoke(1);
  EXPECT_THAT(log, ::testing::ElementsAre("a1", "b1", "a1"));
  log.clear();
  event -= Handler(&a, &Counter::Hit);
  EXPECT_FALSE(event.Remove(Handler(&a, &Counter::Other))) << "never registered";
  event.Invoke(2);
  EXPECT_THAT(log, ::testing::ElementsAre("a2", "b2"));
  event.Clear();
  EXPECT_TRUE(event.Empty());
}

TEST(Event, HandlersMayChangeTheEventWhileItRuns) {
  std::vector<std::string> log;
  engine::Event<int> event;
  Counter late{&log, "late"};
  Handler selfRemoving;
  selfRemoving = Handler::FromCallable([&](int v) {
    log.push_back("self" + std::to_string(v));
    event.Remove(selfRemoving);
    event.Add(Handler(&late, &Counter::Hit));  // runs from the next invocation on
  });
  Counter victim{&log, "victim"};
  event.Add(selfRemoving);
  event.Add(Handler::FromCallable([&](int) { event.Remove(Handler(&victim, &Counter::Hit)); }));
  event.Add(Handler(&victim, &Counter::Hit));  // removed before its turn: not called
  event.Invoke(1);
  event.Invoke(2);
  EXPECT_THAT(log, ::testing::ElementsAre("self1", "late2"));
  EXPECT_EQ(event.Count(), 2u);
}

// A handler may destroy the event that is calling it, directly or from a nested invocation:
// the handler goes on with its own captures intact, and no handler after it runs.
TEST(Event, MayBeDestroyedByItsOwnHandler) {
  for (const bool nested : {false, true}) {
    SCOPED_TRACE(nested ? "from a nested invocation" : "directly");
    std::vector<std::string> log;
    auto event = std::make_unique<engine::Event<int>>();
    engine::Event<int>* raw = event.get();
    const std::string name = "first";
    event->Add(Handler::FromCallable([&log, &event, raw, name, nested](int depth) {
      if (nested && depth == 0) {
        raw->Invoke(1);
      } else {
        event.reset();
      }
      log.push_back(name + std::to_string(depth));  // its own captures are still there
    }));
    event->Add(Handler::FromCallable([&log](int depth) { log.push_back("second" + std::to_string(depth)); }));
    raw->Invoke(0);
    EXPECT_EQ(event, nullptr);
    if (nested) {
      EXPECT_THAT(log, ::testing::ElementsAre("first1", "first0"));
    } else {
      EXPECT_THAT(log, ::testing::ElementsAre("first0"));
    }
  }
}

// A handler that takes itself (or everything) off the event while it runs is not freed under
// it: the token it captured still has its second owner when the handler looks.
TEST(Event, HandlerRemovedDuringItsOwnCallIsNotFreedUnderIt) {
  for (const bool clear : {false, true}) {
    SCOPED_TRACE(clear ? "Clear" : "Remove");
    engine::Event<> event;
    const auto token = std::make_shared<int>(0);
    long ownersSeen = 0;
    auto self = std::make_unique<engine::Delegate<void()>>();
    *self = engine::Delegate<void()>::FromCallable([&, token, clear] {
      if (clear) {
        event.Clear();
      } else {
        event.Remove(*self);
      }
      self.reset();  // the event's copy is the only one left
      ownersSeen = token.use_count();
    });
    event.Add(*self);
    event.Invoke();
    EXPECT_EQ(ownersSeen, 2);
    EXPECT_EQ(token.use_count(), 1) << "and it is freed once the invocation is over";
    EXPECT_TRUE(event.Empty());
  }
}

// Handlers of a destroyed object stop counting and are let go of, whether or not the event is
// raised again, so an event does not grow with the handlers of objects long gone.
TEST(Event, LetsGoOfHandlersWhoseTargetIsDestroyed) {
  test::TestWorld w;
  const auto token = std::make_shared<int>(0);
  engine::Event<> event;
  engine::GameObject* owner = w->CreateGameObject("owner");
  event += engine::Delegate<void()>::FromCallable([token] { ++*token; }, owner);
  event.Invoke();
  w->DestroyImmediate(owner);
  EXPECT_TRUE(event.Empty());
  event.Invoke();
  EXPECT_EQ(*token, 1);
  EXPECT_EQ(token.use_count(), 1) << "raising the event dropped the dead handler";

  for (int i = 0; i < 64; ++i) {
    engine::GameObject* shortLived = w->CreateGameObject("short-lived");
    event += engine::Delegate<void()>::FromCallable([token] { ++*token; }, shortLived);
    w->DestroyImmediate(shortLived);
  }
  EXPECT_LT(token.use_count(), 10) << "adding drops dead handlers before the list grows";
  EXPECT_EQ(*token, 1);
}

// A handler that throws ends the invocation like a return: the event is not left thinking it
// is still running, so it clears at once, calls a handler added next, and can be destroyed.
TEST(Event, HandlerThatThrowsLeavesTheEventWhole) {
  const auto token = std::make_shared<int>(0);
  auto event = std::make_unique<engine::Event<>>();
  event->Add(engine::Delegate<void()>::FromCallable([] { throw std::runtime_error("handler"); }));
  event->Add(engine::Delegate<void()>::FromCallable([token] { ++*token; }));
  EXPECT_THROW(event->Invoke(), std::runtime_error);
  EXPECT_EQ(*token, 0) << "the handlers after the one that threw did not run";
  event->Clear();
  EXPECT_EQ(token.use_count(), 1) << "cleared outright, not marked for an invocation's end";
  event->Add(engine::Delegate<void()>::FromCallable([token] { ++*token; }));
  event->Invoke();
  EXPECT_EQ(*token, 1);
  event.reset();
}

}  // namespace
