// The keyed dispatcher: registration order, identity removal, keys that stay, and handlers
// that edit the bus while it dispatches.
#include <gtest/gtest.h>

#include <any>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/event_bus.h"
#include "game/input_event.h"

namespace {

using Tessellon::Common::EventBus;
using Tessellon::Common::InputEvent;
using Bus = EventBus<InputEvent>;

struct Recorder {
  std::vector<std::string>* log;
  std::string name;
  void OnEvent(const std::any& param) {
    log->push_back(param.has_value() ? name + "=" + std::to_string(std::any_cast<int>(param))
                                     : name);
  }
};

struct BusFixture : testing::Test {
  std::vector<std::string> log;
  Recorder a{&log, "a"};
  Recorder b{&log, "b"};
  Bus bus;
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
  bus.Unregist(InputEvent::Swipe_Left, A());
  bus.DoEvent(InputEvent::Swipe_Left, std::any());
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b"})) << "the later copy of a went";

  Recorder stranger{&log, "x"};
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
  EXPECT_EQ(log, (std::vector<std::string>{"adder", "a"}));

  log.clear();
  Bus other;
  const auto clearer = Bus::Handler::FromCallable([&](const std::any&) {
    log.push_back("clearer");
    other.ClearAll();
  });
  other.Regist(InputEvent::Swipe_Down, clearer);
  other.Regist(InputEvent::Swipe_Down, A());
  other.DoEvent(InputEvent::Swipe_Down, std::any());
  EXPECT_EQ(log, (std::vector<std::string>{"clearer"}));
}

TEST_F(BusFixture, AThrowingHandlerStopsTheOnesAfterIt) {
  bus.Regist(InputEvent::Swipe_Right,
             Bus::Handler::FromCallable([](const std::any&) { throw std::runtime_error("x"); }));
  bus.Regist(InputEvent::Swipe_Right, A());
  EXPECT_THROW(bus.DoEvent(InputEvent::Swipe_Right, std::any()), std::runtime_error);
  EXPECT_TRUE(log.empty());
}

}  // namespace
