// The point quadtree: which leaf a position on a border goes to, the search confined to the
// query's own leaf, items told apart by equality, and the depth kept within bounds.
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>

#include "common/log_capture.h"
#include "engine/math.h"
#include "util/point_tree.h"

namespace {

using Corvantis::Util::Quadtree::PointTree;
using engine::LogType;
using engine::Vector2;

// Two items that hash alike but are different items.
struct Token {
  int id = 0;
  friend bool operator==(Token, Token) = default;
};

}  // namespace

template <>
struct std::hash<Token> {
  std::size_t operator()(Token) const noexcept { return 7; }
};

namespace {

// Depth 2 over the square from (−2, −2) to (2, 2): four leaves of 2 × 2 meeting at the origin.
class PointTreeTest : public ::testing::Test {
 protected:
  PointTree<std::string> tree{Vector2(0.0f), Vector2(4.0f), 2};

  std::string Nearby(Vector2 pos) const {
    std::string found = "unset";
    return tree.TryGetNearby(pos, found) ? found : "none:" + found;
  }
};

TEST_F(PointTreeTest, PositionsOnSharedBordersGoToTheEarliestChild) {
  tree.Add("origin", Vector2(0.0f, 0.0f));  // the corner of all four: left-bottom
  tree.Add("corner", Vector2(2.0f, 2.0f));  // the outer corner: right-top
  tree.Add("edge", Vector2(0.0f, 1.5f));    // left-top and right-top: left-top
  EXPECT_EQ(Nearby(Vector2(-1.0f, -1.0f)), "origin");
  EXPECT_EQ(Nearby(Vector2(1.0f, -1.0f)), "none:");
  EXPECT_EQ(Nearby(Vector2(-1.0f, 1.0f)), "edge");
  EXPECT_EQ(Nearby(Vector2(1.0f, 1.0f)), "corner");
}

TEST_F(PointTreeTest, PositionOutsideTheTreeIsRefusedWithItsPosition) {
  test::LogCapture log;
  tree.Add("outside", Vector2(2.1f, 0.0f));
  ASSERT_EQ(log.Entries().size(), 1u);
  EXPECT_EQ(log.Entries().front().type, LogType::Error);
  EXPECT_EQ(log.Entries().front().condition,
            "[Corvantis.Util.Quadtree.Node.Add] 정보를 추가하지 못했습니다. pos: (2.10, 0.00)");
  EXPECT_EQ(tree.Count(), 0u);
  EXPECT_EQ(Nearby(Vector2(2.1f, 0.0f)), "none:");
}

TEST_F(PointTreeTest, SearchStaysInTheQueryLeaf) {
  tree.Add("far in own leaf", Vector2(-1.5f, -1.5f));
  tree.Add("close over the border", Vector2(0.1f, -0.1f));
  EXPECT_EQ(Nearby(Vector2(-0.1f, -0.1f)), "far in own leaf");
  EXPECT_EQ(Nearby(Vector2(-0.5f, 1.0f)), "none:");  // left-top is empty
  // Among equals the first one added wins.
  tree.Add("twin", Vector2(-1.5f, -0.5f));
  EXPECT_EQ(Nearby(Vector2(-1.5f, -1.0f)), "far in own leaf");
}

TEST_F(PointTreeTest, SameItemMovesWithinALeafAndIsRemovedFromEveryLeaf) {
  tree.Add("hero", Vector2(-1.5f, -1.5f));
  tree.Add("enemy", Vector2(-0.5f, -0.5f));
  tree.Add("hero", Vector2(-0.4f, -0.4f));  // moves within the left-bottom leaf
  EXPECT_EQ(tree.Count(), 2u);
  EXPECT_EQ(Nearby(Vector2(-1.5f, -1.5f)), "enemy");
  EXPECT_EQ(Nearby(Vector2(-0.3f, -0.3f)), "hero");
  tree.Add("hero", Vector2(1.0f, 1.0f));  // another leaf: now stored in both
  EXPECT_EQ(tree.Count(), 3u);
  tree.Remove("ghost");
  EXPECT_EQ(tree.Count(), 3u);
  tree.Remove("hero");
  EXPECT_EQ(tree.Count(), 1u);
  EXPECT_EQ(Nearby(Vector2(1.0f, 1.0f)), "none:");
  EXPECT_EQ(Nearby(Vector2(-0.3f, -0.3f)), "enemy");
}

TEST(PointTree, ItemsWithEqualHashesKeepTheirOwnEntries) {
  PointTree<Token> tree(Vector2(0.0f), Vector2(4.0f), 1);
  tree.Add(Token{1}, Vector2(-1.0f, 0.0f));
  tree.Add(Token{2}, Vector2(1.0f, 0.0f));
  tree.Add(Token{3}, Vector2(0.0f, 1.5f));
  EXPECT_EQ(tree.Count(), 3u);
  Token found;
  ASSERT_TRUE(tree.TryGetNearby(Vector2(0.9f, 0.0f), found));
  EXPECT_EQ(found.id, 2);
  // Removing one takes only that one.
  tree.Remove(Token{1});
  ASSERT_TRUE(tree.TryGetNearby(Vector2(-1.0f, 0.0f), found));
  EXPECT_EQ(found.id, 3);
  ASSERT_TRUE(tree.TryGetNearby(Vector2(0.9f, -0.1f), found));
  EXPECT_EQ(found.id, 2);
}

TEST(PointTree, DepthOneIsASingleLeafTakingAnyPosition) {
  PointTree<int> tree(Vector2(0.0f), Vector2(2.0f), 1);
  tree.Add(1, Vector2(100.0f, 100.0f));
  tree.Add(2, Vector2(-50.0f, 0.0f));
  int found = 0;
  ASSERT_TRUE(tree.TryGetNearby(Vector2(90.0f, 90.0f), found));
  EXPECT_EQ(found, 1);
  ASSERT_TRUE(tree.TryGetNearby(Vector2(-1000.0f, 0.0f), found));
  EXPECT_EQ(found, 2);
}

TEST(PointTree, DepthLimitIsKeptWithinBounds) {
  struct Case {
    int asked;
    int used;
  };
  for (const Case c : {Case{0, 1}, Case{-3, 1}, Case{1, 1}, Case{8, 8}, Case{40, 8}}) {
    test::LogCapture log;
    PointTree<int> tree(Vector2(0.0f), Vector2(256.0f), c.asked);
    EXPECT_EQ(tree.Root().DepthLimit(), c.used) << c.asked;
    EXPECT_EQ(log.Count(LogType::Warning), c.asked == c.used ? 0 : 1) << c.asked;
  }
  // Depth 8 over 256 × 256: leaves of 2 × 2, so neighbours 1.5 apart may fall in two leaves.
  PointTree<int> deep(Vector2(0.0f), Vector2(256.0f), 8);
  deep.Add(1, Vector2(0.5f, 0.5f));
  int found = 0;
  EXPECT_TRUE(deep.TryGetNearby(Vector2(1.5f, 1.5f), found));
  EXPECT_FALSE(deep.TryGetNearby(Vector2(2.5f, 0.5f), found));
}

TEST(PointTree, ClearedTreeTakesNothing) {
  PointTree<int> tree(Vector2(0.0f), Vector2(4.0f), 3);
  tree.Add(1, Vector2(0.5f, 0.5f));
  tree.Clear();
  test::LogCapture log;
  tree.Add(2, Vector2(0.5f, 0.5f));
  EXPECT_EQ(log.Count(LogType::Error), 1);
  int found = 0;
  EXPECT_FALSE(tree.TryGetNearby(Vector2(0.5f, 0.5f), found));
  EXPECT_EQ(tree.Count(), 0u);
}

}  // namespace
