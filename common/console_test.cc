/*
 * Tests drive a Console through a FakePlatform, whose terminal flag, key queue and output string
 * take the place of standard input and output. Each test opens a console, feeds it text, remote
 * bytes or keys, then checks the screen model's cells and cursor and the bytes the fake received:
 * a transcript, terminal drawing or raw remote output. The ConsoleLines tests compare consoles fed
 * the same text whole, in small pieces or split into sent and shown parts, because the transcript
 * and remote paths take shortcuts over runs of lines. The terminal flag and the keys must be set
 * before the calls that read them.
 */
#include "common/console.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/fake_platform.h"

namespace common {
namespace {

// A run of n back-step bytes (code 29 in putText), used to step back over progress texts.
std::string backSteps(size_t n) { return std::string(n, static_cast<char>(kBackStep)); }

// Tests that reopen the console in a loop get a fresh Console from consoleOpen, but fake keeps its
// output and keys unless the test replaces it.
struct ConsoleTest : ::testing::Test {
  dos::FakePlatform fake;
  Console console;

  void open(ScreenKind kind = ScreenKind::lines, int scrollBottom = 25) {
    consoleOpen(console, fake, kind, scrollBottom);
  }
  // consoleOpen asks the platform about the terminal only while opening, so the flag has to be set
  // before open.
  void openOnTerminal(ScreenKind kind = ScreenKind::lines, int scrollBottom = 25) {
    fake.terminal = true;
    open(kind, scrollBottom);
  }
  void put(std::string_view text) { putText(console, text); }
  void remote(std::string_view text) { putRemote(console, text); }
  // Keys are queued as unsigned values, so bytes above 127, such as UTF-8 lead bytes, arrive as
  // positive codes.
  void type(std::string_view keys) {
    for (char k : keys) fake.keys.push_back(static_cast<unsigned char>(k));
  }
  std::string row(int r) const { return rowText(console.screen, r); }
  std::pair<int, int> cursor() const { return {console.screen.row, console.screen.column}; }
  // Output written since the last call.
  std::string newOutput() {
    // seen marks how much of fake.output earlier calls have returned, so each call returns only
    // the new part.
    std::string text = fake.output.substr(seen);
    seen = fake.output.size();
    return text;
  }
  size_t seen = 0;
};

// ---- Ordinary output.

TEST_F(ConsoleTest, CarriageReturnStartsTheNextRowAndLineFeedIsIgnored) {
  open();
  // The line feed between the carriage returns does nothing, so "\n\r" ends one line and E lands
  // at row 3, leaving the cursor at column 2.
  put("AB\rCD\n\rE");
  EXPECT_EQ(row(1), "AB");
  EXPECT_EQ(row(2), "CD");
  EXPECT_EQ(row(3), "E");
  EXPECT_EQ(cursor(), std::make_pair(3, 2));
}

TEST_F(ConsoleTest, BackStepMovesOneColumnLeft) {
  struct Case {
    int startRow, startColumn;
    std::string text;
    int row, column;  // cursor after it
    std::string row1, row2;
  } cases[] = {
      {1, 1, "ABC" + backSteps(2) + "X", 1, 3, "AXC", ""},
      // From column 1 to column 80 of the row above.
      {2, 1, backSteps(1) + "Z", 1, 80, std::string(79, ' ') + "Z", ""},
      // In the top row column 1 is the end.
      {1, 1, backSteps(3) + "Q", 1, 2, "Q", ""},
      // After column 80 was written the cursor still stands on it.
      {1, 78, "abc" + backSteps(1) + "Z", 1, 80, std::string(77, ' ') + "abZ", ""},
  };
  for (const Case& c : cases) {
    open();
    moveTo(console, c.startRow, c.startColumn);
    put(c.text);
    EXPECT_EQ(cursor(), std::make_pair(c.row, c.column)) << c.text;
    EXPECT_EQ(row(1), c.row1) << c.text;
    EXPECT_EQ(row(2), c.row2) << c.text;
  }
}

TEST_F(ConsoleTest, LongLinesWrapOnceAtColumn80) {
  open();
  // The 80 a's fill row 1 with a wrap pending, and the carriage return then moves on just once, so
  // "next" is on row 2.
  put(std::string(80, 'a') + "\r" + "next\r");
  EXPECT_EQ(row(1), std::string(80, 'a'));
  EXPECT_EQ(row(2), "next");  // no empty row after a full line
  // The 81st b wraps to row 4, leaving the cursor at 4,2.
  put(std::string(81, 'b'));
  EXPECT_EQ(row(3), std::string(80, 'b'));
  EXPECT_EQ(row(4), "b");
  EXPECT_EQ(cursor(), std::make_pair(4, 2));
}

TEST_F(ConsoleTest, ScrollingLeavesTheStatusRowAlone) {
  // Rows 1 to 24 scroll and row 25 keeps the status text. After 30 lines, rows 1 to 23 hold L8 to
  // L30 and the cursor waits at the start of row 24.
  open(ScreenKind::lines, 24);
  putStatusRow(console, "STATUS");
  for (int i = 1; i <= 30; ++i) put("L" + std::to_string(i) + "\r");
  EXPECT_EQ(row(1), "L8");
  EXPECT_EQ(row(23), "L30");
  EXPECT_EQ(row(24), "");
  EXPECT_EQ(row(25), "STATUS");
  EXPECT_EQ(cursor(), std::make_pair(24, 1));
}

TEST_F(ConsoleTest, WithoutAStatusRowAll25RowsScroll) {
  open(ScreenKind::lines, 25);
  // With scrollBottom 25, the 26 lines scroll all rows: rows 1 to 24 hold L3 to L26 and row 25 is
  // the fresh cursor row.
  for (int i = 1; i <= 26; ++i) put("L" + std::to_string(i) + "\r");
  EXPECT_EQ(row(1), "L3");
  EXPECT_EQ(row(24), "L26");
  EXPECT_EQ(row(25), "");
}

TEST_F(ConsoleTest, PositionedOutputStopsAtColumn80) {
  open();
  // The text starts at column 12 and has 19 characters, so the cursor ends at column 31.
  putAt(console, 4, 12, "Name of INPUT FILE:");
  EXPECT_EQ(row(4), std::string(11, ' ') + "Name of INPUT FILE:");
  EXPECT_EQ(cursor(), std::make_pair(4, 31));
  // W, X and Y take columns 78 to 80. Z is dropped and nothing reaches row 6.
  putAt(console, 5, 78, "WXYZ");
  EXPECT_EQ(row(5), std::string(77, ' ') + "WXY");
  EXPECT_EQ(row(6), "");
  clearScreen(console);
  EXPECT_EQ(row(4), "");
  EXPECT_EQ(cursor(), std::make_pair(1, 1));
}

// ---- Status row.

TEST_F(ConsoleTest, StatusRowTakesExactly79Characters) {
  open(ScreenKind::lines, 24);
  // The # in column 80 shows that putStatusRow touches only columns 1 to 79.
  putAt(console, 25, 80, "#");
  moveTo(console, 3, 7);
  std::string full(79, 'S');
  full[0] = 'F';
  putStatusRow(console, full);
  EXPECT_EQ(row(25), full + "#");  // column 80 untouched
  EXPECT_EQ(cursor(), std::make_pair(3, 7));

  try {
    putStatusRow(console, std::string(80, 'X'));
    ADD_FAILURE() << "80 characters were accepted";
  } catch (const dos::DosError& e) {
    EXPECT_EQ(e.number, dos::kIllegalFunctionCall);
  }
  EXPECT_EQ(row(25), full + "#");  // nothing written

  // A short text is padded: 5 characters and 74 blanks make 79.
  putStatusRow(console, "short");
  EXPECT_EQ(row(25), "short" + std::string(74, ' ') + "#");
}

// ---- Remote output.

TEST_F(ConsoleTest, RemoteBytesGoOutRawAndLinesEndInCrLf) {
  open();
  // Remote bytes reach the output unchanged, 255 goes out as a blank, and code 29 is written as a
  // cell rather than a back step.
  remote("Purging\r\n");
  remote(
      std::string("a\xff"
                  "b\x1d",
                  4));
  EXPECT_EQ(fake.output, std::string("Purging\r\na b\x1d"));
  EXPECT_EQ(row(1), "Purging");
  EXPECT_EQ(row(2), "a b\x1d");  // the console device shows every other byte as a glyph
  // The four cells of the second call leave the cursor at 2,5.
  EXPECT_EQ(cursor(), std::make_pair(2, 5));
}

TEST_F(ConsoleTest, RemoteTabBackspaceAndFormFeedOnlyMoveTheLocalCursor) {
  struct Case {
    int startRow, startColumn;
    std::string text;
    int row, column;
  } cases[] = {
      {1, 1, "\t", 1, 9},   {1, 9, "\t", 1, 17}, {1, 12, "\t", 1, 17}, {1, 76, "\t", 1, 80},  // not past the right edge
      {1, 80, "\t", 1, 80}, {3, 5, "\b", 3, 4},  {3, 1, "\b", 2, 80},  // left edge: end of the row above
      {1, 1, "\b", 1, 1},                                              // top left: stays
      {7, 30, "\f", 1, 1},
  };
  for (const Case& c : cases) {
    open();
    // Every cell is filled with x, so a blank cell afterwards shows what backspace or form feed
    // cleared.
    for (int r = 1; r <= 25; ++r) putAt(console, r, 1, std::string(80, 'x'));
    moveTo(console, c.startRow, c.startColumn);
    remote(c.text);
    // None of tab, backspace or form feed reaches standard output.
    EXPECT_EQ(fake.output.find_first_of("\t\b\f"), std::string::npos) << c.text;
    EXPECT_EQ(cursor(), std::make_pair(c.row, c.column)) << int(c.text[0]) << " at " << c.startColumn;
    uint8_t there = console.screen.cells[static_cast<size_t>(c.row - 1)][static_cast<size_t>(c.column - 1)];
    // A remote backspace blanks the cell it moves onto, while a tab leaves cells as they were.
    EXPECT_EQ(there, c.text == "\b" ? ' ' : c.text == "\f" ? ' ' : 'x') << c.text;
    if (c.text == "\f") {
      EXPECT_EQ(row(24), "");
      EXPECT_EQ(row(25), std::string(80, 'x'));  // outside the window
    }
  }
}

// With the window at rows 1 to 24, "last\r\n" at row 24 scrolls the window once: top falls off and
// above moves from row 23 to row 22.
TEST_F(ConsoleTest, RemoteOutputAtTheBottomRowScrollsTheWindowOnly) {
  open(ScreenKind::lines, 24);
  putStatusRow(console, "KEEP");
  putAt(console, 1, 1, "top");
  putAt(console, 23, 1, "above");
  moveTo(console, 24, 1);
  remote("last\r\nnew");
  EXPECT_EQ(row(1), "");  // "top" scrolled away
  EXPECT_EQ(row(22), "above");
  EXPECT_EQ(row(23), "last");
  EXPECT_EQ(row(24), "new");
  EXPECT_EQ(row(25), "KEEP");
  EXPECT_EQ(cursor(), std::make_pair(24, 4));

  // A character in column 80 moves the cursor on at once.
  moveTo(console, 24, 80);
  // Writing in column 80 goes on to the next row at once. At the bottom that scrolls, so "new"
  // with the ! rises to row 23 and the cursor stays at 24,1.
  remote("!");
  EXPECT_EQ(row(23), "new" + std::string(76, ' ') + "!");
  EXPECT_EQ(row(24), "");
  EXPECT_EQ(cursor(), std::make_pair(24, 1));
  EXPECT_EQ(row(25), "KEEP");
}

// ---- Transcript of a run whose output is not a terminal.

TEST_F(ConsoleTest, TranscriptShowsOverwrittenProgressTextsInTheirFinalState) {
  open(ScreenKind::lines, 24);
  // On a transcript a row goes out only at its carriage return. The progress texts in between
  // overwrite row 3 in place, the 29 blanks clear the longest one, and only the final "12 messages
  // purged" is written there.
  put("Purging  MSGS\r");
  put("\r");
  put("Working ..." + backSteps(11));
  put("    Writing Buffer to disk..." + backSteps(29));
  put(std::string(29, ' ') + backSteps(29));
  put("Bldg new MSG file" + backSteps(17));
  put("12 messages purged\r");
  putStatusRow(console, "Purging  MSGS");
  // The status row does not appear in the transcript output checked here.
  EXPECT_EQ(fake.output, "Purging  MSGS\n\n12 messages purged\n");
}

TEST_F(ConsoleTest, TranscriptWritesTheLastLineAtClose) {
  open();
  // The unended line stays pending until consoleClose. The second close writes nothing more.
  put("first\rsecond, not ended");
  EXPECT_EQ(newOutput(), "first\n");
  consoleClose(console);
  EXPECT_EQ(newOutput(), "second, not ended\n");
  consoleClose(console);
  EXPECT_EQ(newOutput(), "");
}

TEST_F(ConsoleTest, TranscriptHasNoControlCodesButLineFeeds) {
  open();
  // putAt writes the escape, code 29 and bell bytes as cells, and the transcript shows them as
  // glyphs. In putText the bell byte writes nothing on a transcript.
  putAt(console, 1, 1, std::string("\x1b[2J\x1d\x07", 6));
  put("\x07 box \xc9\xcd\xbb\r");
  consoleClose(console);
  EXPECT_EQ(fake.output, "←[2J↔• box ╔═╗\n");
  // UTF-8 glyph bytes are all 128 or above, so only the newline is below 32.
  for (char ch : fake.output) EXPECT_TRUE(static_cast<unsigned char>(ch) >= 32 || ch == '\n');
}

// A pass that shows a line per record writes many lines at once. A
// transcript takes them a row at a time and lets the model's scrolls wait
// until the lines stop; the screen must end as a terminal's does, and the
// transcript must not depend on how the text is cut into calls.
TEST(ConsoleLines, ManyLinesLeaveTheScreenAsOnATerminal) {
  auto lines = [](int count, const std::string& tail) {
    std::string text;
    for (int i = 1; i <= count; ++i) text += std::to_string(i) + ": line" + tail + "\r";
    return text;
  };
  // " searching 123" is 14 characters. The 13 back steps return to the blank after "searching"'s
  // leading space, and "to pos# 7" overwrites it, all inside the row. The bell and the line feed
  // write nothing.
  const std::string progress = " searching 123" + backSteps(13) + "to pos# 7\a\n";
  struct Case {
    const char* what;
    int scrollBottom;
    int startRow;  // the cursor placed there first (0: left at 1,1)
    std::string text;
  } cases[] = {
      {"plain lines, past the bottom many times", 24, 0, lines(70, "")},
      {"all 25 rows scroll", 25, 0, lines(40, "")},
      {"progress stepped back within the row", 24, 0, lines(30, progress)},
      {"lines that end short of the bottom", 24, 0, lines(10, progress)},
      {"a line of 80 characters, one that wraps", 24, 0,
       lines(26, "") + std::string(80, 'W') + "\r" + std::string(95, 'X') + "\r" + lines(3, "")},
      {"back-steps out of the row", 24, 0, lines(27, "") + "AB" + backSteps(5) + "CD\r" + lines(2, "")},
      {"code page 437 cells", 24, 0, lines(30, " \xc9\xcd\xbb \x01")},
      {"lines ended in the status row", 24, 25, lines(3, "") + "last"},
      {"a line left unended", 24, 0, lines(50, "") + "half a line"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The console on a terminal serves as the reference screen. The two transcript consoles take
    // the row-at-a-time path, one given the text whole and one in 7-byte pieces that cut runs and
    // line ends anywhere.
    dos::FakePlatform terminalHost, wholeHost, piecesHost;
    terminalHost.terminal = true;
    Console onTerminal, whole, inPieces;
    consoleOpen(onTerminal, terminalHost, ScreenKind::lines, c.scrollBottom);
    consoleOpen(whole, wholeHost, ScreenKind::lines, c.scrollBottom);
    consoleOpen(inPieces, piecesHost, ScreenKind::lines, c.scrollBottom);
    if (c.startRow != 0)
      for (Console* each : {&onTerminal, &whole, &inPieces}) moveTo(*each, c.startRow, 1);
    putText(onTerminal, c.text);
    putText(whole, c.text);
    for (size_t at = 0; at < c.text.size(); at += 7) putText(inPieces, std::string_view(c.text).substr(at, 7));
    for (const Console* each : {&whole, &inPieces}) {
      // Cells, cursor and wrapPending must all match, because the deferred scrolls are applied
      // only when a run of lines stops.
      EXPECT_EQ(each->screen.cells, onTerminal.screen.cells);
      EXPECT_EQ(std::make_pair(each->screen.row, each->screen.column),
                std::make_pair(onTerminal.screen.row, onTerminal.screen.column));
      EXPECT_EQ(each->screen.wrapPending, onTerminal.screen.wrapPending);
    }
    consoleClose(whole);
    consoleClose(inPieces);
    // Only the two transcripts are compared, since the terminal host writes drawing codes.
    EXPECT_EQ(wholeHost.output, piecesHost.output);
  }
}

// Remote lines past the bottom of the window: the model lets their scrolls
// wait while the lines stay inside their rows. The window must end the same
// however the text is cut into calls, whatever comes between the lines.
TEST(ConsoleLines, RemoteLinesLeaveTheWindowTheSameWhateverTheCalls) {
  auto lines = [](int count, const std::string& tail) {
    std::string text;
    for (int i = 1; i <= count; ++i) text += std::to_string(i) + ": remote line" + tail + "\r\n";
    return text;
  };
  const std::string cases[] = {
      lines(60, ""),
      lines(30, " searching 12\b\b\b\b\b\b\b\b\b\b\b\bto 12\a"),
      lines(26, "") + std::string(80, 'W') + "\r\n" + std::string(130, 'X') + "\r\n" + lines(3, ""),
      lines(27, "") + "AB" + std::string(4, '\b') + "CD\r\n" + lines(2, "\ttab"),
      lines(25, " \xff \xc9") + "\f" + lines(30, "") + "left unended",
      lines(40, "\n"),
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text.substr(0, 40));
    dos::FakePlatform wholeHost, piecesHost;
    Console whole, inPieces;
    consoleOpen(whole, wholeHost, ScreenKind::lines, 24);
    consoleOpen(inPieces, piecesHost, ScreenKind::lines, 24);
    putStatusRow(whole, "STATUS");
    putStatusRow(inPieces, "STATUS");
    putRemote(whole, text);
    // Pieces of 5 bytes split CR LF pairs, backspace runs and the form feed across calls.
    for (size_t at = 0; at < text.size(); at += 5) putRemote(inPieces, std::string_view(text).substr(at, 5));
    EXPECT_EQ(inPieces.screen.cells, whole.screen.cells);
    EXPECT_EQ(std::make_pair(inPieces.screen.row, inPieces.screen.column),
              std::make_pair(whole.screen.row, whole.screen.column));
    EXPECT_EQ(piecesHost.output, wholeHost.output);
    EXPECT_EQ(rowText(whole.screen, 25), "STATUS");
  }
  // The last rows as the window shows them.
  dos::FakePlatform host;
  Console console;
  consoleOpen(console, host, ScreenKind::lines, 24);
  putRemote(console, lines(60, ""));
  EXPECT_EQ(rowText(console.screen, 1), "38: remote line");
  EXPECT_EQ(rowText(console.screen, 23), "60: remote line");
  EXPECT_EQ(rowText(console.screen, 24), "");
  EXPECT_EQ(std::make_pair(console.screen.row, console.screen.column), std::make_pair(24, 1));
}

TEST_F(ConsoleTest, TranscriptOfManyLinesHasEachLineOnce) {
  open(ScreenKind::lines, 24);
  std::string text, expected;
  for (int i = 1; i <= 60; ++i) {
    // The 11 back steps return over "searching 4", and "placed at 4" has the same 11 characters,
    // so each transcript line holds only the final text.
    text += "user " + std::to_string(i) + " searching 4" + backSteps(11) + "placed at 4\r";
    expected += "user " + std::to_string(i) + " placed at 4\n";
  }
  put(text);
  EXPECT_EQ(fake.output, expected);
  EXPECT_EQ(row(23), "user 60 placed at 4");
  EXPECT_EQ(row(1), "user 38 placed at 4");
  EXPECT_EQ(cursor(), std::make_pair(24, 1));
}

// Progress texts stepped back over with backspaces, each overwriting the
// one before: sent apart from what they leave on the local screen, they go
// out and show as the whole text does.
TEST(ConsoleLines, RemoteTextSentApartFromWhatItLeavesOnTheScreen) {
  dos::FakePlatform wholeHost, apartHost;
  Console whole, apart;
  consoleOpen(whole, wholeHost, ScreenKind::lines, 24);
  consoleOpen(apart, apartHost, ScreenKind::lines, 24);
  std::string text, sent, shown;
  for (int i = 1; i <= 40; ++i) {
    const std::string lead = std::to_string(i) + ": NAME  Copied...  ";
    const std::string first = "searching " + std::to_string(100 + i), second = "searching 7";
    text += lead + first + std::string(first.size(), '\b') + second + std::string(second.size(), '\b') + "to 7\r\n";
    sent += lead + first + second + "to 7\r\n";
    // Each remote backspace blanks the cell it moves onto, so first and second together leave
    // blanks the length of first, and "to 7" is written over them. sent drops the backspaces,
    // which never reach the output.
    shown += lead + std::string(first.size(), ' ') + std::string(first.size(), '\b') + "to 7\r\n";
  }
  putRemote(whole, text);
  putRemote(apart, sent, shown);
  EXPECT_EQ(apartHost.output, wholeHost.output);
  EXPECT_EQ(apart.screen.cells, whole.screen.cells);
  EXPECT_EQ(std::make_pair(apart.screen.row, apart.screen.column),
            std::make_pair(whole.screen.row, whole.screen.column));
  EXPECT_EQ(rowText(apart.screen, 23), "40: NAME  Copied...  to 7");
}

TEST_F(ConsoleTest, ScreenAndRemoteOutputStayInOrder) {
  open(ScreenKind::lines, 24);
  // The pending unended line is written before the first remote byte, then the remote bytes, then
  // the later screen output.
  put("Screen one\rpending");
  remote("Remote\r\n");
  put("Screen two\r");
  consoleClose(console);
  EXPECT_EQ(fake.output, "Screen one\npending\nRemote\r\nScreen two\n");
}

TEST_F(ConsoleTest, TranscriptShowsTheQuestionAtAKeyboardWait) {
  open();
  put("A to abort, anything else runs? ");
  type("a\r");
  std::string answer;
  ASSERT_TRUE(readLine(console, 40, answer));
  EXPECT_EQ(answer, "a");
  // The keyboard wait writes the pending question without a line end, then the echoed a and Enter
  // complete the line.
  EXPECT_EQ(newOutput(), "A to abort, anything else runs? a\n");

  put("Again? ");
  EXPECT_FALSE(readLine(console, 40, answer));  // end of input
  // At the wait the trailing blank of "Again? " is not written. The line end comes only at close.
  EXPECT_EQ(newOutput(), "Again?");
  consoleClose(console);
  EXPECT_EQ(newOutput(), "\n");
}

TEST_F(ConsoleTest, FullScreenTranscriptDumpsTheScreenAtEveryWait) {
  open(ScreenKind::fullScreen);
  putAt(console, 1, 5, "\xc9\xcd\xcd\xbb");
  putAt(console, 4, 12, "Name:");
  type("abc\r");
  std::string answer;
  ASSERT_TRUE(readLine(console, 40, answer));
  putAt(console, 25, 1, "bottom");
  consoleClose(console);

  // Each dump has 25 lines with trailing blanks dropped: rows 1 and 4, blank rows 2 and 3, and 21
  // newlines for rows 5 to 25.
  std::string first = "    ╔══╗\n\n\n           Name:\n" + std::string(21, '\n');
  // The close dump shows the echoed answer after "Name:" and the text put on row 25.
  std::string second = "    ╔══╗\n\n\n           Name:abc\n" + std::string(20, '\n') + "bottom\n";
  EXPECT_EQ(fake.output, first + std::string(kDumpSeparator) + "\n" + second);
}

TEST_F(ConsoleTest, FullScreenTranscriptSkipsAnUnchangedDumpAtClose) {
  open(ScreenKind::fullScreen);
  putAt(console, 2, 2, "Press any key");
  EXPECT_EQ(waitKey(console), dos::kEndOfInput);
  size_t once = fake.output.size();
  consoleClose(console);
  EXPECT_EQ(fake.output.size(), once);
  // Only the dump made at the wait was written: 25 newlines.
  EXPECT_EQ(std::count(fake.output.begin(), fake.output.end(), '\n'), 25);
}

// ---- Keyboard.

TEST_F(ConsoleTest, ReadLineEditsWithBackspace) {
  struct Case {
    std::string keys;
    int maxLength;
    bool terminal;
    std::string line;
  } cases[] = {
      {"ab\bc\r", 40, false, "ac"},
      {"\b\bx\r", 40, false, "x"},                     // backspace on an empty answer
      {"abc\x7f\x7f\r", 40, true, "a"},                // DEL from a terminal
      {"abcdef\r", 3, false, "abc"},                   // longer answers are cut
      {"a\x1b[Db\r", 40, true, "ab"},                  // arrow keys are dropped
      {"\xc3\xa9t\xc3\xa9\r", 40, true, "\x82t\x82"},  // UTF-8 é is code 130
      {"x\ty\r", 40, false, "xy"},                     // other control codes are ignored
      {"line\n", 40, false, "line"},
  };
  for (const Case& c : cases) {
    // The fake is replaced for each case because the keys and the terminal flag differ between
    // cases.
    fake = dos::FakePlatform{};
    fake.terminal = c.terminal;
    open();
    put("? ");
    type(c.keys);
    std::string line;
    ASSERT_TRUE(readLine(console, c.maxLength, line)) << c.keys;
    EXPECT_EQ(line, c.line) << c.keys;
    EXPECT_EQ(row(1), "? " + c.line) << c.keys;  // the echo, edits included
    // Enter moves the cursor to the start of row 2 in every case.
    EXPECT_EQ(cursor(), std::make_pair(2, 1)) << c.keys;
  }
}

TEST_F(ConsoleTest, PipedKeyboardGivesLinesEndedByCrLfOrEither) {
  open();
  // Read by lines: "x and more" is used up by waitKey, the empty line after "second" returns 13,
  // and "third" ends at a lone CR. "fourth" has no line end.
  type("x and more\r\nsecond\r\n\nthird\rfourth");
  EXPECT_EQ(waitKey(console), 'x');  // the whole line is used up
  std::string line;
  ASSERT_TRUE(readLine(console, 40, line));
  EXPECT_EQ(line, "second");
  EXPECT_EQ(waitKey(console), 13);  // an empty line is Enter
  ASSERT_TRUE(readLine(console, 40, line));
  EXPECT_EQ(line, "third");
  EXPECT_FALSE(readLine(console, 40, line));  // "fourth" has no line end
  EXPECT_EQ(waitKey(console), dos::kEndOfInput);
  EXPECT_EQ(pollKey(console), dos::kEndOfInput);
}

TEST_F(ConsoleTest, TerminalKeysComeOneAtATime) {
  openOnTerminal();
  type("y\x1b[Aq");
  // The first entry in the key queue is kNoKey, which pollKey returns as is.
  fake.keys.push_front(dos::kNoKey);
  EXPECT_EQ(pollKey(console), dos::kNoKey);
  EXPECT_EQ(waitKey(console), 'y');
  // The arrow's escape sequence counts as one press returning 27, so the next key is q.
  EXPECT_EQ(waitKey(console), 27);  // an arrow key is one press
  EXPECT_EQ(pollKey(console), 'q');
  EXPECT_EQ(waitKey(console), dos::kEndOfInput);
}

// ---- Terminal drawing.

TEST_F(ConsoleTest, TerminalShowsTheScreenInUtf8AndDrawsOnlyChanges) {
  openOnTerminal(ScreenKind::fullScreen, 24);
  EXPECT_TRUE(fake.rawKeyboard);
  EXPECT_EQ(newOutput(), "");  // nothing until something is shown
  setCursorVisible(console, false);
  putAt(console, 1, 5, "\xc9\xcd\xbb");
  std::string drawn = newOutput();
  // The first draw sets the scroll region to rows 1 to 24, clears the screen, hides the cursor and
  // writes the glyphs in UTF-8 at 1,5.
  EXPECT_NE(drawn.find("\x1b[1;24r"), std::string::npos);
  EXPECT_NE(drawn.find("\x1b[2J"), std::string::npos);
  EXPECT_NE(drawn.find("\x1b[?25l"), std::string::npos);
  EXPECT_NE(drawn.find("\x1b[1;5H╔═╗"), std::string::npos);
  EXPECT_EQ(drawn.find('\xc9'), std::string::npos);  // no raw code page 437

  putAt(console, 1, 5, "\xc9\xcd\xbb");  // the same cells again
  EXPECT_EQ(newOutput(), "");
  putAt(console, 10, 20, "x");
  // Only the changed cell is drawn, with its position first.
  EXPECT_EQ(newOutput(), "\x1b[10;20Hx");

  consoleClose(console);
  EXPECT_FALSE(fake.rawKeyboard);
}

TEST_F(ConsoleTest, TerminalScrollsWithTheModel) {
  openOnTerminal(ScreenKind::lines, 24);
  putStatusRow(console, "status");
  for (int i = 1; i <= 24; ++i) put("L" + std::to_string(i) + "\r");
  newOutput();
  put("L25\r");
  // One line feed at the bottom of the scroll region, then the new line.
  EXPECT_EQ(newOutput(), "\x1b[24;1H\n\x1b[23;1HL25\x1b[24;1H");
}

TEST_F(ConsoleTest, TerminalGetsOnlyRemoteBytesWhileRemoteOutputIsInUse) {
  openOnTerminal(ScreenKind::lines, 24);
  put("local\r");
  newOutput();
  remote("one\r\n");
  bell(console);
  present(console);
  EXPECT_EQ(waitKey(console), dos::kEndOfInput);
  // While remote output is in use, bell, present and the keyboard wait write nothing. Only
  // wrapping is switched back on before the remote bytes.
  EXPECT_EQ(newOutput(), "\x1b[?7hone\r\n");  // wrapping back on, then the bytes alone
  put("back");                                // screen output again: drawn afresh
  std::string drawn = newOutput();
  EXPECT_NE(drawn.find("\x1b[2J"), std::string::npos);
  EXPECT_NE(drawn.find("local"), std::string::npos);
  EXPECT_NE(drawn.find("one"), std::string::npos);
  EXPECT_NE(drawn.find("back"), std::string::npos);
}

TEST_F(ConsoleTest, RemoteOnlyRunWritesNothingElse) {
  openOnTerminal(ScreenKind::lines, 24);
  remote("only this\r\n");
  consoleClose(console);
  // A run with only remote output writes its bytes and nothing else, not even at close.
  EXPECT_EQ(fake.output, "only this\r\n");
}

}  // namespace
}  // namespace common
