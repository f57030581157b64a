/*
 * Fills two 256-entry tables from cp437ToUtf8 on first use and keeps them in function-local
 * statics: one holds each glyph as a string, and the other holds a fixed-size byte copy.
 * cp437FromUtf8 searches the string table linearly.
 */
#include "common/glyphs.h"

#include <algorithm>
#include <cstring>

#include "common/text.h"

namespace common {

const std::array<std::string, 256>& glyphs() {
  static const std::array<std::string, 256> table = [] {
    std::array<std::string, 256> t;
    for (int i = 0; i < 256; ++i) t[static_cast<size_t>(i)] = cp437ToUtf8(std::string(1, static_cast<char>(i)));
    return t;
  }();
  return table;
}

const std::array<Glyph, 256>& glyphBytes() {
  static const std::array<Glyph, 256> table = [] {
    std::array<Glyph, 256> t{};
    const auto& text = glyphs();
    for (size_t i = 0; i < t.size(); ++i) {
      // The length is clipped to the 3-byte buffer, so memcpy can never write past it.
      t[i].length = static_cast<uint8_t>(std::min(text[i].size(), sizeof t[i].bytes));
      std::memcpy(t[i].bytes, text[i].data(), t[i].length);
    }
    return t;
  }();
  return table;
}

int cp437FromUtf8(std::string_view utf8) {
  const auto& table = glyphs();
  // The search starts at 128, so ASCII text never maps back and gives -1.
  for (int i = 128; i < 256; ++i)
    if (table[static_cast<size_t>(i)] == utf8) return i;
  return -1;
}

}  // namespace common
