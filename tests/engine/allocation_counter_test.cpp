// The heap call counter's attribution: every allocation of the process is counted, and those
// of the GL driver (inside its calls, or on the threads it started) are set apart from ours.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>

#include "engine/allocation_counter.h"

namespace {

using engine::AllocationCounter;

constexpr std::uint64_t ALLOCATIONS = 100;

void AllocateAndFree(std::uint64_t count) {
  for (std::uint64_t i = 0; i < count; ++i) {
    void* volatile memory = std::malloc(64);
    std::free(memory);
  }
}

struct Counts {
  std::uint64_t all = AllocationCounter::Count();
  std::uint64_t driver = AllocationCounter::DriverCount();
};

// A thread that allocates ALLOCATIONS times when told to and waits to be joined, so that the
// counts taken around its allocations hold nothing of its start or its end.
class AllocatingThread {
 public:
  void Start() {
    _thread = std::thread([this] { Run(); });
    WaitFor(State::Ready);
  }
  void Allocate() {
    Set(State::Go);
    WaitFor(State::Done);
  }
  void Finish() {
    Set(State::Exit);
    _thread.join();
  }
  [[nodiscard]] bool WasDriverThread() const { return _driverThread; }

 private:
  enum class State { Starting, Ready, Go, Done, Exit };
  void Set(State state) { _state.store(state); }
  void WaitFor(State state) const {
    while (_state.load() != state) std::this_thread::yield();
  }
  void Run() {
    Set(State::Ready);
    WaitFor(State::Go);
    _driverThread = AllocationCounter::IsDriverThread();
    AllocateAndFree(ALLOCATIONS);
    Set(State::Done);
    WaitFor(State::Exit);
  }

  std::thread _thread;
  std::atomic<State> _state{State::Starting};
  bool _driverThread = false;
};

enum class StartedBy { OurThread, ADriverCall, ADriverThread };

struct ThreadCase {
  const char* name;
  StartedBy startedBy;
  bool mainThreadInDriverCall;  // while the thread allocates
  bool ours;
};

class AllocationCounterThreads : public ::testing::TestWithParam<ThreadCase> {};

TEST_P(AllocationCounterThreads, DriverThreadsAreTheDriversWhateverTheMainThreadDoes) {
  const ThreadCase& c = GetParam();
  ASSERT_TRUE(AllocationCounter::IsInstalled());
  AllocatingThread thread;
  switch (c.startedBy) {
    case StartedBy::OurThread:
      thread.Start();
      break;
    case StartedBy::ADriverCall: {
      const AllocationCounter::DriverScope driver;
      thread.Start();
      break;
    }
    case StartedBy::ADriverThread: {
      // The driver's thread starts another one, outside any driver call of its own.
      std::thread starter;
      {
        const AllocationCounter::DriverScope driver;
        starter = std::thread([&thread] { thread.Start(); });
      }
      starter.join();
      break;
    }
  }

  const Counts before;
  if (c.mainThreadInDriverCall) {
    const AllocationCounter::DriverScope driver;
    thread.Allocate();
  } else {
    thread.Allocate();
  }
  const Counts after;
  thread.Finish();

  EXPECT_EQ(after.all - before.all, ALLOCATIONS) << "the whole process is counted";
  EXPECT_EQ(after.driver - before.driver, c.ours ? 0 : ALLOCATIONS);
  EXPECT_EQ(thread.WasDriverThread(), !c.ours);
}

const ThreadCase THREAD_CASES[] = {
    {"OurThread", StartedBy::OurThread, false, true},
    {"OurThreadWhileTheMainThreadIsInADriverCall", StartedBy::OurThread, true, true},
    {"StartedInADriverCall", StartedBy::ADriverCall, false, false},
    {"StartedInADriverCallWhileTheMainThreadIsInOne", StartedBy::ADriverCall, true, false},
    {"StartedByADriverThread", StartedBy::ADriverThread, false, false},
};

INSTANTIATE_TEST_SUITE_P(Table, AllocationCounterThreads, ::testing::ValuesIn(THREAD_CASES),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(AllocationCounter, TheCallingThreadIsTheDriversOnlyInsideADriverCall) {
  ASSERT_TRUE(AllocationCounter::IsInstalled());
  const Counts start;
  {
    const AllocationCounter::DriverScope driver;
    const AllocationCounter::DriverScope nested;
    AllocateAndFree(ALLOCATIONS);
  }
  const Counts inside;
  AllocateAndFree(ALLOCATIONS);
  const Counts outside;
  EXPECT_EQ(inside.driver - start.driver, ALLOCATIONS);
  EXPECT_EQ(outside.driver - inside.driver, 0u);
  EXPECT_EQ(outside.all - inside.all, ALLOCATIONS);
  EXPECT_FALSE(AllocationCounter::IsDriverThread());
}

}  // namespace
