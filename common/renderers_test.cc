#include "common/renderers.h"

#include <gtest/gtest.h>

#include "platform/fake_platform.h"

namespace common {
namespace {

struct RenderersTest : ::testing::Test {
  dos::FakePlatform fake;
  Display display;
  Screen screen;

  void open(ScreenKind kind, bool terminal) { displayOpen(display, fake, kind, terminal); }
  // Ordinary output's steps, as the console takes them.
  void writeHere(std::string_view text) {
    writeInRow(screen, text.data(), text.size());
    noteChange(display, screen, ScreenChange::rowWritten);
  }
  void moveCursor(int row, int column) {
    placeCursor(screen, row, column);
    noteChange(display, screen, ScreenChange::cursorMoved);
  }
  std::string newOutput() {
    std::string text = fake.output.substr(seen);
    seen = fake.output.size();
    return text;
  }
  size_t seen = 0;
};

TEST_F(RenderersTest, LineTranscriptStartsALineAgainWhenItChangedUnderAWait) {
  open(ScreenKind::lines, false);
  writeHere("Name? ");
  show(display, screen, ShowMoment::keyboardWait);
  EXPECT_EQ(newOutput(), "Name?");
  // The question is overwritten from column 1: what was written no longer
  // begins the line.
  moveCursor(1, 1);
  writeHere("Done \xfe");
  EXPECT_EQ(newOutput(), "");
  moveCursor(2, 1);
  EXPECT_EQ(newOutput(), "\nDone ■\n");

  // A line that only grew behind the part written at the wait gets the rest.
  writeHere("Go? ");
  show(display, screen, ShowMoment::keyboardWait);
  writeHere("yes");
  show(display, screen, ShowMoment::close);
  EXPECT_EQ(newOutput(),
            "Go?"
            " yes\n");
}

TEST_F(RenderersTest, TerminalLeavesTheCursorOnAFreshLineForThePrompt) {
  struct Case {
    int textRow;  // the last row written (0: none)
    int row, column;
    bool wrapPending;
    std::string leave;  // written after the last drawing
  } cases[] = {
      {3, 4, 1, false, ""},                // already at the start of a fresh line
      {3, 3, 5, false, "\x1b[4;1H"},       // behind the text of the last line
      {10, 2, 1, false, "\x1b[11;1H"},     // above the output: below it
      {0, 5, 7, false, "\r"},              // nothing written: this row, column 1
      {24, 24, 9, false, "\x1b[24;1H\n"},  // the bottom row: the area scrolls
      {5, 5, 80, true, "\x1b[6;1H"},       // a full line
  };
  for (const Case& c : cases) {
    fake = dos::FakePlatform{};
    seen = 0;
    screen = Screen{};
    screen.scrollBottom = 24;
    open(ScreenKind::lines, true);
    writeAt(screen, 25, 1, "status row");  // below the area: no part of it
    if (c.textRow != 0) writeAt(screen, c.textRow, 1, "text");
    placeCursor(screen, c.row, c.column);
    screen.wrapPending = c.wrapPending;
    show(display, screen, ShowMoment::update);
    newOutput();
    show(display, screen, ShowMoment::close);
    EXPECT_EQ(newOutput(), c.leave) << c.textRow << " " << c.row << "," << c.column;
  }
}

TEST_F(RenderersTest, TerminalDrawsPendingScrollsAsLineFeedsInTheRegion) {
  open(ScreenKind::lines, true);
  screen.scrollBottom = 3;
  writeAt(screen, 1, 1, "a");
  writeAt(screen, 2, 1, "b");
  writeAt(screen, 3, 1, "c");
  show(display, screen, ShowMoment::update);
  EXPECT_NE(newOutput().find("\x1b[1;3r"), std::string::npos);
  for (int i = 0; i < 5; ++i) {  // more scrolls than the region has rows
    scrollRows(screen, 3);
    noteChange(display, screen, ScreenChange::scrolled);
  }
  writeAt(screen, 3, 1, "z");
  show(display, screen, ShowMoment::update);
  EXPECT_EQ(newOutput(), "\x1b[3;1H\n\n\n\x1b[3;1Hz");  // the cursor is unknown after the feeds
}

TEST_F(RenderersTest, RemoteStreamSendsBytesRawButTabBackspaceAndFormFeed) {
  open(ScreenKind::lines, false);
  writeHere("pending");
  const std::string text =
      std::string("0123456789\t0123456789\b\b0123\f456789\xff\x07\r\n") + std::string(20, 'x') + "\xff";
  sendRemote(display, screen, text);
  EXPECT_EQ(newOutput(),
            "pending\n"
            "01234567890123456789"
            "0123456789 \a\r\n" +
                std::string(20, 'x') + " ");
  // Controls at the ends and in runs, the text's first and last bytes too.
  const struct {
    std::string text, sent;
  } cases[] = {
      {"\b\b\b", ""},
      {"\bab\b\b\b\b\b\b\b\b\b\bc\b", "abc"},
      {"\r\n\r\n", "\r\n\r\n"},
      {"\t\f\xff\b\xff", "  "},
      {"searching 20" + std::string(12, '\b') + "searching 17\r", "searching 20searching 17\r"},
  };
  for (const auto& c : cases) {
    sendRemote(display, screen, c.text);
    EXPECT_EQ(newOutput(), c.sent) << c.text;
  }
}

}  // namespace
}  // namespace common
