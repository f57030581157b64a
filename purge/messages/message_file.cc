/*
 * Decodes the fields of a message header record and judges whether the record can be a message
 * header.
 */
#include "purge/messages/message_file.h"

#include "purge/core/calendar.h"

namespace purge {

uint8_t headerStatus(std::string_view header) {
  std::string_view status = fieldText(header, kStatusField);
  return status.empty() ? 0 : static_cast<uint8_t>(status[0]);
}

int16_t headerNumber(std::string_view header) { return readCountField(header, kNumberField); }

int16_t headerRecordCount(std::string_view header) { return readCountField(header, kRecordCountField); }

bool headerValid(std::string_view header) {
  uint8_t status = headerStatus(header);
  // A status other than active or killed stops the check before the number and count are read, so
  // those cannot throw.
  return (status == kActiveStatus || status == kKilledStatus) && headerNumber(header) >= 1 &&
         headerRecordCount(header) >= 2;
}

std::string messageDate(std::string_view header) { return storedDateText(fieldText(header, kDateField)); }

}  // namespace purge
