/*
 * Tests the index files: rounding of record counts, opening, location lookup and numbering, name
 * records, the 999-location limit, write failures and loading existing locations. openIndex from
 * the fixture opens FIDX.DEF and LIDX.DEF; names() and locations() read their records back.
 */
#include "fileindex/index_files.h"

#include <gtest/gtest.h>

#include "common/console.h"
#include "fileindex/test_fixture.h"

namespace fileindex {
namespace {

using Index = IndexFixture;

std::string locationLines(int count) {
  std::string bytes;
  std::string record;
  for (int i = 1; i <= count; ++i) {
    encodeLocationRecord(record, "C:\\D" + std::to_string(i) + "\\");
    bytes += record;
  }
  return bytes;
}

TEST(RoundedCount, NearestWholeRecordHalvesToEven) {
  struct Case {
    uint64_t length, recordLength;
    int64_t count;
  };
  // For example 27/18 is 1 rest 9; twice the rest equals 18 and 1 is odd, so 2; 45/18 is 2 rest 9
  // with 2 even, so 2; 99/66 is 1 rest 33, odd, so 2.
  const Case cases[] = {
      {0, 18, 0},  {18, 18, 1}, {17, 18, 1}, {8, 18, 0},  {9, 18, 0},   // 0.5 -> 0
      {27, 18, 2},                                                      // 1.5 -> 2
      {45, 18, 2},                                                      // 2.5 -> 2
      {46, 18, 3}, {32, 66, 0}, {33, 66, 0}, {34, 66, 1}, {99, 66, 2},  // 1.5 -> 2
  };
  for (const Case& c : cases) {
    EXPECT_EQ(roundedCount(c.length, c.recordLength), c.count) << c.length << "/" << c.recordLength;
  }
}

// Both files are absent before openIndex, so both are created; nothing is loaded and no location
// is current.
TEST_F(Index, OpenCreatesBothFilesEmpty) {
  openIndex();
  EXPECT_TRUE(hasFile("FIDX.DEF"));
  EXPECT_TRUE(hasFile("LIDX.DEF"));
  EXPECT_EQ(index.nameCount, 0);
  EXPECT_EQ(index.locationCount, 0);
  EXPECT_EQ(index.currentLocation, 0);
}

TEST_F(Index, NewLocationsNumberedInOrderAndWrittenAtOnce) {
  openIndex();
  lookupLocation(index, "C:\\A\\");
  writeNameRecord(index, "ONE.TXT");
  EXPECT_EQ(locations(), (std::vector<std::string>{"C:\\A\\"}));
  EXPECT_EQ(names(), (std::vector<std::string>{nameRec("ONE.TXT", 1)}));

  lookupLocation(index, "C:\\B\\");
  writeNameRecord(index, "TWO.TXT");
  lookupLocation(index, "C:\\A\\");  // found again: no new record
  writeNameRecord(index, "THREE.TXT");
  // Lowercase text is a different location, so it becomes number 3.
  lookupLocation(index, "c:\\a\\");  // the comparison is exact
  writeNameRecord(index, "FOUR.TXT");

  EXPECT_EQ(locations(), (std::vector<std::string>{"C:\\A\\", "C:\\B\\", "c:\\a\\"}));
  EXPECT_EQ(names(), (std::vector<std::string>{nameRec("ONE.TXT", 1), nameRec("TWO.TXT", 2), nameRec("THREE.TXT", 1),
                                               nameRec("FOUR.TXT", 3)}));
}

TEST_F(Index, SameLocationAgainWritesNothing) {
  openIndex();
  lookupLocation(index, "C:\\A\\");
  // The write count before the repeated lookups.
  const int writes = platform.fault(dos::FakeCall::write).calls;
  // Each repeat matches the current location at once and writes nothing.
  for (int i = 0; i < 5; ++i) lookupLocation(index, "C:\\A\\");
  EXPECT_EQ(platform.fault(dos::FakeCall::write).calls, writes);
  EXPECT_EQ(index.locationCount, 1);
}

TEST_F(Index, NameBeforeAnyLocationCarriesZero) {
  openIndex();
  writeNameRecord(index, "LOOSE.TXT");
  // The empty text matches slot 0, which is already current, so no location record is written.
  lookupLocation(index, "");  // the empty text is slot 0, the current one
  writeNameRecord(index, "AGAIN.TXT");
  EXPECT_EQ(names(), (std::vector<std::string>{nameRec("LOOSE.TXT", 0), nameRec("AGAIN.TXT", 0)}));
  EXPECT_TRUE(file("LIDX.DEF").empty());
}

TEST_F(Index, LongLocationCutTo63) {
  openIndex();
  // The text is 84 characters; only the first 63 are stored in the record.
  const std::string longText = "C:\\" + std::string(80, 'X') + "\\";
  lookupLocation(index, longText);
  EXPECT_EQ(locations(), (std::vector<std::string>{longText.substr(0, 63)}));
}

TEST_F(Index, ExistingFilesContinueAtRoundedCounts) {
  // A 16-byte record plus CR LF is 18 bytes, plus 9 bytes is 27, or 1.5 records, which rounds to
  // 2.
  addFile("FIDX.DEF", nameRec("OLD.TXT", 1) + "\r\n" + "JUNK1234X");  // 27 bytes: 1.5 records
  addFile("LIDX.DEF", locationLines(2));
  openIndex();
  EXPECT_EQ(index.nameCount, 2);
  EXPECT_EQ(index.locationCount, 2);
  // No lookup has been made, so NEW.TXT carries location 0.
  writeNameRecord(index, "NEW.TXT");
  // Record 3 lies at byte 36; the bytes between stay as the file left them.
  const std::string& bytes = file("FIDX.DEF");
  ASSERT_EQ(bytes.size(), 54u);
  // Record 3 starts at (3 - 1) * 18 = 36 and ends the file at 54 bytes.
  EXPECT_EQ(bytes.substr(36), nameRec("NEW.TXT", 0) + "\r\n");
}

TEST_F(Index, CountsGoPast32767WithoutWrapping) {
  // 40,000 records of 18 bytes: the count is held in 64 bits, so it passes 32767 unchanged.
  addFile("FIDX.DEF", std::string(40'000 * kNameRecordLength, 'N'));
  openIndex();
  EXPECT_EQ(index.nameCount, 40'000);
  writeNameRecord(index, "LAST.TXT");
  const std::string& bytes = file("FIDX.DEF");
  ASSERT_EQ(bytes.size(), 40'001 * kNameRecordLength);
  EXPECT_EQ(bytes.substr(40'000 * kNameRecordLength, 16), nameRec("LAST.TXT", 0));
}

TEST_F(Index, NineHundredNinetyNineLocationsThenAClearStop) {
  openIndex();
  // Fills every slot from 1 to 999.
  for (int i = 1; i <= kMaxLocations; ++i) lookupLocation(index, "C:\\D" + std::to_string(i) + "\\");
  writeNameRecord(index, "LAST.TXT");
  EXPECT_EQ(names().back(), nameRec("LAST.TXT", 999));

  // With no slot left for the search's sentinel, known locations still match.
  lookupLocation(index, "C:\\D500\\");
  // Found through the map of known texts, without adding a location.
  EXPECT_EQ(index.currentLocation, 500);
  lookupLocation(index, "C:\\D999\\");
  EXPECT_EQ(index.currentLocation, 999);

  // Location 1000 is refused before anything is written: still 999 locations, and the current
  // location is unchanged.
  EXPECT_THROW(lookupLocation(index, "C:\\ONE-TOO-MANY\\"), LocationLimitError);
  EXPECT_EQ(locations().size(), 999u);
  EXPECT_EQ(names().size(), 1u);
  EXPECT_EQ(index.currentLocation, 999);
}

TEST_F(Index, WriteFailureKeepsEarlierRecords) {
  openIndex();
  lookupLocation(index, "C:\\A\\");
  writeNameRecord(index, "ONE.TXT");
  // The next write call fails, so the second name record is never written.
  platform.fault(dos::FakeCall::write).failAt = platform.fault(dos::FakeCall::write).calls + 1;
  try {
    writeNameRecord(index, "TWO.TXT");
    FAIL() << "no error";
  } catch (const dos::DosError& error) {
    EXPECT_EQ(error.number, dos::kDiskFull);
  }
  // The first record stays intact, and the failed one adds no bytes.
  EXPECT_EQ(names(), (std::vector<std::string>{nameRec("ONE.TXT", 1)}));
}

// A line console on the fake platform; screen() closes it and returns everything the platform has
// shown.
struct LoadLocations : IndexFixture {
  common::Console console;
  void SetUp() override { common::consoleOpen(console, platform, common::ScreenKind::lines, 25); }
  std::string screen() {
    common::consoleClose(console);
    return platform.output;
  }
};

TEST_F(LoadLocations, FillsTableAndReportsCount) {
  addFile("LIDX.DEF", locationLines(12));
  // Loaded before openIndex, the order add mode uses.
  loadLocations(index, platform, console, "LIDX.DEF");
  EXPECT_EQ(screen(), "Loading existing locations...\n 12 locations loaded\n");
  EXPECT_EQ(index.table[1], "C:\\D1\\");
  EXPECT_EQ(index.table[12], "C:\\D12\\");

  openIndex();
  lookupLocation(index, "C:\\D7\\");
  writeNameRecord(index, "SEVEN.TXT");
  lookupLocation(index, "C:\\NEW\\");
  writeNameRecord(index, "NEW.TXT");
  // D7 keeps its loaded number 7; the new location gets 13 because openIndex counted 12 location
  // records.
  EXPECT_EQ(names(), (std::vector<std::string>{nameRec("SEVEN.TXT", 7), nameRec("NEW.TXT", 13)}));
  EXPECT_EQ(locations().size(), 13u);
}

TEST_F(LoadLocations, EmptyFileLoadsZero) {
  addFile("LIDX.DEF", "");
  loadLocations(index, platform, console, "LIDX.DEF");
  EXPECT_EQ(screen(), "Loading existing locations...\n 0 locations loaded\n");
}

// A missing file throws file-not-found before either line is printed, and it is not created.
TEST_F(LoadLocations, MissingFileFailsBeforePrintingAnything) {
  try {
    loadLocations(index, platform, console, "LIDX.DEF");
    FAIL() << "no error";
  } catch (const dos::DosError& error) {
    EXPECT_EQ(error.number, dos::kFileNotFound);
  }
  EXPECT_EQ(screen(), "");
  EXPECT_FALSE(hasFile("LIDX.DEF"));
}

// 999 lines load; 1000 lines exceed the table and throw.
TEST_F(LoadLocations, MoreThan999LinesStops) {
  addFile("LIDX.DEF", locationLines(999));
  loadLocations(index, platform, console, "LIDX.DEF");
  addFile("LIDX.DEF", locationLines(1000));
  EXPECT_THROW(loadLocations(index, platform, console, "LIDX.DEF"), LocationLimitError);
}

}  // namespace
}  // namespace fileindex
