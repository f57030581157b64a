#include "common/numbers.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

#include "platform/dos_error.h"

namespace common {

namespace {

bool ignorable(char c) { return c == ' ' || c == '\t' || c == '\n'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// What one scan of numeric text found: either a radix value (&H, &O) or the
// decimal characters in a form std::from_chars takes ("-12.5e3").
struct Scan {
  bool radix = false;
  double radixValue = 0;
  bool negative = false;
  bool anyDigit = false;
  bool allZero = true;
  std::string decimal;
  // Decimal exponent of the first significant digit, saturated; only looked at
  // when a conversion falls out of range, to tell overflow from underflow.
  int64_t magnitude = 0;
};

int64_t saturatedAdd(int64_t a, int64_t b) {
  constexpr int64_t kLimit = int64_t{1} << 40;
  int64_t sum = a + b;
  if (sum > kLimit) return kLimit;
  if (sum < -kLimit) return -kLimit;
  return sum;
}

Scan scan(std::string_view text) {
  std::string s;
  s.reserve(text.size());
  for (char c : text) {
    if (!ignorable(c)) s += c;
  }
  Scan result;
  size_t i = 0;
  const size_t n = s.size();

  if (n > 0 && s[0] == '&') {
    result.radix = true;
    i = 1;
    int base = 8;
    if (i < n && (s[i] == 'H' || s[i] == 'h')) {
      base = 16;
      ++i;
    } else if (i < n && (s[i] == 'O' || s[i] == 'o')) {
      ++i;
    }
    for (; i < n; ++i) {
      char c = s[i];
      int digit;
      if (isDigit(c)) {
        digit = c - '0';
      } else if (base == 16 && c >= 'A' && c <= 'F') {
        digit = c - 'A' + 10;
      } else if (base == 16 && c >= 'a' && c <= 'f') {
        digit = c - 'a' + 10;
      } else {
        break;
      }
      if (digit >= base) break;
      result.radixValue = result.radixValue * base + digit;
    }
    return result;
  }

  if (i < n && (s[i] == '+' || s[i] == '-')) {
    result.negative = s[i] == '-';
    ++i;
  }
  if (result.negative) result.decimal += '-';
  bool point = false;
  int64_t integerDigits = 0;    // significant digits before the point
  int64_t leadingFraction = 0;  // zeros after the point before the first significant digit
  for (; i < n; ++i) {
    char c = s[i];
    if (isDigit(c)) {
      result.anyDigit = true;
      if (c != '0') {
        if (result.allZero && point) result.magnitude = -(leadingFraction + 1);
        result.allZero = false;
      }
      if (!point && !result.allZero) ++integerDigits;
      if (point && result.allZero) ++leadingFraction;
      result.decimal += c;
    } else if (c == '.' && !point) {
      point = true;
      result.decimal += c;
    } else {
      break;
    }
  }
  if (!point && !result.allZero) result.magnitude = integerDigits - 1;
  if (point && !result.allZero && integerDigits > 0) result.magnitude = integerDigits - 1;
  if (!result.anyDigit) return result;

  // An exponent counts only when at least one digit follows the letter (and
  // its sign); otherwise reading stops at the letter.
  if (i < n && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
    size_t j = i + 1;
    bool expNegative = false;
    if (j < n && (s[j] == '+' || s[j] == '-')) {
      expNegative = s[j] == '-';
      ++j;
    }
    if (j < n && isDigit(s[j])) {
      result.decimal += 'e';
      if (expNegative) result.decimal += '-';
      int64_t exponent = 0;
      for (; j < n && isDigit(s[j]); ++j) {
        result.decimal += s[j];
        if (exponent < (int64_t{1} << 40)) exponent = exponent * 10 + (s[j] - '0');
      }
      result.magnitude = saturatedAdd(result.magnitude, expNegative ? -exponent : exponent);
    }
  }
  return result;
}

template <typename T>
T convert(const Scan& s) {
  if (s.radix) return static_cast<T>(s.radixValue);
  if (!s.anyDigit || s.allZero) return T(0);
  T value{};
  const char* first = s.decimal.data();
  const char* last = first + s.decimal.size();
  auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    // Too small gives zero, too large gives infinity (the callers decide
    // whether that is an overflow).
    T size = s.magnitude < 0 ? T(0) : std::numeric_limits<T>::infinity();
    return s.negative ? -size : size;
  }
  return value;
}

}  // namespace

double readNumber(std::string_view text) { return convert<double>(scan(text)); }

// Rounding to a whole number takes halves to the even neighbour (2.5 -> 2,
// 3.5 -> 4, -2.5 -> -2), as the host's own BASIC does when it stores a value
// into an integer; nearbyint does exactly this in the default rounding mode.
int16_t readInteger(std::string_view text) {
  double value = std::nearbyint(readNumber(text));
  if (!(value >= -32768.0 && value <= 32767.0)) dos::raise(dos::kOverflow, "number out of integer range");
  return static_cast<int16_t>(value);
}

float readSingle(std::string_view text) {
  float value = convert<float>(scan(text));
  if (!std::isfinite(value)) dos::raise(dos::kOverflow, "number out of single range");
  return value;
}

std::string formatInteger(int64_t value) {
  // A text this short lives inside the string itself, with no allocation.
  char text[21];
  text[0] = value < 0 ? '-' : ' ';
  const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  return std::string(text, putDecimalDigits(text + 1, magnitude));
}

std::string formatSingle(float value) {
  if (!std::isfinite(value)) dos::raise(dos::kOverflow, "number out of single range");
  if (value == 0.0f) return "0";

  // Seven significant digits, rounded once, from the exact binary value.
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.6e", static_cast<double>(std::fabs(value)));
  std::string digits;
  digits += buffer[0];
  digits.append(buffer + 2, 6);
  int exponent = std::atoi(buffer + 9);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const int count = static_cast<int>(digits.size());

  std::string result = value < 0 ? "-" : "";
  const int placesAfterPoint = count - 1 - exponent;
  if (exponent <= 6 && placesAfterPoint <= 7) {
    if (exponent < 0) {
      result += '.';
      result.append(static_cast<size_t>(-exponent - 1), '0');
      result += digits;
    } else if (count <= exponent + 1) {
      result += digits;
      result.append(static_cast<size_t>(exponent + 1 - count), '0');
    } else {
      result += digits.substr(0, static_cast<size_t>(exponent + 1));
      result += '.';
      result += digits.substr(static_cast<size_t>(exponent + 1));
    }
    return result;
  }
  result += digits[0];
  if (count > 1) {
    result += '.';
    result += digits.substr(1);
  }
  char tail[16];
  std::snprintf(tail, sizeof tail, "E%c%02d", exponent < 0 ? '-' : '+', exponent < 0 ? -exponent : exponent);
  return result + tail;
}

int16_t wrap16(int64_t value) {
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(value) & 0xFFFFu));
}

}  // namespace common
