// The two index files that the host searches for files: the name file
// (FIDX.DEF) and the location file (LIDX.DEF). Both are files of fixed-length
// records numbered from 1, without a header; every record ends in CR LF, so
// either file also reads as text, one record a line.
//
// NameRecord, 18 bytes (record n at byte (n - 1) * 18):
//   offset  width  content
//        0     12  file name in capitals, left-justified, blank-padded, cut to 12
//       12      4  location number in decimal, right-justified, blank-padded, no sign
//       16      2  CR LF
//
// LocationRecord, 66 bytes (record n is location number n):
//   offset  width  content
//        0     63  location text (C:\FILES\), left-justified, blank-padded, cut to 63
//       63      1  "."
//       64      2  CR LF
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace fileindex {

inline constexpr size_t kNameOffset = 0;
inline constexpr size_t kNameWidth = 12;
inline constexpr size_t kNumberOffset = 12;
inline constexpr size_t kNumberWidth = 4;
inline constexpr size_t kNameEndOffset = 16;
inline constexpr size_t kNameRecordLength = 18;
static_assert(kNameOffset + kNameWidth == kNumberOffset);
static_assert(kNumberOffset + kNumberWidth == kNameEndOffset);
static_assert(kNameEndOffset + 2 == kNameRecordLength);

inline constexpr size_t kLocationOffset = 0;
inline constexpr size_t kLocationWidth = 63;
inline constexpr size_t kTerminatorOffset = 63;
inline constexpr size_t kLocationEndOffset = 64;
inline constexpr size_t kLocationRecordLength = 66;
static_assert(kLocationOffset + kLocationWidth == kTerminatorOffset);
static_assert(kTerminatorOffset + 1 == kLocationEndOffset);
static_assert(kLocationEndOffset + 2 == kLocationRecordLength);

// The highest location number: the number field holds four digits, and the
// location table has 999 slots behind the empty slot 0.
inline constexpr int kMaxLocations = 999;

// Fills `record` (resized to 18 bytes) with a name record: the name's first 12
// bytes and the location number (0 to 9999) right-justified.
void encodeNameRecord(std::string& record, std::string_view name, int location);
// Fills only the name field of a name record made by encodeNameRecord: for
// the next name of the same location.
void putNameField(std::string& record, std::string_view name);

// Fills `record` (resized to 66 bytes) with a location record: the text's first
// 63 bytes, ".", CR LF.
void encodeLocationRecord(std::string& record, std::string_view location);

// The location text held in one line of a location file: its first 63 bytes
// (everything before the "." terminator) without blanks at either end.
std::string locationFromLine(std::string_view line);

}  // namespace fileindex
