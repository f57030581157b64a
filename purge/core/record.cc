/*
 * Reads and writes numeric count fields at fixed offsets in a record's text. readControlCounts
 * reads four counts from the control record. putCount and putUserCount write formatted numbers
 * into a record, first padding a short record with spaces.
 */
#include "purge/core/record.h"

#include <algorithm>

#include "common/numbers.h"
#include "purge/core/options.h"

namespace purge {

std::string_view fieldText(std::string_view record, Field field) {
  // substr clamps at the record's end, so a field cut short by the record yields shorter text; one
  // past the end yields empty text.
  if (field.offset >= record.size()) return {};
  return record.substr(field.offset, field.width);
}

int16_t readCountField(std::string_view record, Field field) { return readNumberField(fieldText(record, field)); }

ControlCounts readControlCounts(std::string_view record) {
  ControlCounts counts;
  counts.firstMessageRecord = readCountField(record, kFirstMessageRecordField);
  counts.nextFreeRecord = readCountField(record, kNextFreeRecordField);
  counts.totalRecords = readCountField(record, kTotalRecordsField);
  counts.maxMessages = readCountField(record, kMaxMessagesField);
  return counts;
}

void putCount(std::string& record, Field field, int64_t value) {
  std::string text = common::formatInteger(value);
  // Padded with trailing spaces to at least kCountTextWidth but never truncated, so a longer
  // number overwrites the bytes past the width.
  text.resize(std::max(kCountTextWidth, text.size()), ' ');
  if (record.size() < field.offset + text.size()) record.resize(field.offset + text.size(), ' ');
  record.replace(field.offset, text.size(), text);
}

void putUserCount(std::string& record, int64_t value) {
  std::string text = common::formatInteger(value);
  // Five digits fill the field without the sign position; cutting the last
  // digit instead would tell the host a tenth of its users.
  if (text.size() > kUserCountField.width && text[0] == ' ') text.erase(0, 1);
  // For example, " 12345" loses its leading space and fits; " 123456" is cut to its first digits.
  text.resize(std::min(text.size(), kUserCountField.width));
  if (record.size() < kUserCountField.offset + text.size()) record.resize(kUserCountField.offset + text.size(), ' ');
  record.replace(kUserCountField.offset, text.size(), text);
}

}  // namespace purge
