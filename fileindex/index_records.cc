/*
 * Encodes the two fixed-length index records into a string the caller owns, and reads location
 * text back from a line of a location file. encodeNameRecord lays down a whole 18-byte name
 * record. putNameField can then rewrite only its name field for the next name of the same
 * location. locationFromLine reverses the blank padding that encodeLocationRecord adds.
 */
#include "fileindex/index_records.h"

#include <algorithm>
#include <cstring>

#include "common/text.h"

namespace fileindex {

void encodeNameRecord(std::string& record, std::string_view name, int location) {
  // The record's room is reused: a run encodes one per entry.
  record.resize(kNameRecordLength);
  putNameField(record, name);
  char* bytes = record.data();
  // resize keeps a reused record's old bytes, so the whole number field is blanked first: after
  // 123, encoding 4 leaves "   4", not "124".
  std::memset(bytes + kNumberOffset, ' ', kNumberWidth);
  // Right-justified digits, written from the last column leftwards.
  size_t column = kNumberOffset + kNumberWidth;
  int value = location;
  // The do-while writes at least one digit, so location 0 gives "0". The column test keeps every
  // digit inside the four-byte field.
  do {
    bytes[--column] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0 && column > kNumberOffset);
  bytes[kNameEndOffset] = '\r';
  bytes[kNameEndOffset + 1] = '\n';
}

void putNameField(std::string& record, std::string_view name) {
  char* bytes = record.data() + kNameOffset;
  // A name of more than 12 bytes is cut. A shorter one is blank-padded: "README" gets six blanks.
  const size_t nameBytes = std::min(name.size(), kNameWidth);
  std::memcpy(bytes, name.data(), nameBytes);
  std::memset(bytes + nameBytes, ' ', kNameWidth - nameBytes);
}

void encodeLocationRecord(std::string& record, std::string_view location) {
  // assign rewrites every byte, so no text from an earlier, longer location survives.
  record.assign(kLocationRecordLength, ' ');
  const size_t textBytes = std::min(location.size(), kLocationWidth);
  std::copy_n(location.begin(), textBytes, record.begin() + kLocationOffset);
  record[kTerminatorOffset] = '.';
  record[kLocationEndOffset] = '\r';
  record[kLocationEndOffset + 1] = '\n';
}

std::string locationFromLine(std::string_view line) {
  // Taking at most 63 bytes drops the "." terminator and anything after it. Shorter lines pass
  // whole before the blanks are trimmed.
  return common::trimBlanks(line.substr(0, std::min(line.size(), kLocationWidth)));
}

}  // namespace fileindex
