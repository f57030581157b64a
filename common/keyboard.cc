#include "common/keyboard.h"

#include <string>

#include "common/glyphs.h"

namespace common {
namespace {

constexpr int kBackspace = 8;
constexpr int kLineFeed = 10;
constexpr int kCarriageReturn = 13;
constexpr int kEscape = 27;
constexpr int kDelete = 127;
constexpr int kEscapeWaitMs = 30;  // the rest of a terminal key sequence arrives at once

int nextKey(Keyboard& k, int timeoutMs) {
  if (k.heldKey != dos::kNoKey) {
    int key = k.heldKey;
    k.heldKey = dos::kNoKey;
    return key;
  }
  for (;;) {
    int key = k.platform->readKey(timeoutMs);
    if (!k.raw && k.skipLineFeed && key != dos::kNoKey) {
      k.skipLineFeed = false;
      if (key == kLineFeed) continue;
    }
    return key;
  }
}

// After ESC from a terminal: drops the rest of a key sequence (arrows,
// function keys), keeps any other key for later.
void dropEscapeSequence(Keyboard& k) {
  int key = k.platform->readKey(kEscapeWaitMs);
  if (key != '[' && key != 'O') {
    if (key >= 0) k.heldKey = key;
    return;
  }
  for (int i = 0; i < 16; ++i) {
    key = k.platform->readKey(kEscapeWaitMs);
    if (key < 0 || (key >= 0x40 && key <= 0x7e)) return;
  }
}

// Lines: the rest of the line after `first` is used up.
void dropRestOfLine(Keyboard& k, int first) {
  int key = first;
  while (key != kCarriageReturn && key != kLineFeed) {
    key = nextKey(k, -1);
    if (key == dos::kEndOfInput) return;
  }
  if (key == kCarriageReturn) k.skipLineFeed = true;
}

// UTF-8 typed on the terminal, as one code page 437 byte (-1: none).
int utf8Key(Keyboard& k, int lead) {
  int more = lead >= 0xf0 ? 3 : lead >= 0xe0 ? 2 : lead >= 0xc0 ? 1 : 0;
  if (more == 0) return -1;
  std::string text(1, static_cast<char>(lead));
  for (int i = 0; i < more; ++i) {
    int key = k.platform->readKey(kEscapeWaitMs);
    if (key < 0x80 || key > 0xbf) {
      if (key >= 0) k.heldKey = key;
      return -1;
    }
    text += static_cast<char>(key);
  }
  return cp437FromUtf8(text);
}

}  // namespace

void keyboardOpen(Keyboard& keyboard, dos::Platform& platform, bool raw) {
  keyboard = Keyboard{};
  keyboard.platform = &platform;
  keyboard.raw = raw;
}

int readKeyPress(Keyboard& keyboard, int timeoutMs) {
  Keyboard& k = keyboard;
  int key;
  do key = nextKey(k, timeoutMs);
  while (timeoutMs < 0 && key == dos::kNoKey);
  if (key < 0) return key;
  if (k.raw) {
    if (key == kEscape) dropEscapeSequence(k);
    return key;
  }
  dropRestOfLine(k, key);
  return key == kLineFeed ? kCarriageReturn : key;
}

LineKey readLineKey(Keyboard& keyboard) {
  Keyboard& k = keyboard;
  int key = nextKey(k, -1);
  if (key == dos::kNoKey) return {};
  if (key == dos::kEndOfInput) return {LineKey::endOfInput};
  if (key == kCarriageReturn || key == kLineFeed) {
    if (!k.raw && key == kCarriageReturn) k.skipLineFeed = true;
    return {LineKey::enter};
  }
  if (key == kBackspace || key == kDelete) return {LineKey::erase};
  if (k.raw && key == kEscape) {
    dropEscapeSequence(k);
    return {};
  }
  if (k.raw && key >= 0x80) {
    key = utf8Key(k, key);
    if (key < 0) return {};
  }
  if (key < 32) return {};
  return {LineKey::character, key};
}

}  // namespace common
