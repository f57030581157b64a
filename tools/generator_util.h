// What the data-file generators (make-messages, make-users) share: a small
// fixed random generator, reading their arguments, and dates and fields as
// the files store them.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace tools {

// Prints the reason and the program's usage lines, then exits with 2. Each
// generator defines its own.
[[noreturn]] void usage(const std::string& why);

// A small fixed generator, so files are the same on every machine. `salt`
// keeps one generator's sequences apart from another's.
struct Random {
  uint64_t state;
  Random(uint64_t seed, uint64_t salt) : state(seed * 0x9E3779B97F4A7C15ULL + salt) { next(); }
  uint64_t next() {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  }
  int below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }
};

// A whole number from `low` to 32767; anything else is a usage error naming `what`.
inline int number(const std::string& text, const std::string& what, long low = 0) {
  char* end = nullptr;
  long value = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || value < low || value > 32767) usage("bad " + what + ": " + text);
  return static_cast<int>(value);
}

// The value after the option argv[i], stepping i onto it; a missing one is a usage error.
inline std::string optionValue(int argc, char** argv, int& i) {
  if (i + 1 >= argc) usage(std::string(argv[i]) + " needs a value");
  return argv[++i];
}

// A day given as MM-DD-YYYY (--today).
inline std::chrono::sys_days dayArgument(const std::string& text) {
  unsigned month = 0, day = 0;
  int year = 0;
  if (std::sscanf(text.c_str(), "%2u-%2u-%4d", &month, &day, &year) != 3) usage("bad date: " + text);
  return std::chrono::year{year} / std::chrono::month{month} / std::chrono::day{day};
}

// A day as the files store it: "mm-dd-yy".
inline std::string storedDate(std::chrono::sys_days day) {
  std::chrono::year_month_day ymd{day};
  char text[16];
  std::snprintf(text, sizeof text, "%02u-%02u-%02d", static_cast<unsigned>(ymd.month()),
                static_cast<unsigned>(ymd.day()), static_cast<int>(ymd.year()) % 100);
  return text;
}

// `text` cut or filled with blanks to `width`.
inline std::string padded(std::string text, size_t width) {
  text.resize(width, ' ');
  return text;
}

}  // namespace tools
