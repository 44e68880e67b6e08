// Grid-to-world geometry of the board: list index, cell index and world points.
#include <gtest/gtest.h>

#include "game/board/board.h"

namespace {

using Tessellon::Common::Board;
using engine::Vector2;
using engine::Vector3;

TEST(BoardGeometry, ListIndexAndCellIndexRoundTrip) {
  struct Case {
    int width;
    int listIndex;
    Vector2 cell;
  };
  const Case cases[] = {
      {4, 7, {1.0f, 3.0f}},   // a 4 × 3 level: entry 7 is row 1, column 3
      {4, 9, {2.0f, 1.0f}},
      {4, 0, {0.0f, 0.0f}},
      {5, 24, {4.0f, 4.0f}},
      {20, 399, {19.0f, 19.0f}},
      {1, 6, {6.0f, 0.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "width " << c.width << " index " << c.listIndex);
    EXPECT_EQ(Board::CellIndex(c.listIndex, c.width), c.cell);
    EXPECT_EQ(Board::ListIndex(c.cell, c.width), c.listIndex);
  }
}

TEST(BoardGeometry, ListIndexTruncatesTowardZero) {
  // Fractional coordinates (stop points between cells) truncate the float sum.
  EXPECT_EQ(Board::ListIndex(Vector2{1.0f, 2.9f}, 4), 6);
  EXPECT_EQ(Board::ListIndex(Vector2{0.0f, 0.95f}, 4), 0);
  EXPECT_EQ(Board::ListIndex(Vector2{0.0f, -0.5f}, 4), 0);
  EXPECT_EQ(Board::ListIndex(Vector2{0.5f, 0.0f}, 4), 2);
}

TEST(BoardGeometry, CellIndexOfAnEmptyBoardIsOrigin) {
  EXPECT_EQ(Board::CellIndex(5, 0), (Vector2{0.0f, 0.0f}));
  EXPECT_EQ(Board::CellIndex(5, -3), (Vector2{0.0f, 0.0f}));
}

TEST(BoardGeometry, BoardToWorldPosPutsColumnsOnXAndRowsOnZ) {
  EXPECT_EQ(Board::BoardToWorldPos(1, 3), (Vector3{3.5f, 0.0f, 1.5f}));
  EXPECT_EQ(Board::BoardToWorldPos(Vector2{1.0f, 3.0f}), (Vector3{3.5f, 0.0f, 1.5f}));
  EXPECT_EQ(Board::BoardToWorldPos(0, 0), (Vector3{0.5f, 0.0f, 0.5f}));
  // Fractional cells map linearly: a boss at column 3 blocks a rightward walk at 2.5.
  EXPECT_EQ(Board::BoardToWorldPos(Vector2{1.0f, 2.5f}), (Vector3{3.0f, 0.0f, 1.5f}));
  EXPECT_EQ(Board::BoardToWorldPos(Vector2{2.1f, 0.0f}).z, 2.1f + 0.5f);
}

}  // namespace
