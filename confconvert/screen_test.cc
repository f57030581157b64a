/*
 * Checks the screen helpers on a fake full-screen console of 25 rows. Single characters are read
 * back through cell and whole rows through rowText, both with 1-based coordinates. The tests pin
 * the frame characters and their positions, where the cursor rests afterwards, the centring
 * arithmetic of the status line, and how the word splitter continues across calls.
 */
#include "confconvert/screen.h"

#include <gtest/gtest.h>

#include "platform/fake_platform.h"

namespace confconvert {
namespace {

struct ScreenTest : ::testing::Test {
  dos::FakePlatform platform;
  common::Console console;
  void SetUp() override { common::consoleOpen(console, platform, common::ScreenKind::fullScreen, 25); }
  // cells is 0-based, so the 1-based row and column are each reduced by one.
  uint8_t cell(int row, int column) { return console.screen.cells[row - 1][column - 1]; }
  std::string row(int r) { return common::rowText(console.screen, r); }
};

TEST_F(ScreenTest, EachStyleDrawsItsCornersAndLines) {
  struct Case {
    int style;
    uint8_t topLeft, topRight, bottomLeft, bottomRight, horizontal, vertical;
  };
  const Case cases[] = {
      {1, 218, 191, 192, 217, 196, 179},
      {2, 201, 187, 200, 188, 205, 186},
      {3, 213, 184, 212, 190, 205, 179},
      {4, 214, 183, 211, 189, 196, 186},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    common::clearScreen(console);
    // A frame 69 wide from column 5 ends at column 73, and one 18 high from row 1 ends at row 18.
    // Columns 6 to 72 hold the 67 horizontal characters.
    ASSERT_TRUE(drawBox(console, 1, 5, 18, 69, c.style));
    EXPECT_EQ(cell(1, 5), c.topLeft);
    EXPECT_EQ(cell(1, 6), c.horizontal);
    EXPECT_EQ(cell(1, 72), c.horizontal);
    EXPECT_EQ(cell(1, 73), c.topRight);
    EXPECT_EQ(cell(2, 5), c.vertical);
    EXPECT_EQ(cell(17, 73), c.vertical);
    EXPECT_EQ(cell(18, 5), c.bottomLeft);
    EXPECT_EQ(cell(18, 73), c.bottomRight);
    EXPECT_EQ(cell(18, 74), ' ');
    EXPECT_EQ(cell(19, 5), ' ');
    EXPECT_EQ(cell(2, 6), ' ') << "the inside is not touched";
    // After the last write the cursor sits one column past the bottom right corner, at column 74.
    EXPECT_EQ(console.screen.row, 18);
    EXPECT_EQ(console.screen.column, 74) << "the cursor stays behind the bottom right corner";
    EXPECT_FALSE(console.screen.cursorVisible);
  }
}

TEST_F(ScreenTest, InsideIsLeftAsItWas) {
  common::putAt(console, 5, 10, "KEEP");
  drawBox(console, 1, 5, 18, 69, 2);
  EXPECT_EQ(row(5).substr(9, 4), "KEEP");
}

TEST_F(ScreenTest, SmallestBoxesAreCornersAndEdgesOnly) {
  drawBox(console, 3, 3, 2, 6, 1);  // height 2: top and bottom edges only
  // Width 6 leaves four horizontal characters between the corners, and height 2 draws no side
  // rows.
  EXPECT_EQ(row(3), "  \xDA\xC4\xC4\xC4\xC4\xBF");
  EXPECT_EQ(row(4), "  \xC0\xC4\xC4\xC4\xC4\xD9");
  drawBox(console, 10, 1, 4, 2, 1);  // width 2: each edge is two corners
  EXPECT_EQ(row(10), "\xDA\xBF");
  EXPECT_EQ(row(11), "\xB3\xB3");
  EXPECT_EQ(row(13), "\xC0\xD9");
}

TEST_F(ScreenTest, StyleZeroDrawsNothing) {
  common::putAt(console, 1, 1, "SCREEN");
  EXPECT_TRUE(drawBox(console, 1, 1, 5, 10, 0));
  EXPECT_EQ(row(1), "SCREEN");
  EXPECT_EQ(row(5), "");
}

TEST_F(ScreenTest, OtherStyleClearsTheScreenAndReportsTheSyntaxError) {
  common::putAt(console, 10, 10, "OLD TEXT");
  EXPECT_FALSE(drawBox(console, 1, 5, 18, 69, 5));
  EXPECT_EQ(row(1), "SYNTAX ERROR IN box FUNCTION: Invalid style");
  EXPECT_EQ(row(10), "");
  // The message ends in CR, which moves the cursor to row 2.
  EXPECT_EQ(console.screen.row, 2) << "the message ends with a line end";
  EXPECT_FALSE(drawBox(console, 1, 5, 18, 69, -1));
}

TEST_F(ScreenTest, StatusIsCentredOnRowSeventeen) {
  struct Case {
    size_t length;
    int column;
  };
  // Lengths 1 and 2 both start at column 39 because (length + 1) / 2 rounds up. Length 80 is cut
  // to 67 and so starts at 6, like 67.
  for (Case c : {Case{25, 27}, Case{67, 6}, Case{1, 39}, Case{2, 39}, Case{80, 6}}) {
    SCOPED_TRACE(c.length);
    std::string text(c.length, 'x');
    for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('A' + i % 26);
    showStatus(console, text);
    std::string expected = std::string(static_cast<size_t>(c.column - 1), ' ') + text.substr(0, 67);
    EXPECT_EQ(row(17), expected);
  }
}

TEST_F(ScreenTest, StatusBlanksOnlyItsOwnColumns) {
  drawBox(console, 1, 5, 18, 69, 2);
  showStatus(console, std::string(67, '#'));
  showStatus(console, "");
  // Blanking covers only columns 6 to 72, so the frame's sides at columns 5 and 73 survive.
  EXPECT_EQ(row(17), "    \xBA" + std::string(67, ' ') + "\xBA");
  showStatus(console, "SHORT");
  // SHORT has length 5, so it starts at 40 - 3 = 37, which is string index 36.
  EXPECT_EQ(row(17).substr(36, 5), "SHORT");
  EXPECT_EQ(row(17).size(), 73u);
}

TEST(NextToken, SplitsAcrossCallsUntilNothingIsLeft) {
  TokenState state;
  // Leading blanks and the doubled blank each count as a single separator.
  EXPECT_EQ(nextToken(state, "  A  BB C", " "), "A");
  EXPECT_EQ(nextToken(state, "", " "), "BB");
  EXPECT_EQ(nextToken(state, "", " "), "C");
  // Once the split is exhausted, further continuations keep returning empty.
  EXPECT_EQ(nextToken(state, "", " "), "");
  EXPECT_EQ(nextToken(state, "", " "), "");
  EXPECT_EQ(nextToken(state, "X,Y", ","), "X") << "a new text starts a new split";
  EXPECT_EQ(nextToken(state, "", ","), "Y");
}

TEST(NextToken, DelimitersOnlyGiveNoWord) {
  TokenState state;
  EXPECT_EQ(nextToken(state, "    ", " "), "");
  // A text of delimiters only starts a new split that yields nothing and leaves the state
  // exhausted.
  EXPECT_EQ(nextToken(state, ";, ;", ";, "), "");
  EXPECT_EQ(nextToken(state, ";a,b c;", ";, "), "a") << "any of the delimiters splits";
  EXPECT_EQ(nextToken(state, "", ";, "), "b");
  EXPECT_EQ(nextToken(state, "", ";, "), "c");
}

}  // namespace
}  // namespace confconvert
