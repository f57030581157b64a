// Fast scanning of output text for the few bytes that are not plain cells.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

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
// at sixteen or eight bytes at a time: only the bytes flagged below 32 (or
// 255) need the table.
template <bool with255>
const char* ordinaryRunEnd(const char* next, const char* end, const std::array<bool, 256>& controls) {
#ifdef __SSE2__
  // Sixteen bytes at a time: a byte at most 31 (or 255) sets its bit in the
  // mask, and only such bytes need the table.
  const __m128i highestPlain = _mm_set1_epi8(31);
  while (end - next >= 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(next));
    __m128i flagged = _mm_cmpeq_epi8(_mm_min_epu8(bytes, highestPlain), bytes);
    if constexpr (with255) flagged = _mm_or_si128(flagged, _mm_cmpeq_epi8(bytes, _mm_set1_epi8(-1)));
    auto mask = static_cast<unsigned>(_mm_movemask_epi8(flagged));
    while (mask != 0) {
      const char* at = next + std::countr_zero(mask);
      if (controls[static_cast<uint8_t>(*at)]) return at;
      mask &= mask - 1;
    }
    next += 16;
  }
#endif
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
#ifdef __SSE2__
  const __m128i all16 = _mm_set1_epi8(static_cast<char>(byte));
  while (end - next >= 16) {
    const auto mask = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(next)), all16)));
    if (mask != 0xFFFF) return next + std::countr_one(mask);
    next += 16;
  }
#endif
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
