// The 128-byte records of the files bx-sweep purges, and what both purges
// read or write of them: fields by position, counts as decimal text, and the
// message file's control record (record 1), whose user count the user purge
// updates and whose other counts lay out the message file.
//
// Control record (positions from 1; every other byte is carried unchanged):
//   pos  width  field
//   57    5     userCountField      users counted by the last user purge, + 1
//   68    7     firstMessageRecord
//   75    7     nextFreeRecord      one past the last record in use
//   82    7     totalRecords        records the file is laid out for
//   89    7     maxMessages
//
// Counts are decimal text, read by the number rule (overflow of 16 bits:
// DosError 6). A count is written as its text with the sign position,
// blank-padded to 7 characters, in place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace purge {

// Message file and users file records.
inline constexpr size_t kRecordBytes = 128;

// A field: byte offset (position - 1) and width.
struct Field {
  size_t offset;
  size_t width;
};

inline constexpr Field kUserCountField{56, 5};
inline constexpr Field kFirstMessageRecordField{67, 7};
inline constexpr Field kNextFreeRecordField{74, 7};
inline constexpr Field kTotalRecordsField{81, 7};
inline constexpr Field kMaxMessagesField{88, 7};

inline constexpr size_t kCountTextWidth = 7;

static_assert(kMaxMessagesField.offset + kMaxMessagesField.width <= kRecordBytes);

struct ControlCounts {
  int16_t firstMessageRecord = 0;
  int16_t nextFreeRecord = 0;
  int16_t totalRecords = 0;
  int16_t maxMessages = 0;
};

// The field's bytes (fewer when the record is short).
std::string_view fieldText(std::string_view record, Field field);

// A numeric text field by the number rule; throws DosError 6 past 16 bits.
int16_t readCountField(std::string_view record, Field field);
// The four counts of a control record.
ControlCounts readControlCounts(std::string_view record);
// Writes value as a count: " 500   ", " 12345 " (7 characters), in place.
void putCount(std::string& record, Field field, int64_t value);
// Writes value with its sign position over as many positions of
// userCountField as the text has; the rest keep their bytes. A value of five
// digits fills the field without its sign position.
void putUserCount(std::string& record, int64_t value);

}  // namespace purge
