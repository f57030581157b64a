// The numeric text reader and the two writing forms, over arbitrary text.
//
// Besides not crashing: readInteger is readNumber rounded, or overflow (6)
// exactly when that is outside 16 bits; readSingle is overflow exactly when the
// value leaves the single range; an integer survives being written and read
// back; a single written and read back keeps its seven significant digits
// (within half a unit of the seventh: a single holds a little more than seven,
// so writing the value read back may show the seventh digit one off). Values
// below the smallest normal single (about 1.2E-38) keep fewer digits and are
// left out of that property: no file of the host holds one.
#include <cmath>
#include <cstring>

#include "common/numbers.h"
#include "fuzz/fuzz_input.h"
#include "platform/dos_error.h"

using fuzz::check;

namespace {

// The text written for `value` reads back within half a unit of its seventh
// significant digit, give or take the single's own rounding of what it reads.
bool keepsSevenDigits(float value, const std::string& written) {
  if (!std::isnormal(value)) return true;
  const double exact = value, back = common::readSingle(written);
  const double halfUnit = 0.5 * std::pow(10.0, std::floor(std::log10(std::fabs(exact))) - 6);
  return std::fabs(back - exact) <= halfUnit + std::fabs(back) * 0x1p-24;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = fuzz::asText(data, size);

  const double value = common::readNumber(text);
  check(!std::isnan(value), "readNumber gives a number");

  const double rounded = std::nearbyint(value);
  const bool fits = rounded >= -32768.0 && rounded <= 32767.0;
  try {
    const int16_t integer = common::readInteger(text);
    check(fits && integer == rounded, "readInteger is readNumber rounded");
  } catch (const dos::DosError& error) {
    check(!fits && error.number == dos::kOverflow, "readInteger overflows only outside 16 bits");
  }

  try {
    const float single = common::readSingle(text);
    check(std::isfinite(single), "readSingle gives a finite value");
    const std::string written = common::formatSingle(single);
    check(!written.empty() && written.size() <= 14, "a single is written in at most 14 characters");
    check(keepsSevenDigits(single, written), "a written single reads back to seven digits");
  } catch (const dos::DosError& error) {
    check(error.number == dos::kOverflow, "readSingle fails only with overflow");
    check(std::isinf(static_cast<float>(value)) || std::fabs(value) > 3.4028234663852886e38,
          "readSingle overflows only beyond the single range");
  }

  // The first bytes taken as a 16-bit integer and as a single.
  if (size >= 2) {
    int16_t integer;
    std::memcpy(&integer, data, sizeof integer);
    const std::string written = common::formatInteger(integer);
    check(common::readInteger(written) == integer, "a written integer reads back the same");
  }
  if (size >= 4) {
    float single;
    std::memcpy(&single, data, sizeof single);
    if (std::isfinite(single)) {
      check(keepsSevenDigits(single, common::formatSingle(single)), "a written single reads back to seven digits");
    }
  }
  return 0;
}
