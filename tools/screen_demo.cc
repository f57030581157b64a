// screen-demo: a small program on the console layer, for end-to-end tests of
// the screen, the keyboard and the transcript.
//
//   screen-demo form    a double-line frame, a label, a typed answer shown
//                       back, "Press any key", then the cursor to row 22
//   screen-demo lines   BX-SWEEP-like output: a status row, scrolling lines,
//                       a progress text stepped back with code 29 and
//                       overwritten, a question answered by a line
//   screen-demo mixed   screen lines, remote lines (CR LF), screen lines again
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

#include "common/console.h"
#include "platform/real_platform.h"

namespace {

std::string backSteps(size_t n) { return std::string(n, static_cast<char>(common::kBackStep)); }

void frame(common::Console& console, int top, int left, int height, int width) {
  std::string inner(static_cast<size_t>(width - 2), '\xcd');
  common::putAt(console, top, left, "\xc9" + inner + "\xbb");
  for (int row = top + 1; row < top + height - 1; ++row) {
    common::putAt(console, row, left, "\xba");
    common::putAt(console, row, left + width - 1, "\xba");
  }
  common::putAt(console, top + height - 1, left, "\xc8" + inner + "\xbc");
}

void runForm(common::Console& console) {
  common::clearScreen(console);
  common::setCursorVisible(console, false);
  frame(console, 1, 5, 10, 50);
  common::putAt(console, 2, 7, "SCREEN DEMO \x84 \xb0\xb1\xb2");  // ä and shades
  common::putAt(console, 4, 8, "Name of INPUT FILE:");
  common::putAt(console, 4, 28, " ");
  common::setCursorVisible(console, true);
  std::string answer;
  if (!common::readLine(console, 20, answer)) return;
  common::setCursorVisible(console, false);
  common::putAt(console, 6, 8, "You typed: " + answer);
  common::putAt(console, 9, 8, "Press any key");
  if (common::waitKey(console) == dos::kEndOfInput) return;
  common::moveTo(console, 22, 1);
}

void line(common::Console& console, std::string_view text) {
  common::putText(console, text);
  common::putText(console, "\r");
}

void runLines(common::Console& console) {
  common::putStatusRow(console, "Purging  DEMO  with  screen-demo");
  line(console, "Purging  DEMO");
  line(console, "");
  for (int i = 1; i <= 30; ++i) {
    common::putText(console, "Working ..." + backSteps(11));
    line(console, "Message " + std::to_string(i) + " kept");
  }
  common::putText(console, "    Writing Buffer to disk..." + backSteps(29));
  common::putText(console, std::string(29, ' ') + backSteps(29));
  line(console, "30 messages kept");
  common::putText(console, "A to abort, anything else runs? ");
  std::string answer;
  if (!common::readLine(console, 40, answer)) return;
  line(console, "Answer was [" + answer + "]");
}

void runMixed(common::Console& console) {
  line(console, "screen one");
  common::putText(console, "Working ..." + backSteps(11));
  common::putRemote(console, "remote one\r\n");
  common::putRemote(console, "Bldg new MSG file\r");
  common::putRemote(console, "remote two\r\n");
  line(console, "screen two");
}

}  // namespace

int main(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "";
  auto run = mode == "form" ? runForm : mode == "lines" ? runLines : mode == "mixed" ? runMixed : nullptr;
  if (run == nullptr) {
    std::fprintf(stderr, "usage: screen-demo form|lines|mixed\n");
    return 2;
  }
  auto platform = dos::makeRealPlatform();
  common::Console console;
  common::consoleOpen(console, *platform, mode == "form" ? common::ScreenKind::fullScreen : common::ScreenKind::lines,
                      mode == "form" ? 25 : 24);
  try {
    run(console);
  } catch (const std::exception& e) {
    common::consoleClose(console);
    std::fprintf(stderr, "screen-demo: %s\n", e.what());
    return 1;
  }
  common::consoleClose(console);
  return 0;
}
