// Numbers as text: the one reading rule and the writing forms shared by all
// three programs.
#pragma once

#include <cstdint>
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
// The decimal digits of `value` (at least one, no sign), written at `to`,
// which has room for 20; returns the end. No allocation.
char* putDecimalDigits(char* to, uint64_t value);
// How many decimal digits `value` has (at least one).
int decimalDigits(uint32_t value);

// Single-precision value with at most 7 significant digits, no trailing
// zeros, no point when whole, no 0 before the point below 1, exponent form
// for large and small values: ".5", "2", "1.25", "-.5", ".6666667",
// "1.5E+08", "1.234568E+07", "1E-08". No sign position for values >= 0.
std::string formatSingle(float value);

// Two's-complement 16-bit wrap-around, for the sums and products that wrap.
int16_t wrap16(int64_t value);

}  // namespace common
