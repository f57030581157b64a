#include "common/text.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace common {

namespace {

// Code page 437 in UTF-8, one entry per byte. The control codes show the PC's
// glyphs, as the text screen does; 0 shows as a blank and 255 as a no-break space.
constexpr const char* kCp437[256] = {
    " ", "☺", "☻", "♥", "♦",  "♣", "♠", "•", "◘", "○", "◙", "♂", "♀",  "♪",      "♫", "☼", "►", "◄", "↕", "‼", "¶", "§",
    "▬", "↨", "↑", "↓", "→",  "←", "∟", "↔", "▲", "▼", " ", "!", "\"", "#",      "$", "%", "&", "'", "(", ")", "*", "+",
    ",", "-", ".", "/", "0",  "1", "2", "3", "4", "5", "6", "7", "8",  "9",      ":", ";", "<", "=", ">", "?", "@", "A",
    "B", "C", "D", "E", "F",  "G", "H", "I", "J", "K", "L", "M", "N",  "O",      "P", "Q", "R", "S", "T", "U", "V", "W",
    "X", "Y", "Z", "[", "\\", "]", "^", "_", "`", "a", "b", "c", "d",  "e",      "f", "g", "h", "i", "j", "k", "l", "m",
    "n", "o", "p", "q", "r",  "s", "t", "u", "v", "w", "x", "y", "z",  "{",      "|", "}", "~", "⌂", "Ç", "ü", "é", "â",
    "ä", "à", "å", "ç", "ê",  "ë", "è", "ï", "î", "ì", "Ä", "Å", "É",  "æ",      "Æ", "ô", "ö", "ò", "û", "ù", "ÿ", "Ö",
    "Ü", "¢", "£", "¥", "₧",  "ƒ", "á", "í", "ó", "ú", "ñ", "Ñ", "ª",  "º",      "¿", "⌐", "¬", "½", "¼", "¡", "«", "»",
    "░", "▒", "▓", "│", "┤",  "╡", "╢", "╖", "╕", "╣", "║", "╗", "╝",  "╜",      "╛", "┐", "└", "┴", "┬", "├", "─", "┼",
    "╞", "╟", "╚", "╔", "╩",  "╦", "╠", "═", "╬", "╧", "╨", "╤", "╥",  "╙",      "╘", "╒", "╓", "╫", "╪", "┘", "┌", "█",
    "▄", "▌", "▐", "▀", "α",  "ß", "Γ", "π", "Σ", "σ", "µ", "τ", "Φ",  "Θ",      "Ω", "δ", "∞", "φ", "ε", "∩", "≡", "±",
    "≥", "≤", "⌠", "⌡", "÷",  "≈", "°", "∙", "·", "√", "ⁿ", "²", "■",  "\u00A0",
};

// The same table as bytes and lengths, so that a text converts without a
// string operation per character.
struct Glyph {
  char bytes[3];
  uint8_t length;
};

constexpr std::array<Glyph, 256> kGlyphs = [] {
  std::array<Glyph, 256> table{};
  for (size_t i = 0; i < table.size(); ++i) {
    const char* utf8 = kCp437[i];
    uint8_t length = 0;
    while (utf8[length] != '\0') {
      table[i].bytes[length] = utf8[length];
      ++length;
    }
    table[i].length = length;
  }
  return table;
}();

}  // namespace

std::string_view blanksStripped(std::string_view text) {
  size_t first = 0, last = text.size();
  while (first < last && text[first] == ' ') ++first;
  // Fields are padded with blanks: eight at a time first.
  constexpr uint64_t kBlanks = 0x2020202020202020u;
  while (last >= first + 8) {
    uint64_t word;
    std::memcpy(&word, text.data() + last - 8, sizeof word);
    if (word != kBlanks) break;
    last -= 8;
  }
  while (last > first && text[last - 1] == ' ') --last;
  return text.substr(first, last - first);
}

std::string stripBlanks(std::string_view text) { return std::string(blanksStripped(text)); }

std::string trimBlanks(std::string_view text) { return stripBlanks(text); }

std::string upperCase(std::string_view text) {
  std::string result(text);
  upperCaseInPlace(result);
  return result;
}

void upperCaseInPlace(std::string& text) {
  // Eight bytes a step: a byte of a to z (and no high bit) is flagged in its
  // top bit, and the flag moved down to 32 turns it into its capital. No
  // byte's sum carries into the next one. A text of eight bytes or more
  // ends with the word of its last eight: turning a capital again keeps it.
  constexpr uint64_t kOnes = 0x0101010101010101u;
  constexpr uint64_t kHighs = 0x8080808080808080u;
  auto upperWord = [](char* at) {
    uint64_t word;
    std::memcpy(&word, at, 8);
    const uint64_t low7 = word & ~kHighs;
    const uint64_t fromA = low7 + kOnes * (0x80 - 'a');
    const uint64_t pastZ = low7 + kOnes * (0x80 - 'z' - 1);
    word -= (fromA & ~pastZ & ~word & kHighs) >> 2;
    std::memcpy(at, &word, 8);
  };
  char* c = text.data();
  const size_t size = text.size();
  if (size >= 8) {
    for (size_t at = 0; at + 8 < size; at += 8) upperWord(c + at);
    upperWord(c + size - 8);
    return;
  }
  for (char* const end = c + size; c != end; ++c) {
    if (static_cast<unsigned char>(*c - 'a') < 26) *c = static_cast<char>(*c - 'a' + 'A');
  }
}

std::string cp437ToUtf8(std::string_view text) {
  size_t total = 0;
  for (char c : text) total += kGlyphs[static_cast<unsigned char>(c)].length;
  std::string result(total, '\0');
  char* out = result.data();
  for (char c : text) {
    const Glyph& glyph = kGlyphs[static_cast<unsigned char>(c)];
    for (uint8_t i = 0; i < glyph.length; ++i) *out++ = glyph.bytes[i];
  }
  return result;
}

}  // namespace common
