// The editor's selection: one object by handle, none once it is gone, and a change event.
#include "engine/selection.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/test_world.h"

namespace {

TEST(Selection, HoldsOneObjectAndReadsNoneOnceItIsDestroyed) {
  test::TestWorld w;
  engine::Selection& selection = engine::Selection::Of(*w);
  std::vector<engine::GameObject*> changes;
  const auto record = engine::Delegate<void(engine::GameObject*)>::FromCallable(
      [&changes](engine::GameObject* object) { changes.push_back(object); });
  selection.changed.Add(record);

  engine::GameObject* a = w->CreateGameObject("a");
  engine::GameObject* b = w->CreateGameObject("b");
  EXPECT_EQ(selection.ActiveGameObject(), nullptr);
  selection.Select(a);
  selection.Select(a);  // no change, no event
  selection.Select(b);
  EXPECT_TRUE(selection.IsSelected(b));
  EXPECT_FALSE(selection.IsSelected(a));
  EXPECT_EQ(changes, (std::vector<engine::GameObject*>{a, b}));

  // Deferred destruction: still there until the end of the frame, none after it.
  w->Destroy(b);
  EXPECT_EQ(selection.ActiveGameObject(), b);
  w.driver->RunFrame();
  EXPECT_EQ(selection.ActiveGameObject(), nullptr);
  EXPECT_FALSE(selection.IsSelected(nullptr));

  selection.Select(a);
  w->DestroyImmediate(a);
  EXPECT_EQ(selection.ActiveGameObject(), nullptr);
  selection.Clear();
  EXPECT_EQ(changes, (std::vector<engine::GameObject*>{a, b, a}));
}

}  // namespace
