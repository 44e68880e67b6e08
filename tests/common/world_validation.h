// Runs a test world's frames and checks the world's invariants (World::Validate) after each,
// reporting what the validator logged when one does not hold.
#pragma once

#include <gtest/gtest.h>

#include "common/log_capture.h"
#include "common/test_world.h"

namespace test {

inline ::testing::AssertionResult IsValid(const engine::World& world) {
  const LogCapture log;
  if (world.Validate()) return ::testing::AssertionSuccess();
  ::testing::AssertionResult failure = ::testing::AssertionFailure();
  failure << "the world's invariants do not hold:";
  for (const LogCapture::Entry& entry : log.Entries()) failure << "\n  " << entry.condition;
  return failure;
}

inline void RunValidatedFrames(TestWorld& w, int frames = 1) {
  for (int i = 0; i < frames; ++i) {
    w.driver->RunFrame();
    EXPECT_TRUE(IsValid(*w)) << "after frame " << w->GetClock().FrameCount();
  }
}

}  // namespace test
