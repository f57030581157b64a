// A message file built in memory for the unit tests: a script of messages
// (addMessage, killMessage, addDamagedRecord, corruptByte) turned into bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "purge/messages/message_file.h"

namespace purge {

struct TestMessageFile {
  int nodes = 2;
  int freeRecords = 5;  // blank records after the message area
  int maxMessages = 100;
  int totalOverride = 0;  // totalRecords when not 0
  int nextFreeOverride = 0;
  std::vector<std::string> area;    // records of the message area, in order
  std::vector<size_t> headerIndex;  // area index of each message's header
  std::vector<int> recordCounts;    // records of each message
  int lastNumber = 0;

  int firstMessageRecord() const { return nodes + 2; }
  int nextFreeRecord() const {
    return nextFreeOverride ? nextFreeOverride : firstMessageRecord() + static_cast<int>(area.size());
  }
  int totalRecords() const { return totalOverride ? totalOverride : nextFreeRecord() - 1 + freeRecords; }
  // Record number of message i's header (i from 0).
  int headerRecord(size_t i) const { return firstMessageRecord() + static_cast<int>(headerIndex[i]); }

  // Adds an active message of `count` records; returns its index.
  size_t addMessage(int count, std::string date = "12-12-26", int number = 0, char mark = ' ') {
    number = number ? number : lastNumber + 1;
    lastNumber = number;
    std::string header(kMessageRecordBytes, ' ');
    header[0] = mark;
    std::string numberText = std::to_string(number);
    header.replace(1 + 4 - numberText.size(), numberText.size(), numberText);
    header.replace(kSenderField.offset, 10, "JOHN SMITH");
    header.replace(kAddresseeField.offset, 10, "MARY JONES");
    header.replace(kDateField.offset, 8, date);
    header.replace(kSubjectFirstField.offset, 11, "Hello there");
    header[kStatusField.offset] = static_cast<char>(kActiveStatus);
    std::string countText = std::to_string(count);
    header.replace(kRecordCountField.offset + 4 - countText.size(), countText.size(), countText);
    header.replace(120, 8, "tail\x01\x02\xFE\xFF");
    headerIndex.push_back(area.size());
    recordCounts.push_back(count);
    area.push_back(header);
    for (int k = 1; k < count; ++k) {
      std::string text = "message " + std::to_string(number) + " record " + std::to_string(k) + " ";
      while (text.size() < kMessageRecordBytes) text += static_cast<char>('a' + (text.size() + k) % 26);
      text[5] = static_cast<char>(0x82);
      area.push_back(text);
    }
    return headerIndex.size() - 1;
  }
  void killMessage(size_t i) { area[headerIndex[i]][kStatusField.offset] = static_cast<char>(kKilledStatus); }
  void addDamagedRecord() {
    std::string record(kMessageRecordBytes, '?');
    record[kStatusField.offset] = ' ';
    area.push_back(record);
  }
  // Sets the byte at `position` (from 1) of area record `recordNumber`.
  void corruptByte(int recordNumber, int position, char byte) {
    area[static_cast<size_t>(recordNumber - firstMessageRecord())][static_cast<size_t>(position - 1)] = byte;
  }

  std::string controlRecord() const {
    std::string control(kMessageRecordBytes, 'c');
    control.replace(0, 12, "CONTROL DATA");
    putCount(control, kFirstMessageRecordField, firstMessageRecord());
    putCount(control, kNextFreeRecordField, nextFreeRecord());
    putCount(control, kTotalRecordsField, totalRecords());
    putCount(control, kMaxMessagesField, maxMessages);
    return control;
  }
  std::string nodeRecord(int n) const { return std::string(kMessageRecordBytes, static_cast<char>('0' + n)); }
  // The records of message i, header first.
  std::string messageBytes(size_t i) const {
    std::string bytes;
    for (int k = 0; k < recordCounts[i]; ++k) bytes += area[headerIndex[i] + static_cast<size_t>(k)];
    return bytes;
  }
  std::string bytes() const {
    std::string file = controlRecord();
    for (int n = 1; n <= nodes; ++n) file += nodeRecord(n);
    for (const std::string& record : area) file += record;
    int written = firstMessageRecord() - 1 + static_cast<int>(area.size());
    for (int r = written + 1; r <= totalRecords(); ++r) file += std::string(kMessageRecordBytes, ' ');
    return file;
  }
};

}  // namespace purge
