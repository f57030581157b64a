#include "common/keyboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fake_platform.h"

namespace common {
namespace {

void type(dos::FakePlatform& fake, std::string_view keys) {
  for (char k : keys) fake.keys.push_back(static_cast<unsigned char>(k));
}

TEST(KeyboardTest, RawKeysDropTheRestOfASequenceButKeepAnyOtherKey) {
  struct Case {
    std::string keys;
    std::vector<int> presses;
  } cases[] = {
      {"\x1bq", {27, 'q'}},      // ESC alone: the next key is kept
      {"\x1b[15~x", {27, 'x'}},  // a function key is one press
      {"\x1bOPz", {27, 'z'}},
      {"\r\n", {13, 10}},  // raw keys are not lines
  };
  for (const Case& c : cases) {
    dos::FakePlatform fake;
    Keyboard keyboard;
    keyboardOpen(keyboard, fake, true);
    type(fake, c.keys);
    std::vector<int> presses;
    for (int key; (key = readKeyPress(keyboard, -1)) != dos::kEndOfInput;) presses.push_back(key);
    EXPECT_EQ(presses, c.presses) << c.keys;
  }
}

TEST(KeyboardTest, LineKeysFromATerminalTakeUtf8AsCodePage437) {
  dos::FakePlatform fake;
  Keyboard keyboard;
  keyboardOpen(keyboard, fake, true);
  // A block, a broken sequence whose next key is kept, a character code
  // page 437 lacks, an arrow key, a control code, Enter.
  type(fake,
       "\xe2\x96\xa0\xc3"
       "A\xe2\x82\xac\x1b[D\x01\r");
  std::vector<std::pair<int, int>> keys;
  for (LineKey key; (key = readLineKey(keyboard)).kind != LineKey::enter;) keys.emplace_back(key.kind, key.byte);
  const std::vector<std::pair<int, int>> expected = {
      {LineKey::character, 254}, {LineKey::none, 0}, {LineKey::character, 'A'},
      {LineKey::none, 0},        {LineKey::none, 0}, {LineKey::none, 0},
  };
  EXPECT_EQ(keys, expected);
  EXPECT_EQ(readLineKey(keyboard).kind, LineKey::endOfInput);
}

}  // namespace
}  // namespace common
