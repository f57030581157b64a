// Fast scanning of output text for the few bytes that are not plain cells.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace common::byte_runs {

inline constexpr uint64_t kOnes = 0x0101010101010101u;
inline constexpr uint64_t kHighs = 0x8080808080808080u;

inline uint64_t loadWord(const char* bytes) {
  uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

// The end of the run of bytes from `next` that `controls` leaves ordinary.
// Every control is below 32, or 255 when `with255`, so the text is looked
// at eight bytes at a time: the lowest byte flagged below 32 (or 255) is
// exactly the first such byte, and only it needs the table.
template <bool with255>
const char* ordinaryRunEnd(const char* next, const char* end, const std::array<bool, 256>& controls) {
  if constexpr (std::endian::native == std::endian::little) {
    while (end - next >= 8) {
      const uint64_t word = loadWord(next);
      uint64_t flags = (word - kOnes * 32) & ~word & kHighs;            // bytes below 32
      if constexpr (with255) flags |= (~word - kOnes) & word & kHighs;  // bytes 255
      if (flags == 0) {
        next += 8;
        continue;
      }
      next += std::countr_zero(flags) / 8;
      if (controls[static_cast<uint8_t>(*next)]) return next;
      ++next;
    }
  }
  while (next != end && !controls[static_cast<uint8_t>(*next)]) ++next;
  return next;
}

// The end of the run of `byte` from `next`.
inline const char* repeatEnd(const char* next, const char* end, uint8_t byte) {
  const uint64_t all = kOnes * byte;
  while (end - next >= 8 && loadWord(next) == all) next += 8;
  while (next != end && static_cast<uint8_t>(*next) == byte) ++next;
  return next;
}

inline constexpr uint8_t kBell = 7;
inline constexpr uint8_t kBackspace = 8;
inline constexpr uint8_t kTab = 9;
inline constexpr uint8_t kLineFeed = 10;
inline constexpr uint8_t kFormFeed = 12;
inline constexpr uint8_t kCarriageReturn = 13;

// Bytes of remote output that the console device does not simply send and
// show as a cell.
inline constexpr std::array<bool, 256> kRemoteControls = [] {
  std::array<bool, 256> controls{};
  for (uint8_t code : {kBell, kBackspace, kTab, kLineFeed, kFormFeed, kCarriageReturn, uint8_t{255}})
    controls[code] = true;
  return controls;
}();

}  // namespace common::byte_runs
