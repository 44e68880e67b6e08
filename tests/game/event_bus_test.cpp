// The keyed dispatcher: registration order, identity removal, keys that stay, and handlers
// that edit the bus while it dispatches.
#include <gtest/gtest.h>

#include <any>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/event_bus.h"
#include "game/input_event.h"

namespace {

using Tessellon::Common::EventBus;
using Tessellon::Common::InputEvent;
using Bus = EventBus<InputEvent>;

// Checks a bus that keeps a list of handlers for each key and runs them in registration order.
// Each Recorder writes its name, and the parameter if there is one, to a shared log, so the order
// of calls becomes a list of strings to compare. Its `then` step lets a handler edit the bus or
// throw in the middle of a dispatch. The fixture offers two recorders and a bus, while the table
// of edits builds four fresh recorders and a bus for each case.
struct Recorder {
  std::vector<std::string>* log;
  std::string name;
  std::function<void()> then;  // run after the call is logged; it may replace itself
  void OnEvent(const std::any& param) {
    // A parameter that is present must hold an int, since any_cast throws on another type; 7 is
    // logged as "a=7".
    log->push_back(param.has_value() ? name + "=" + std::to_string(std::any_cast<int>(param))
                                     : name);
    // Runs a copy, because a step that sets `then` to null would otherwise destroy the function
    // that is still running.
    if (const std::function<void()> run = then) run();
  }
};

struct BusFixture : testing::Test {
  std::vector<std::string> log;
  Recorder a{&log, "a", {}};
  Recorder b{&log, "b", {}};
  Bus bus;
  // Builds a new Handler on each call. Removal still finds the registered one, because handlers
  // match by object and method.
  Bus::Handler A() { return {&a, &Recorder::OnEvent}; }
  Bus::Handler B() { return {&b, &Recorder::OnEvent}; }
};

TEST_F(BusFixture, RunsHandlersInRegistrationOrderWithTheParameter) {
  bus.Regist(InputEvent::Swipe_Left, A());
  bus.Regist(InputEvent::Swipe_Left, B());
  bus.Regist(InputEvent::Swipe_Left, A());  // twice: runs twice
  bus.Regist(InputEvent::Swipe_Right, B());
  bus.DoEvent(InputEvent::Swipe_Left, std::any(7));
  bus.DoEvent(InputEvent::Swipe_Up, std::any());  // no key: nothing
  EXPECT_EQ(log, (std::vector<std::string>{"a=7", "b=7", "a=7"}));
}

TEST_F(BusFixture, UnregistRemovesTheLastOccurrenceByIdentityAndKeepsTheKey) {
  bus.Unregist(InputEvent::Swipe_Left, A());  // no dictionary yet: ignored
  bus.Regist(InputEvent::Swipe_Left, A());
  bus.Regist(InputEvent::Swipe_Left, B());
  bus.Regist(InputEvent::Swipe_Left, A());
  // The list is a, b, a. Taking the last a leaves a, b; taking the first would leave b, a, which
  // the log would show.
  bus.Unregist(InputEvent::Swipe_Left, A());
  bus.DoEvent(InputEvent::Swipe_Left, std::any());
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b"})) << "the later copy of a went";

  Recorder stranger{&log, "x", {}};
  // Same method as the registered handlers but another object, so it matches none of them.
  bus.Unregist(InputEvent::Swipe_Left, Bus::Handler(&stranger, &Recorder::OnEvent));
  bus.Unregist(InputEvent::Swipe_Down, A());
  EXPECT_EQ(bus.HandlerCount(InputEvent::Swipe_Left), 2u) << "never registered: no change";

  bus.Unregist(InputEvent::Swipe_Left, A());
  bus.Unregist(InputEvent::Swipe_Left, B());
  EXPECT_TRUE(bus.HasKey(InputEvent::Swipe_Left)) << "an emptied key stays";
  log.clear();
  bus.DoEvent(InputEvent::Swipe_Left, std::any());
  EXPECT_TRUE(log.empty());
}

TEST_F(BusFixture, KeyRemovalClearAllAndUnboundHandlers) {
  bus.Regist(InputEvent::Swipe_Left, Bus::Handler());  // unbound: ignored
  EXPECT_FALSE(bus.HasKey(InputEvent::Swipe_Left));
  bus.ClearAll();  // before any registration
  bus.Unregist(InputEvent::Swipe_Left);

  bus.Regist(InputEvent::Swipe_Left, A());
  bus.Regist(InputEvent::Swipe_Up, B());
  // The form without a handler drops the key itself, whereas removing the handlers one by one
  // leaves an empty key.
  bus.Unregist(InputEvent::Swipe_Left);
  EXPECT_FALSE(bus.HasKey(InputEvent::Swipe_Left));
  EXPECT_TRUE(bus.HasKey(InputEvent::Swipe_Up));
  bus.ClearAll();
  bus.DoEvent(InputEvent::Swipe_Up, std::any());
  EXPECT_FALSE(bus.HasKey(InputEvent::Swipe_Up));
  EXPECT_TRUE(log.empty());
}

TEST_F(BusFixture, HandlersMayEditTheBusWhileItDispatches) {
  // A handler added during dispatch waits for the next event; a list cleared during dispatch
  // stops the loop without touching freed memory.
  const auto adder = Bus::Handler::FromCallable([this](const std::any&) {
    log.push_back("adder");
    bus.Regist(InputEvent::Swipe_Left, B());
  });
  bus.Regist(InputEvent::Swipe_Left, adder);
  bus.Regist(InputEvent::Swipe_Left, A());
  bus.DoEvent(InputEvent::Swipe_Left, std::any());
  // b is already in the list here but not in the log, because it joined after the event had
  // started.
  EXPECT_EQ(log, (std::vector<std::string>{"adder", "a"}));

  log.clear();
  Bus other;
  // Clears the very bus that is calling it, so a, which is next in the list, must not run.
  const auto clearer = Bus::Handler::FromCallable([&](const std::any&) {
    log.push_back("clearer");
    other.ClearAll();
  });
  other.Regist(InputEvent::Swipe_Down, clearer);
  other.Regist(InputEvent::Swipe_Down, A());
  other.DoEvent(InputEvent::Swipe_Down, std::any());
  EXPECT_EQ(log, (std::vector<std::string>{"clearer"}));
}

// a, b and c are registered in that order; one of them edits the list when it is called. Two
// events are raised: the first shows who runs while the list changes, the second what is left.
struct EditCase {
  const char* name;
  // Runs before the first event and only sets a `then` step; the bus is edited when that recorder
  // is called. d is not registered beforehand, so it runs only if a case adds it.
  std::function<void(Bus&, Recorder& a, Recorder& b, Recorder& c, Recorder& d)> edit;
  std::vector<std::string> first;
  std::vector<std::string> second;
};

TEST(EventBus, EveryHandlerPresentWhenTheEventStartsRunsOnceUnlessRemovedBeforeItsTurn) {
  constexpr InputEvent KEY = InputEvent::Swipe_Left;
  auto handler = [](Recorder& r) { return Bus::Handler(&r, &Recorder::OnEvent); };
  const EditCase cases[] = {
      {"BRemovesItself",
       [&](Bus& bus, Recorder&, Recorder& b, Recorder&, Recorder&) {
         // Removing b moves c from index 1 + 1 to index 1, so a loop that just stepped on to index
         // 2 would miss c.
         b.then = [&] { bus.Unregist(KEY, handler(b)); };
       },
       {"a", "b", "c"}, {"a", "c"}},
      {"ARemovesItself",
       [&](Bus& bus, Recorder& a, Recorder&, Recorder&, Recorder&) {
         // The same shift at the front: b moves to index 0 and must still get its turn.
         a.then = [&] { bus.Unregist(KEY, handler(a)); };
       },
       {"a", "b", "c"}, {"b", "c"}},
      {"BRemovesTheEarlierA",
       [&](Bus& bus, Recorder& a, Recorder& b, Recorder&, Recorder&) {
         // The removed handler has already run, yet c still moves down one place while b is
         // running and must not be skipped.
         b.then = [&] { bus.Unregist(KEY, handler(a)); };
       },
       {"a", "b", "c"}, {"b", "c"}},
      {"ARemovesTheLaterC",
       [&](Bus& bus, Recorder& a, Recorder&, Recorder& c, Recorder&) {
         // c is removed before its turn, so it is absent from the first event as well as the
         // second.
         a.then = [&] { bus.Unregist(KEY, handler(c)); };
       },
       {"a", "b"}, {"a", "b"}},
      {"AAddsD",
       [&](Bus& bus, Recorder& a, Recorder&, Recorder&, Recorder& d) {
         a.then = [&] {
           if (bus.HandlerCount(KEY) == 3) bus.Regist(KEY, handler(d));
         };
       },
       {"a", "b", "c"}, {"a", "b", "c", "d"}},
      {"BRemovesItselfAndComesBackLast",
       [&](Bus& bus, Recorder&, Recorder& b, Recorder&, Recorder&) {
         b.then = [&] {
           bus.Unregist(KEY, handler(b));
           // The new registration counts as a late arrival. If it ran in the same event, b would
           // remove and add itself without end.
           bus.Regist(KEY, handler(b));
         };
       },
       {"a", "b", "c"}, {"a", "c", "b"}},
      {"BRemovesItselfAndRaisesTheEventAgain",
       [&](Bus& bus, Recorder&, Recorder& b, Recorder&, Recorder&) {
         b.then = [&] {
           bus.Unregist(KEY, handler(b));
           b.then = nullptr;
           // The inner event runs a and c, as b is already gone; then the outer one goes on with
           // c. That gives a, b, a, c, c.
           bus.DoEvent(KEY, std::any());
         };
       },
       {"a", "b", "a", "c", "c"}, {"a", "c"}},
      {"AMakesTheKeyAnew",
       [&](Bus& bus, Recorder& a, Recorder&, Recorder&, Recorder& d) {
         a.then = [&] {
           // The running event belongs to the dropped list, so b and c no longer run, and d in the
           // new list waits for the next event.
           bus.Unregist(KEY);
           bus.Regist(KEY, handler(d));
           a.then = nullptr;
         };
       },
       {"a"}, {"d"}},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> log;
    Recorder a{&log, "a", {}};
    Recorder b{&log, "b", {}};
    Recorder cc{&log, "c", {}};
    Recorder d{&log, "d", {}};
    Bus bus;
    for (Recorder* r : {&a, &b, &cc}) bus.Regist(KEY, handler(*r));
    c.edit(bus, a, b, cc, d);
    bus.DoEvent(KEY, std::any());
    EXPECT_EQ(log, c.first);
    log.clear();
    // Clears the steps so that the second event shows the remaining handlers without editing the
    // list again.
    for (Recorder* r : {&a, &b, &cc, &d}) r->then = nullptr;
    bus.DoEvent(KEY, std::any());
    EXPECT_EQ(log, c.second);
    // Each handler left logs one entry, so the log length must equal the handler count.
    EXPECT_EQ(bus.HandlerCount(KEY), c.second.size());
  }
}

TEST_F(BusFixture, AThrowingHandlerStopsTheOnesAfterIt) {
  bus.Regist(InputEvent::Swipe_Right,
             Bus::Handler::FromCallable([](const std::any&) { throw std::runtime_error("x"); }));
  bus.Regist(InputEvent::Swipe_Right, A());
  EXPECT_THROW(bus.DoEvent(InputEvent::Swipe_Right, std::any()), std::runtime_error);
  EXPECT_TRUE(log.empty());

  // A handler that removes itself and then throws leaves a bus that dispatches as before.
  Bus other;
  // Recorder logs before it runs `then`, so "a" is in the log although this call throws.
  a.then = [&] {
    other.Unregist(InputEvent::Swipe_Up, A());
    throw std::runtime_error("y");
  };
  other.Regist(InputEvent::Swipe_Up, A());
  other.Regist(InputEvent::Swipe_Up, B());
  EXPECT_THROW(other.DoEvent(InputEvent::Swipe_Up, std::any()), std::runtime_error);
  EXPECT_EQ(other.HandlerCount(InputEvent::Swipe_Up), 1u);
  // After the throw both dispatch and removal must still work: b runs alone, and taking it out
  // brings the count from 1 to 0.
  other.DoEvent(InputEvent::Swipe_Up, std::any());
  other.Unregist(InputEvent::Swipe_Up, B());
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(other.HandlerCount(InputEvent::Swipe_Up), 0u);
}

}  // namespace
