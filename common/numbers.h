// Numbers as text: the one reading rule and the writing forms shared by all
// three programs.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace common {

// The reading rule: blanks, tabs and line feeds are ignored anywhere; an
// optional sign, digits, a decimal point, an exponent (E or D); a field that
// starts with & is read as &H hexadecimal or &O octal (&17 is octal too);
// reading stops at the first character that cannot continue the number; no
// digits give 0. Returns the exact value read, unrounded.
double readNumber(std::string_view text);

// readNumber rounded to the nearest whole number (halves away from zero is
// NOT assumed: see numbers.cc); outside -32768..32767 throws DosError 6.
int16_t readInteger(std::string_view text);

// readNumber as a single-precision value; beyond the single range throws DosError 6.
float readSingle(std::string_view text);

// Integer with its sign position: " 5", "-5", " 0".
std::string formatInteger(int64_t value);
// How many decimal digits `value` has (at least one): log 10 from log 2, then
// one step up when it reaches the next power of ten.
inline int decimalDigits(uint32_t value) {
  static constexpr uint32_t kPowers[10] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};
  const int guess = (std::bit_width(value) * 1233) >> 12;
  return std::max(1, guess + (value >= kPowers[guess] ? 1 : 0));
}

// The decimal digits of `value` (at least one, no sign), written at `to`,
// which has room for 20; returns the end. No allocation. Inline: the users
// rebuild writes one for every slot it probes.
inline char* putDecimalDigits(char* to, uint64_t value) {
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  int length = 10;
  if (value <= UINT32_MAX) {
    length = decimalDigits(static_cast<uint32_t>(value));
  } else {
    for (uint64_t rest = value / 10000000000ULL; rest != 0; rest /= 10) ++length;
  }
  // Two digits a step from the right, in place.
  char* const end = to + length;
  char* at = end;
  while (value >= 100) {
    at -= 2;
    std::memcpy(at, kPairs + 2 * (value % 100), 2);
    value /= 100;
  }
  if (value >= 10) {
    at -= 2;
    std::memcpy(at, kPairs + 2 * value, 2);
  } else {
    *--at = static_cast<char>('0' + value);
  }
  return end;
}

// Single-precision value with at most 7 significant digits, no trailing
// zeros, no point when whole, no 0 before the point below 1, exponent form
// for large and small values: ".5", "2", "1.25", "-.5", ".6666667",
// "1.5E+08", "1.234568E+07", "1E-08". No sign position for values >= 0.
std::string formatSingle(float value);

// Two's-complement 16-bit wrap-around, for the sums and products that wrap.
int16_t wrap16(int64_t value);

}  // namespace common
