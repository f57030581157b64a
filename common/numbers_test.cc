/*
 * Tests the shared rules for reading numbers and writing them as text. The three readers are
 * checked against texts with blanks, radix prefixes, exponents and out-of-range values. Overflow
 * is found through dos::errorOf, which gives the code that was raised, or 0 when nothing was.
 * Exact strings are pinned for formatInteger and formatSingle, and a round trip sends
 * formatSingle's output back through readSingle. The 16-bit wrap is checked at its edges.
 */
#include "common/numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "platform/dos_error.h"
#include "platform/test_faults.h"

namespace common {
namespace {

using dos::errorOf;

TEST(ReadInteger, FollowsTheReadingRule) {
  struct Case {
    const char* text;
    int expected;
  } cases[] = {
      {" 500   ", 500}, {"  5 0 0", 500}, {"500ABC", 500},    {"1E2", 100}, {"1D2", 100},  {"1 E 2", 100}, {"&H1F", 31},
      {"&h1f", 31},     {"&O17", 15},     {"&17", 15},        {"&H", 0},    {"&O8", 0},    {"-", 0},       {"", 0},
      {"ABC", 0},       {"32767", 32767}, {"-32768", -32768}, {"+12", 12},  {"-12", -12},  {"--5", 0},     {"\t7\n", 7},
      {"1.4", 1},       {"1.6", 2},       {"-1.6", -2},       {".5E1", 5},  {"5.", 5},     {"1.2.3", 1},   {"1E", 1},
      {"1E+", 1},       {"2E-1", 0},      {"12-3", 12},       {"1,5", 1},   {"1E-400", 0}, {"0E999", 0},   {".", 0},
  };
  // "1E" and "1E+" stop at the letter because no digit follows, so they give 1. "&O8" gives 0
  // because 8 ends octal reading at once. "2E-1" is 0.2, which rounds to 0.
  for (const Case& c : cases) EXPECT_EQ(readInteger(c.text), c.expected) << '"' << c.text << '"';
}

TEST(ReadInteger, RoundsHalvesToEven) {
  EXPECT_EQ(readInteger("0.5"), 0);
  EXPECT_EQ(readInteger("1.5"), 2);
  EXPECT_EQ(readInteger("2.5"), 2);
  EXPECT_EQ(readInteger("-2.5"), -2);
  // 32766.5 lies halfway, and rounding picks the even 32766 over 32767.
  EXPECT_EQ(readInteger("32766.5"), 32766);
}

TEST(ReadInteger, OutsideSixteenBitsIsOverflow) {
  auto read = [](std::string_view t) { readInteger(t); };
  // 32767.5 rounds to the even 32768, one past the range. &H8000 reads as 32768 and is not wrapped
  // to a negative value.
  for (const char* text : {"32768", "-32769", "32767.5", "1E5", "&H8000", "&HFFFF", "1E400", "99999999999999999999"})
    EXPECT_EQ(errorOf(read, text), dos::kOverflow) << text;
  EXPECT_EQ(errorOf(read, "-32768.5"), 0);  // rounds to the even -32768
}

TEST(ReadNumber, KeepsFractionAndExponent) {
  EXPECT_DOUBLE_EQ(readNumber("1.25"), 1.25);
  EXPECT_DOUBLE_EQ(readNumber("-1.5D3"), -1500);
  EXPECT_DOUBLE_EQ(readNumber(" . 2 5"), 0.25);
  // Every zero after the point reaches from_chars, so the exponent 42 brings the value back to
  // exactly 1.
  EXPECT_DOUBLE_EQ(readNumber("0.000000000000000000000000000000000000000001E42"), 1.0);
  EXPECT_TRUE(std::isinf(readNumber("1E999")));
}

TEST(ReadSingle, ReadsIntoSinglePrecision) {
  EXPECT_EQ(readSingle("2.5"), 2.5f);
  EXPECT_EQ(readSingle(".1"), 0.1f);
  EXPECT_EQ(readSingle("-3E38"), -3e38f);
  // 1E-50 is below the single range: the scan's magnitude of -50 makes convert give zero rather
  // than infinity, so nothing is raised.
  EXPECT_EQ(readSingle("1E-50"), 0.0f);
  EXPECT_EQ(readSingle("&H10"), 16.0f);
  auto read = [](std::string_view t) { readSingle(t); };
  EXPECT_EQ(errorOf(read, "4E38"), dos::kOverflow);
  EXPECT_EQ(errorOf(read, "-1E39"), dos::kOverflow);
}

TEST(FormatInteger, HasItsSignPosition) {
  EXPECT_EQ(formatInteger(5), " 5");
  EXPECT_EQ(formatInteger(0), " 0");
  EXPECT_EQ(formatInteger(-5), "-5");
  EXPECT_EQ(formatInteger(-32768), "-32768");
  EXPECT_EQ(formatInteger(123456789012), " 123456789012");
  // The magnitude is taken as unsigned before it is written, so INT64_MIN needs no signed
  // negation.
  EXPECT_EQ(formatInteger(INT64_MIN), "-9223372036854775808");
}

// Each count of digits, at its first and last value.
TEST(DecimalDigits, AreWrittenAndCounted) {
  char text[24];
  for (uint64_t first = 1, digits = 1; digits <= 20; ++digits, first *= 10) {
    // Here first is 10^(digits-1): three digits checks 100 and 999. One digit starts at 0, and
    // twenty digits ends at UINT64_MAX, since first * 10 would not fit.
    for (uint64_t value : {digits == 1 ? 0 : first, digits == 20 ? UINT64_MAX : first * 10 - 1}) {
      const std::string expected = std::to_string(value);
      EXPECT_EQ(std::string(text, putDecimalDigits(text, value)), expected);
      if (value <= UINT32_MAX) {
        EXPECT_EQ(decimalDigits(static_cast<uint32_t>(value)), static_cast<int>(digits)) << value;
      }
    }
  }
}

TEST(FormatSingle, WritesSevenSignificantDigits) {
  struct Case {
    float value;
    const char* expected;
  } cases[] = {
      {0.5f, ".5"},
      {-0.5f, "-.5"},
      {2.0f / 3.0f, ".6666667"},
      {2.0f, "2"},
      {1.25f, "1.25"},
      {0.0f, "0"},
      {-0.0f, "0"},
      {3.75f, "3.75"},
      {1.5e8f, "1.5E+08"},
      {12345678.0f, "1.234568E+07"},
      {1e-8f, "1E-08"},
      {1e-7f, ".0000001"},
      {1.2e-7f, "1.2E-07"},
      {1234567.0f, "1234567"},
      {9999999.0f, "9999999"},
      {10000000.0f, "1E+07"},
      {123456.75f, "123456.8"},
      {0.1f, ".1"},
      {0.012345678f, "1.234568E-02"},
      {0.12345678f, ".1234568"},
      {-1234.5f, "-1234.5"},
      {1e-30f, "1E-30"},
      {3.4e38f, "3.4E+38"},
      {100.0f, "100"},
  };
  // 1e-7f has placesAfterPoint 0 - (-7) = 7, which still allows the fixed form. 1.2e-7f has 8, so
  // it takes the exponent form.
  for (const Case& c : cases) EXPECT_EQ(formatSingle(c.value), c.expected) << c.value;
}

TEST(FormatSingle, ReadsBackWhatItWrites) {
  for (float v : {0.5f, 2.0f / 3.0f, 1.5e8f, 1e-8f, -1234.5f, 1234567.0f})
    EXPECT_EQ(formatSingle(readSingle(formatSingle(v))), formatSingle(v));
}

TEST(Wrap16, WrapsLikeSixteenBitArithmetic) {
  EXPECT_EQ(wrap16(32767 + 1), -32768);
  EXPECT_EQ(wrap16(-32768 - 1), 32767);
  EXPECT_EQ(wrap16(65536 + 7), 7);
  EXPECT_EQ(wrap16(-1), -1);
  // 300 * 300 = 90000, and 90000 - 65536 = 24464.
  EXPECT_EQ(wrap16(300 * 300), 24464);
}

}  // namespace
}  // namespace common
