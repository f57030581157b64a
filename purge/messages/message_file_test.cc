/*
 * Tests the number rule for counts, how counts are written back into fixed fields, header validity
 * and the century given to message dates. Records are built of filler bytes, so a write outside
 * its field shows up.
 */
#include "purge/messages/message_file.h"

#include <gtest/gtest.h>

#include "platform/dos_error.h"

namespace purge {
namespace {

// Fills a whole record with `fill` and lays `text` at the field's offset; text longer than the
// field runs on into the bytes after it.
std::string recordWith(Field field, std::string_view text, char fill = 'x') {
  std::string record(kMessageRecordBytes, fill);
  record.replace(field.offset, text.size(), text);
  return record;
}

// Blanks are skipped anywhere, reading stops at the first other non-digit, an exponent counts
// ("1E2" is 100), and text with no digits gives 0.
TEST(MessageFileTest, CountFieldsReadByTheNumberRule) {
  struct Case {
    const char* text;
    int value;
  } cases[] = {
      {" 500   ", 500}, {"500    ", 500}, {"  5 0 0", 500}, {"500ABCD", 500},
      {"       ", 0},   {"ABC    ", 0},   {"1E2    ", 100}, {"-7     ", -7},
  };
  for (const Case& c : cases)
    EXPECT_EQ(readCountField(recordWith(kNextFreeRecordField, c.text), kNextFreeRecordField), c.value) << c.text;
  // 40000 does not fit in 16 bits, so the read throws DosError rather than wrapping.
  EXPECT_THROW(readCountField(recordWith(kTotalRecordsField, " 40000 "), kTotalRecordsField), dos::DosError);
}

// A count is written as a sign or blank, its digits, then blanks to seven characters; the bytes on
// both sides keep their 'x'.
TEST(MessageFileTest, PutCountOverwritesSevenCharactersOnly) {
  std::string record(kMessageRecordBytes, 'x');
  putCount(record, kNextFreeRecordField, 7);
  EXPECT_EQ(record.substr(74, 7), " 7     ");
  EXPECT_EQ(record.substr(0, 74), std::string(74, 'x'));
  EXPECT_EQ(record.substr(81), std::string(47, 'x'));
  putCount(record, kMaxMessagesField, 12345);
  EXPECT_EQ(record.substr(88, 7), " 12345 ");
  putCount(record, kTotalRecordsField, -32768);
  EXPECT_EQ(record.substr(81, 7), "-32768 ");
  EXPECT_EQ(record.size(), kMessageRecordBytes);
}

// Only a leading blank and the digits are written; the bytes after the digits keep what they had.
TEST(MessageFileTest, UserCountOverwritesOnlyItsText) {
  std::string record(kMessageRecordBytes, 'x');
  putUserCount(record, 42);
  EXPECT_EQ(record.substr(56, 5), " 42xx");
  putUserCount(record, 9999);
  EXPECT_EQ(record.substr(56, 6), " 9999x");
  putUserCount(record, 32767);  // five digits fill the field without the blank
  EXPECT_EQ(record.substr(56, 6), "32767x");
}

TEST(MessageFileTest, ControlCounts) {
  std::string record(kMessageRecordBytes, ' ');
  putCount(record, kFirstMessageRecordField, 6);
  putCount(record, kNextFreeRecordField, 300);
  putCount(record, kTotalRecordsField, 3000);
  putCount(record, kMaxMessagesField, 200);
  ControlCounts counts = readControlCounts(record);
  EXPECT_EQ(counts.firstMessageRecord, 6);
  EXPECT_EQ(counts.nextFreeRecord, 300);
  EXPECT_EQ(counts.totalRecords, 3000);
  EXPECT_EQ(counts.maxMessages, 200);
}

// Builds a blank record with only the status byte, number and record count set, the three fields
// headerValid reads.
std::string header(uint8_t status, const char* number, const char* count) {
  std::string record(kMessageRecordBytes, ' ');
  record.replace(kNumberField.offset, 4, number);
  record[kStatusField.offset] = static_cast<char>(status);
  record.replace(kRecordCountField.offset, 4, count);
  return record;
}

TEST(MessageFileTest, HeaderValidity) {
  struct Case {
    uint8_t status;
    const char* number;
    const char* count;
    bool valid;
  } cases[] = {
      {225, "  12", "   3", true},  {226, "  12", "   3", true},  {225, "   0", "   3", false},
      {225, "  12", "   1", false}, {32, "  12", "   3", false},  {227, "  12", "   3", false},
      {225, "  12", "   2", true},  {225, "    ", "   5", false}, {225, "  -4", "   5", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(headerValid(header(c.status, c.number, c.count)), c.valid)
        << int(c.status) << " " << c.number << " " << c.count;
}

TEST(MessageFileTest, MessageDateTakesItsCenturyFromTheYear) {
  EXPECT_EQ(messageDate(recordWith(kDateField, "12-31-99")), "12-31-1999");
  EXPECT_EQ(messageDate(recordWith(kDateField, "01-01-00")), "01-01-2000");
  EXPECT_EQ(messageDate(recordWith(kDateField, "11-01-26")), "11-01-2026");
}

}  // namespace
}  // namespace purge
