// The registry of the view that takes clicks.
#include "ui/assign_helper.h"

#include <gtest/gtest.h>

#include "common/log_capture.h"
#include "common/test_world.h"
#include "ui/ui_base.h"

namespace {

using Corvantis::UIv2::AssignHelper;
using Corvantis::UIv2::UIBase;

constexpr const char* MOUNT_ERROR =
    "[Corvantis.UIv2.AssignHelper.MountUI] UI 가 null 이거나 gameobject 가 null 입니다.";

// The mounted view is static state that outlives a test, so each test mounts its own view before
// reading it. `world` must stay declared before `a` and `b`, whose initializers use it.
struct AssignHelperTest : ::testing::Test {
  test::TestWorld world;
  UIBase* a = world->CreateGameObject("A")->AddComponent<UIBase>();
  UIBase* b = world->CreateGameObject("B")->AddComponent<UIBase>();
};

TEST_F(AssignHelperTest, MountReplacesAndUnmountClearsOnlyTheMountedView) {
  EXPECT_TRUE(AssignHelper::MountUI(a));
  EXPECT_EQ(AssignHelper::MountedScript(), a);
  EXPECT_TRUE(AssignHelper::MountUI(b));
  EXPECT_EQ(AssignHelper::MountedScript(), b);

  AssignHelper::UnmountUI(a);  // not mounted: nothing changes
  EXPECT_EQ(AssignHelper::MountedScript(), b);
  AssignHelper::UnmountUI(b);
  EXPECT_EQ(AssignHelper::MountedScript(), nullptr);
}

TEST_F(AssignHelperTest, MountingNothingIsAnError) {
  // A view is mounted first so that the last check can tell a refused mount, which keeps the old
  // view, from one that clears it.
  AssignHelper::MountUI(a);
  test::LogCapture log;
  EXPECT_FALSE(AssignHelper::MountUI(nullptr));
  EXPECT_EQ(log.Count(engine::LogType::Error, MOUNT_ERROR), 1);
  EXPECT_EQ(AssignHelper::MountedScript(), a);
}

TEST_F(AssignHelperTest, ADestroyedViewReadsAsNotMounted) {
  AssignHelper::MountUI(a);
  // UnmountUI is deliberately not called: the registry itself has to notice that the view is gone.
  // `a` must not be dereferenced after this.
  world->DestroyImmediate(a->GetGameObject());
  EXPECT_EQ(AssignHelper::MountedScript(), nullptr);
}

}  // namespace
