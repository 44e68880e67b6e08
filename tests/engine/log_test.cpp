// The log: the filter, the message event with real stack traces, and recursion safety.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "common/log_capture.h"
#include "engine/allocation_counter.h"
#include "engine/log.h"

namespace {

// The filter is a static setting, so a test that changes it would silence messages in the tests
// after it. The destructor puts the saved type back on every way out of the test.
struct FilterRestorer {
  engine::LogType saved = engine::Debug::FilterLogType();
  ~FilterRestorer() { engine::Debug::SetFilterLogType(saved); }
};

// Volatile, so the store after the LogError call cannot be optimised away. Without that store the
// call could become a tail call, and the function would vanish from the stack trace.
volatile int g_afterCall = 0;

// Not inlined, and the call is not in tail position, so the frame stays on the stack.
[[gnu::noinline]] void FailsDeepInside() {
  engine::Debug::LogError("deep failure");
  g_afterCall = g_afterCall + 1;
}

TEST(Log, EventCarriesConditionTypeAndAStackTraceForErrors) {
  test::LogCapture log;
  engine::Debug::Log("plain");
  engine::Debug::LogWarningFormat("warn {}", 7);
  FailsDeepInside();
  engine::Debug::LogException(std::invalid_argument("bad stage"));
  ASSERT_EQ(log.Entries().size(), 4u);
  EXPECT_EQ(log.Entries()[0].condition, "plain");
  EXPECT_EQ(log.Entries()[0].type, engine::LogType::Log);
  // A plain message carries no stack trace, while the error and the exception below do.
  EXPECT_TRUE(log.Entries()[0].stackTrace.empty());
  EXPECT_EQ(log.Entries()[1].condition, "warn 7");
  EXPECT_EQ(log.Entries()[2].type, engine::LogType::Error);
  EXPECT_NE(log.Entries()[2].stackTrace.find("FailsDeepInside"), std::string::npos)
      << log.Entries()[2].stackTrace;
  // The condition of an exception is its type name, a colon and its what() text.
  EXPECT_EQ(log.Entries()[3].condition, "std::invalid_argument: bad stage");
  EXPECT_EQ(log.Entries()[3].type, engine::LogType::Exception);
  EXPECT_FALSE(log.Entries()[3].stackTrace.empty());
}

TEST(Log, FilterDropsEverythingBelowItsType) {
  FilterRestorer restore;
  test::LogCapture log;
  engine::Debug::SetFilterLogType(engine::LogType::Error);
  engine::Debug::Log("dropped");
  engine::Debug::LogWarning("dropped");
  engine::Debug::LogError("kept");
  engine::Debug::LogException(std::runtime_error("kept too"));
  // With the filter at Error, the message and the warning never reach the handlers. Exception
  // ranks above Error and passes, which leaves two entries.
  EXPECT_EQ(log.Entries().size(), 2u);
  EXPECT_FALSE(engine::Debug::IsLogTypeAllowed(engine::LogType::Warning));
  EXPECT_TRUE(engine::Debug::IsLogTypeAllowed(engine::LogType::Exception));
}

TEST(Log, HandlerThatLogsDoesNotRecurseAndAThrowingHandlerIsContained) {
  test::LogCapture log;
  int calls = 0;
  const auto echo = engine::Debug::MessageEvent::Handler::FromCallable(
      [&calls](const std::string&, const std::string&, engine::LogType) {
        ++calls;
        // This nested error reaches no handler: echo is not called again, so calls stays 1, and
        // the capture holds only "outer".
        engine::Debug::LogError("from inside the handler");
        throw std::runtime_error("handler broke");
      });
  engine::Debug::LogMessageReceived().Add(echo);
  engine::Debug::LogError("outer");
  engine::Debug::LogMessageReceived().Remove(echo);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(log.Entries().size(), 1u);
  engine::Debug::Log("after");
  EXPECT_EQ(log.Entries().size(), 2u) << "the log still works after a throwing handler";
}

// A warning repeated in play (a pool that runs short) reaches the handlers without a heap call,
// and each handler reads the whole message however long the one before it was.
TEST(Log, RepeatedWarningsReachHandlersWithoutAllocating) {
  // Without the allocation hooks the counter could not show a heap call, and the zero expected
  // below would prove nothing.
  ASSERT_TRUE(engine::AllocationCounter::IsInstalled());
  const bool printed = engine::Debug::StderrEnabled();
  engine::Debug::SetStderrEnabled(false);
  std::size_t received = 0;
  std::size_t lastLength = 0;
  // Keeps only a count and a length, since a handler that stored the messages would allocate by
  // itself and spoil the measurement.
  const auto counter = engine::Debug::MessageEvent::Handler::FromCallable(
      [&](const std::string& condition, const std::string&, engine::LogType) {
        ++received;
        lastLength = condition.size();
      });
  engine::Debug::LogMessageReceived().Add(counter);
  const std::string longer(300, 'x');
  const char* const shorter = "[Pool] Need more sources than the pool holds, and then some !";
  // Sent before counting starts, so that storage for the longest message used here can already be
  // in place.
  engine::Debug::LogWarning(longer);
  const std::uint64_t before = engine::AllocationCounter::Count();
  for (int i = 0; i < 10; ++i) {
    engine::Debug::LogWarning(shorter);
    // The shorter text follows one of 300 characters, so a leftover tail would show up as a wrong
    // length.
    EXPECT_EQ(lastLength, std::string_view(shorter).size());
    engine::Debug::LogWarning(longer);
    EXPECT_EQ(lastLength, longer.size());
  }
  const std::uint64_t allocations = engine::AllocationCounter::Count() - before;
  // The handler refers to locals of this test, so it has to be removed before they go out of
  // scope.
  engine::Debug::LogMessageReceived().Remove(counter);
  engine::Debug::SetStderrEnabled(printed);
  EXPECT_EQ(allocations, 0u);
  // One warm-up warning plus ten rounds of two makes 21.
  EXPECT_EQ(received, 21u);
}

}  // namespace
