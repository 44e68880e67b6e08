// The log: the filter, the message event with real stack traces, and recursion safety.
#include <gtest/gtest.h>

#include <stdexcept>

#include "common/log_capture.h"
#include "engine/log.h"

namespace {

struct FilterRestorer {
  engine::LogType saved = engine::Debug::FilterLogType();
  ~FilterRestorer() { engine::Debug::SetFilterLogType(saved); }
};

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
  EXPECT_TRUE(log.Entries()[0].stackTrace.empty());
  EXPECT_EQ(log.Entries()[1].condition, "warn 7");
  EXPECT_EQ(log.Entries()[2].type, engine::LogType::Error);
  EXPECT_NE(log.Entries()[2].stackTrace.find("FailsDeepInside"), std::string::npos)
      << log.Entries()[2].stackTrace;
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

}  // namespace
