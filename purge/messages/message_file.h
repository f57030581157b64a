// The host's message file: fixed 128-byte records numbered from 1.
//
//   record 1                                   control record
//   2 .. firstMessageRecord - 1                node records (not interpreted)
//   firstMessageRecord .. nextFreeRecord - 1   messages, one after the other
//   nextFreeRecord .. totalRecords             free records
//
// The control record's layout and the record fields are in core/record.h.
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
// Numbers are decimal text, read by the number rule (overflow of 16 bits:
// DosError 6).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "purge/core/record.h"

namespace purge {

// The message file's name for the record length.
inline constexpr size_t kMessageRecordBytes = kRecordBytes;

inline constexpr Field kMarkField{0, 1};
inline constexpr Field kShownNumberField{0, 5};
inline constexpr Field kNumberField{1, 4};
inline constexpr Field kSenderField{5, 31};
inline constexpr Field kAddresseeField{36, 21};
inline constexpr Field kDateField{67, 8};
inline constexpr Field kSubjectFirstField{75, 1};
inline constexpr Field kStatusField{115, 1};
inline constexpr Field kRecordCountField{116, 4};

static_assert(kRecordCountField.offset + kRecordCountField.width == 120);
static_assert(kSenderField.offset + kSenderField.width == kAddresseeField.offset);
static_assert(kAddresseeField.offset + kAddresseeField.width == 57);

inline constexpr uint8_t kActiveStatus = 225;
inline constexpr uint8_t kKilledStatus = 226;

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
