// Delegates compare by identity and never call into a destroyed object; events survive
// handlers that change the event while it runs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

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
  struct Listener : engine::Behaviour {
    int calls = 0;
    int Hit(int v) { return calls += v; }
  };
  auto* listener = w->CreateGameObject("l")->AddComponent<Listener>();
  engine::Delegate<int(int)> call(listener, &Listener::Hit);
  const auto owned = engine::Delegate<void()>::FromCallable([listener] { ++listener->calls; },
                                                           listener);
  EXPECT_EQ(call(2), 2);
  owned();
  EXPECT_EQ(listener->calls, 3);
  w->DestroyImmediate(listener->GetGameObject());
  EXPECT_FALSE(call.IsAlive());
  EXPECT_EQ(call(2), 0) << "a dead target gives the default value";
  owned();  // would touch freed memory if it ran (ASan would report it)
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

}  // namespace
