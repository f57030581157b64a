// The code page 437 glyphs as UTF-8, in tables built once.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace common {

// The UTF-8 text of each code page 437 byte (as cp437ToUtf8 gives it).
const std::array<std::string, 256>& glyphs();

// The same as bytes and lengths, for text built without allocating.
struct Glyph {
  char bytes[3];
  uint8_t length;
};
const std::array<Glyph, 256>& glyphBytes();

// The code page 437 byte from 128 up shown as this UTF-8 text, or -1.
int cp437FromUtf8(std::string_view utf8);

}  // namespace common
