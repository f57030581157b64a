// The host's message file: fixed 128-byte records numbered from 1.
//
//   record 1                                   control record
//   2 .. firstMessageRecord - 1                node records (not interpreted)
//   firstMessageRecord .. nextFreeRecord - 1   messages, one after the other
//   nextFreeRecord .. totalRecords             free records
//
// Control record (positions from 1; every other byte is carried unchanged):
//   pos  width  field
//   57    5     userCountField      users counted by the last user purge, + 1
//   68    7     firstMessageRecord
//   75    7     nextFreeRecord      one past the last record in use
//   82    7     totalRecords        records the file is laid out for
//   89    7     maxMessages
//
// Message header record (a header and its text records form one message):
//   pos  width  field
//   1     1     mark                "*": subject to the read check
//   1     5     shown number        shown after "Msg #" as it stands
//   2     4     number
//   6    31     sender
//   37   21     addressee
//   68    8     date                mm-dd-yy
//   76    1     subjectFirst
//   116   1     status              225 active, 226 killed, else damaged
//   117   4     recordCount         records of the message, header included
//
// Counts and numbers are decimal text, read by the number rule (overflow of
// 16 bits: DosError 6). A count is written as its text with the sign
// position, blank-padded to 7 characters, in place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace purge {

inline constexpr size_t kMessageRecordBytes = 128;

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

inline constexpr Field kMarkField{0, 1};
inline constexpr Field kShownNumberField{0, 5};
inline constexpr Field kNumberField{1, 4};
inline constexpr Field kSenderField{5, 31};
inline constexpr Field kAddresseeField{36, 21};
inline constexpr Field kDateField{67, 8};
inline constexpr Field kSubjectFirstField{75, 1};
inline constexpr Field kStatusField{115, 1};
inline constexpr Field kRecordCountField{116, 4};

inline constexpr size_t kCountTextWidth = 7;

static_assert(kMaxMessagesField.offset + kMaxMessagesField.width <= kMessageRecordBytes);
static_assert(kRecordCountField.offset + kRecordCountField.width == 120);
static_assert(kSenderField.offset + kSenderField.width == kAddresseeField.offset);
static_assert(kAddresseeField.offset + kAddresseeField.width == 57);

inline constexpr uint8_t kActiveStatus = 225;
inline constexpr uint8_t kKilledStatus = 226;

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

// Header fields.
uint8_t headerStatus(std::string_view header);
int16_t headerNumber(std::string_view header);       // DosError 6 past 16 bits
int16_t headerRecordCount(std::string_view header);  // DosError 6 past 16 bits
// Status 225 or 226, number at least 1, record count at least 2.
bool headerValid(std::string_view header);

// The header's date as a date text for the day count, "mm-dd-yyyy": its year
// yy is 20yy for 00-79 and 19yy for 80-99.
std::string messageDate(std::string_view header);

}  // namespace purge
