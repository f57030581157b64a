#include "common/text.h"

#include <gtest/gtest.h>

namespace common {
namespace {

TEST(Text, StripBlanksRemovesOnlyCode32AtBothEnds) {
  EXPECT_EQ(stripBlanks("  A B  "), "A B");
  EXPECT_EQ(stripBlanks("\tA\t"), "\tA\t");
  EXPECT_EQ(stripBlanks("    "), "");
  EXPECT_EQ(stripBlanks(""), "");
  EXPECT_EQ(trimBlanks(" x "), "x");
}

TEST(Text, BlanksStrippedSkipsLongPaddingWithoutLosingACharacter) {
  // A 31-character name field: padding longer than a step, a last character
  // just inside a step, and blanks only.
  const std::string padded = " JOHN SMITH" + std::string(20, ' ');
  EXPECT_EQ(blanksStripped(padded), "JOHN SMITH");
  EXPECT_EQ(blanksStripped(std::string(23, ' ') + "X" + std::string(7, ' ')), "X");
  EXPECT_EQ(blanksStripped(std::string(9, ' ') + "\t" + std::string(16, ' ')), "\t");
  EXPECT_EQ(blanksStripped(std::string(31, ' ')), "");
  EXPECT_EQ(blanksStripped(padded).data(), padded.data() + 1);  // a view into the text
}

TEST(Text, UpperCaseTouchesOnlyAToZ) {
  EXPECT_EQ(upperCase("msg:deld30 k"), "MSG:DELD30 K");
  EXPECT_EQ(upperCase("\x81\x87{}`~"), "\x81\x87{}`~");  // ü, ç and the neighbours of a-z stay
}

// Every byte value at every place of texts long enough to be changed a word
// at a time, against the rule applied byte by byte.
TEST(Text, UpperCaseInPlaceKeepsTheRuleForEveryByte) {
  for (size_t length : {size_t{1}, size_t{8}, size_t{13}, size_t{24}}) {
    for (int value = 0; value < 256; ++value) {
      std::string text(length, static_cast<char>(value));
      text[length / 2] = 'q';
      std::string expected = text;
      for (char& c : expected)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
      upperCaseInPlace(text);
      ASSERT_EQ(text, expected) << "byte " << value << ", length " << length;
    }
  }
}

TEST(Text, Cp437ShowsPcGlyphs) {
  struct Case {
    std::string bytes;
    const char* utf8;
  } cases[] = {
      {std::string(1, '\0'), " "},
      {"\x01", "☺"},
      {"\x1f", "▼"},
      {"A~", "A~"},
      {"\x7f", "⌂"},
      {"\x80", "Ç"},
      {"\x9e", "₧"},
      {"\xb3", "│"},
      {"\xc9", "╔"},
      {"\xcd", "═"},
      {"\xbb", "╗"},
      {"\xdb", "█"},
      {"\xe1", "ß"},
      {"\xfe", "■"},
      {"\xff", "\u00A0"},
  };
  for (const Case& c : cases) EXPECT_EQ(cp437ToUtf8(c.bytes), c.utf8) << int(static_cast<unsigned char>(c.bytes[0]));
}

}  // namespace
}  // namespace common
