// The layer-name table: fixed built-in names, user names, and refusals.
#include "engine/layer_names.h"

#include <gtest/gtest.h>

#include "common/log_capture.h"

namespace {

using engine::LayerNames;

// User names live in static state that outlasts a test, so the fixture clears them in its
// destructor, which runs even when an ASSERT ends the test early.
class LayerNamesTest : public ::testing::Test {
 protected:
  ~LayerNamesTest() override { LayerNames::ClearUserLayerNames(); }
};

TEST_F(LayerNamesTest, BuiltInNamesAndUnknownOnes) {
  struct Case {
    const char* name;
    int layer;
  };
  // Lookup is case-sensitive, so "ui" gives -1 while "UI" gives 5. Layer 3 has no name, yet
  // looking up "" gives -1, not 3.
  for (const Case& c :
       {Case{"Default", 0}, Case{"TransparentFX", 1}, Case{"Ignore Raycast", 2}, Case{"Water", 4},
        Case{"UI", 5}, Case{"ui", -1}, Case{"", -1}, Case{"Nothing", -1}}) {
    EXPECT_EQ(LayerNames::NameToLayer(c.name), c.layer) << c.name;
    if (c.layer >= 0) {
      EXPECT_EQ(LayerNames::LayerToName(c.layer), c.name);
    }
  }
  EXPECT_EQ(LayerNames::LayerToName(3), "");
  EXPECT_EQ(LayerNames::LayerToName(32), "");
  EXPECT_EQ(LayerNames::LayerToName(-1), "");
}

TEST_F(LayerNamesTest, UserNamesCanBeSetAndCleared) {
  ASSERT_TRUE(LayerNames::SetLayerName(8, "Board"));
  // Two layers may share a name. Setting layer 8 to "" frees it, so the lookup moves from 8 to 31.
  ASSERT_TRUE(LayerNames::SetLayerName(31, "Board"));
  EXPECT_EQ(LayerNames::NameToLayer("Board"), 8) << "the lowest layer with the name";
  ASSERT_TRUE(LayerNames::SetLayerName(8, ""));
  EXPECT_EQ(LayerNames::NameToLayer("Board"), 31);

  test::LogCapture log;
  EXPECT_FALSE(LayerNames::SetLayerName(5, "Menus")) << "built-in names are fixed";
  EXPECT_FALSE(LayerNames::SetLayerName(32, "Far"));
  EXPECT_FALSE(LayerNames::SetLayerName(-1, "Neg"));
  // One error for each refusal: 5 is built in, while 32 and -1 lie outside 0 to 31.
  EXPECT_EQ(log.Count(engine::LogType::Error), 3);
  EXPECT_EQ(LayerNames::NameToLayer("UI"), 5);

  LayerNames::ClearUserLayerNames();
  EXPECT_EQ(LayerNames::NameToLayer("Board"), -1);
  EXPECT_EQ(LayerNames::NameToLayer("Water"), 4);
}

}  // namespace
