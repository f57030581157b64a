#include "common/screen_model.h"

#include <gtest/gtest.h>

namespace common {
namespace {

std::pair<int, int> cursorOf(const Screen& s) { return {s.row, s.column}; }

TEST(ScreenModelTest, ColumnsLeftInRowCountsToTheWrap) {
  Screen s;
  EXPECT_EQ(columnsLeftInRow(s), 80);
  placeCursor(s, 5, 80);
  EXPECT_EQ(columnsLeftInRow(s), 1);
  const std::string x = "x";
  writeInRow(s, x.data(), 1);  // column 80 written: the next character wraps
  EXPECT_TRUE(s.wrapPending);
  EXPECT_EQ(columnsLeftInRow(s), 0);
  placeCursor(s, 5, 31);
  EXPECT_EQ(columnsLeftInRow(s), 50);
}

TEST(ScreenModelTest, NewLineMovesDownScrollsAtTheBottomAndStopsAtRow25) {
  struct Case {
    int scrollBottom, row;
    int rowAfter;
    bool scrolled;
  } cases[] = {
      {24, 3, 4, false},   {24, 24, 24, true},   // the bottom of the scrolling area
      {24, 25, 25, false},                       // the status row below it: no scroll, no move
      {25, 25, 25, true},  {20, 22, 23, false},  // below the area the cursor moves down
  };
  for (const Case& c : cases) {
    Screen s;
    s.scrollBottom = c.scrollBottom;
    writeAt(s, 1, 1, "top");
    writeAt(s, c.row, 70, std::string(11, 'w'));  // a wrap pending too
    EXPECT_EQ(newLineScrolls(s), c.scrolled) << c.scrollBottom << " " << c.row;
    newLine(s);
    EXPECT_EQ(cursorOf(s), std::make_pair(c.rowAfter, 1)) << c.scrollBottom << " " << c.row;
    EXPECT_FALSE(s.wrapPending);
    EXPECT_EQ(rowText(s, 1), c.scrolled ? "" : "top") << c.scrollBottom << " " << c.row;
  }
}

TEST(ScreenModelTest, StepBackCrossesRowsOnlyAtColumn1) {
  struct Case {
    int row, column;
    bool wrapPending;
    size_t count;
    int rowAfter, columnAfter;
  } cases[] = {
      {3, 10, false, 4, 3, 6},  {3, 3, false, 5, 2, 78},  // 2 steps to column 1, one to the row above, 2 more
      {1, 2, false, 5, 1, 1},                             // the top left corner holds
      {3, 80, true, 1, 3, 80},                            // a pending wrap is taken back first
      {3, 80, true, 81, 2, 80},
  };
  for (const Case& c : cases) {
    Screen s;
    placeCursor(s, c.row, c.column);
    s.wrapPending = c.wrapPending;
    stepBack(s, c.count);
    EXPECT_EQ(cursorOf(s), std::make_pair(c.rowAfter, c.columnAfter)) << c.row << "," << c.column << " -" << c.count;
    EXPECT_FALSE(s.wrapPending);
  }
}

TEST(ScreenModelTest, RemoteBackspacesBlankWhatTheyPassAcrossARowStart) {
  Screen s;
  writeAt(s, 1, 1, std::string(80, 'a'));
  writeAt(s, 2, 1, "bcd");
  remoteWrite(s, "\b\b\b\b\b\x07");  // three in row 2, then two in row 1
  EXPECT_EQ(rowText(s, 2), "");
  EXPECT_EQ(rowText(s, 1), std::string(78, 'a'));
  EXPECT_EQ(cursorOf(s), std::make_pair(1, 79));

  remoteWrite(s, "x\xffy");  // 255 shows as a blank; column 80 moves the cursor on
  EXPECT_EQ(rowText(s, 1), std::string(78, 'a') + "x");
  EXPECT_EQ(rowText(s, 2), "y");
}

}  // namespace
}  // namespace common
