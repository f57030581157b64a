/*
 * Checks byte for byte that name and location records are encoded as laid out, that a reused
 * buffer keeps nothing from an earlier record, and that location text read back from a line loses
 * its padding and terminator.
 */
#include "fileindex/index_records.h"

#include <gtest/gtest.h>

namespace fileindex {
namespace {

TEST(NameRecord, NameLeftAndNumberRightJustified) {
  struct Case {
    std::string name;
    int location;
    std::string bytes;
  };
  // Cases cover numbers of one to three digits and zero. "COMMAND.COM " is exactly 12 bytes,
  // "VERYLONGNAME.TXT" is cut at 12, and an empty name leaves the name field all blanks.
  const Case cases[] = {
      {"GAME.ZIP", 1, "GAME.ZIP       1\r\n"}, {"COMMAND.COM ", 0, "COMMAND.COM    0\r\n"},
      {"README", 7, "README         7\r\n"},   {"X", 10, "X             10\r\n"},
      {"X", 99, "X             99\r\n"},       {"X", 100, "X            100\r\n"},
      {"X", 999, "X            999\r\n"},      {"VERYLONGNAME.TXT", 42, "VERYLONGNAME  42\r\n"},  // cut to 12
      {"", 3, "               3\r\n"},
  };
  for (const Case& c : cases) {
    std::string record;
    encodeNameRecord(record, c.name, c.location);
    EXPECT_EQ(record, c.bytes) << c.name << " " << c.location;
  }
}

// The second call uses a shorter name and a shorter number, so leftover bytes in either field
// would show in the result.
TEST(NameRecord, BufferReusedWithoutLeftovers) {
  std::string record;
  encodeNameRecord(record, "LONGERNAME.X", 123);
  encodeNameRecord(record, "A", 4);
  EXPECT_EQ(record, "A              4\r\n");
}

TEST(LocationRecord, TextPaddedTo63ThenDotCrLf) {
  std::string record;
  encodeLocationRecord(record, "C:\\FILES\\");
  EXPECT_EQ(record, "C:\\FILES\\" + std::string(54, ' ') + ".\r\n");
  ASSERT_EQ(record.size(), kLocationRecordLength);

  // A 74-byte text, cut to its first 63 bytes.
  const std::string longText = "D:\\" + std::string(70, 'A') + "\\";
  encodeLocationRecord(record, longText);
  EXPECT_EQ(record, longText.substr(0, 63) + ".\r\n");
}

TEST(LocationRecord, TextFromALineOfTheFile) {
  struct Case {
    std::string line;
    std::string text;
  };
  // Cases include a short line with no terminator, which is still trimmed at both ends, and a line
  // of blanks and an empty line, both of which give an empty text.
  const Case cases[] = {
      {"C:\\FILES\\" + std::string(54, ' ') + ".", "C:\\FILES\\"},
      {std::string(63, 'B') + ".", std::string(63, 'B')},
      {"  D:\\UP\\   ", "D:\\UP\\"},  // short line, blanks around
      {std::string(63, ' ') + ".", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(locationFromLine(c.line), c.text) << c.line;
}

}  // namespace
}  // namespace fileindex
