/*
 * Tests check the header's line table against the documented counts, the item types at sample
 * places, and how each type and a whole line are formatted. They also check each adjustment group
 * on its own and the full write through the fake platform. Its files map gives back the written
 * bytes, and its fault setting makes a write call fail.
 */
#include "confconvert/config_file.h"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/fake_platform.h"

namespace confconvert {
namespace {

TEST(Layout, FourteenLinesOf315TypedItems) {
  const int counts[kLineCount] = {32, 18, 18, 20, 20, 32, 18, 19, 12, 39, 18, 26, 23, 20};
  int total = 0;
  for (int line = 1; line <= kLineCount; ++line) {
    EXPECT_EQ(static_cast<int>(kLineTypes[line - 1].size()), counts[line - 1]) << "line " << line;
    EXPECT_EQ(kLineFirstItem[line - 1], total + 1) << "line " << line;
    total += counts[line - 1];
  }
  EXPECT_EQ(total, kItemCount);
}

TEST(Layout, ItemTypesAtTheirPlaces) {
  struct Case {
    int item;
    ItemType type;
  };
  const Case cases[] = {
      {1, ItemType::text},      {7, ItemType::integer},   {10, ItemType::single},  {32, ItemType::text},
      {42, ItemType::integer},  {67, ItemType::single},   {69, ItemType::integer}, {133, ItemType::single},
      {136, ItemType::text},    {153, ItemType::text},    {200, ItemType::text},   {213, ItemType::integer},
      {219, ItemType::integer}, {220, ItemType::text},    {228, ItemType::text},   {251, ItemType::integer},
      {255, ItemType::text},    {267, ItemType::integer}, {295, ItemType::text},   {305, ItemType::text},
      {312, ItemType::integer}, {315, ItemType::text},
  };
  for (const Case& c : cases) EXPECT_EQ(itemType(c.item), c.type) << "item " << c.item;
  int singles = 0;
  for (int item = 1; item <= kItemCount; ++item) singles += itemType(item) == ItemType::single;
  EXPECT_EQ(singles, 3) << "items 10, 67 and 133";
}

TEST(Format, ItemsAsTheFileWritesThem) {
  ConfigItems c;
  struct IntegerCase {
    int16_t value;
    const char* text;
  };
  // Both ends of the 16-bit range, with a minus sign on negatives.
  for (IntegerCase k : {IntegerCase{-1, "-1"}, {0, "0"}, {32767, "32767"}, {-32768, "-32768"}, {705, "705"}}) {
    integer(c, 7) = k.value;
    EXPECT_EQ(formatItem(c, 7), k.text);
  }
  struct SingleCase {
    float value;
    const char* text;
  };
  // Singles drop the leading zero and switch to an exponent past seven significant digits:
  // 12345678 rounds to 1.234568E+07, and 1e-7 still prints in full while 1e-8 does not.
  const SingleCase singles[] = {
      {0.5f, ".5"},
      {2.0f, "2"},
      {1.25f, "1.25"},
      {1.5e8f, "1.5E+08"},
      {-0.5f, "-.5"},
      {0.0f, "0"},
      {12345678.0f, "1.234568E+07"},
      {1e-8f, "1E-08"},
      {1e-7f, ".0000001"},
      {1234567.0f, "1234567"},
  };
  for (SingleCase k : singles) {
    single(c, 10) = k.value;
    EXPECT_EQ(formatItem(c, 10), k.text) << k.value;
  }
  text(c, 2) = "A,B \"C";
  EXPECT_EQ(formatItem(c, 2), "\"A,B \"C\"") << "texts are written unchanged";
  text(c, 2) = "";
  EXPECT_EQ(formatItem(c, 2), "\"\"");
}

TEST(Format, LineSeparatesItemsByCommasOnly) {
  ConfigItems c;
  text(c, 296) = "A:";
  for (int item = 297; item <= 315; ++item) {
    if (itemType(item) == ItemType::integer) integer(c, item) = static_cast<int16_t>(item - 300);
  }
  EXPECT_EQ(formatLine(c, 14), "\"A:\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",6,7,8,9,10,11,12,\"\",\"\",\"\"");
  EXPECT_EQ(formatLine(c, 9), "\"\",\"\",\"\",\"\",0,0,\"\",0,0,\"\",0,0");
}

// Writes `c` through the fake platform and returns the file's bytes.
struct WriteFixture : ::testing::Test {
  dos::FakePlatform platform;
  ConfigItems c;
  int step = 0;

  // Opens OUT.CFG for create, writes, closes, then reads the bytes back under the fake's
  // normalised name.
  std::string write() {
    dos::TextWriter writer = dos::openTextWriter(platform, "OUT.CFG", dos::OpenMode::create);
    writeConfig173(writer, c, step);
    dos::closeTextWriter(writer);
    return platform.files[dos::FakePlatform::normalise("OUT.CFG")];
  }
  std::vector<std::string> lines() {
    std::string bytes = write();
    std::vector<std::string> result;
    size_t start = 0;
    for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
      result.push_back(bytes.substr(start, end - start));
    // Ending exactly at the last CR LF means no byte, such as an end-of-file mark, follows the
    // last line.
    EXPECT_EQ(start, bytes.size()) << "every line ends with CR LF, nothing follows";
    return result;
  }
};

TEST_F(WriteFixture, FileIsFourteenLinesWithoutEndMark) {
  text(c, 1) = "17.3";
  single(c, 10) = 0.5f;
  integer(c, 7) = -1;
  std::string bytes = write();
  EXPECT_EQ(bytes.find('\x1a'), std::string::npos);
  // Item 1, five empty texts for items 2 to 6, then item 7 as -1 make the first 25 bytes.
  EXPECT_EQ(bytes.substr(0, 25), "\"17.3\",\"\",\"\",\"\",\"\",\"\",-1,");
  auto all = lines();
  ASSERT_EQ(all.size(), 14u);
  for (int line = 1; line <= 14; ++line) EXPECT_EQ(all[line - 1], formatLine(c, line)) << line;
}

TEST_F(WriteFixture, TrailingTextsFollowWhenItem251IsOneTo99) {
  c.trailingTexts = {"FIRST", "SECOND", "THIRD"};
  struct Case {
    int16_t count;
    size_t lines;
  };
  // 0, -3 and 100 lie outside 1 to 99 and add nothing; 3 adds all three texts, 1 only the first.
  for (Case k : {Case{0, 14}, Case{-3, 14}, Case{100, 14}, Case{3, 17}, Case{1, 15}}) {
    integer(c, 251) = k.count;
    auto all = lines();
    EXPECT_EQ(all.size(), k.lines) << "item 251 = " << k.count;
    if (all.size() >= 15) {
      EXPECT_EQ(all[14], "\"FIRST\"");
    }
    if (all.size() == 17) {
      EXPECT_EQ(all[16], "\"THIRD\"");
    }
  }
}

TEST_F(WriteFixture, FileNamesWithoutDriveAreCompletedFromItem59) {
  struct Case {
    const char* before;
    const char* after;
  };
  text(c, 59) = "D:\\MENUS\\";
  for (Case k : {Case{"C:\\X", "C:\\X"}, Case{"X", "D:\\MENUS\\X"}, Case{"", "D:\\MENUS\\"}}) {
    // A copy per case, so each starts from the same item 59 and no earlier case leaves a trace.
    ConfigItems one = c;
    text(one, 57) = k.before;
    text(one, 58) = k.before;
    adjustGroup1(one);
    EXPECT_EQ(text(one, 57), k.after);
    EXPECT_EQ(text(one, 58), k.after);
  }
}

TEST_F(WriteFixture, Items110And131And163AreCappedByItem69) {
  integer(c, 69) = 50;
  integer(c, 110) = 90;
  integer(c, 131) = 30;
  integer(c, 163) = 50;
  adjustGroup1(c);
  // 110 is lowered to 69's 50, 131 is below and stays, and 163 equals the cap and stays.
  EXPECT_EQ(integer(c, 110), 50);
  EXPECT_EQ(integer(c, 131), 30);
  EXPECT_EQ(integer(c, 163), 50);
}

TEST_F(WriteFixture, Item106IsUnlimitedWhenItem167IsEmpty) {
  // Item 167 starts empty, so 106 is forced to 32767; once 167 holds a text, 106 keeps its value.
  integer(c, 106) = 12;
  adjustGroup1(c);
  EXPECT_EQ(integer(c, 106), 32767);
  integer(c, 106) = 12;
  text(c, 167) = "X";
  adjustGroup1(c);
  EXPECT_EQ(integer(c, 106), 12);
}

TEST_F(WriteFixture, Items268To272FollowItem267AndWrap) {
  integer(c, 268) = 5;  // a value read is always replaced
  integer(c, 267) = 1016;
  // Offsets 1, 3, 4, 5, 6 from 1016, so no item gets 1018.
  adjustGroup2(c);
  EXPECT_EQ(integer(c, 268), 1017);
  EXPECT_EQ(integer(c, 269), 1019);
  EXPECT_EQ(integer(c, 270), 1020);
  EXPECT_EQ(integer(c, 271), 1021);
  EXPECT_EQ(integer(c, 272), 1022);
  // 32767 + 1 wraps to -32768, and + 6 to -32763.
  integer(c, 267) = 32767;
  adjustGroup2(c);
  EXPECT_EQ(integer(c, 268), -32768);
  EXPECT_EQ(integer(c, 272), -32763);
}

TEST_F(WriteFixture, Item298GetsItsLeadingPoint) {
  struct Case {
    const char* before;
    const char* after;
  };
  // Empty stays empty, and only the first byte decides, so "A.B" gains a point.
  for (Case k : {Case{"", ""}, Case{".MCR", ".MCR"}, Case{"MCR", ".MCR"}, Case{"A.B", ".A.B"}}) {
    text(c, 298) = k.before;
    adjustGroup3(c);
    EXPECT_EQ(text(c, 298), k.after);
  }
}

TEST_F(WriteFixture, AdjustmentsReachTheFile) {
  text(c, 59) = "C:\\";
  text(c, 57) = "MENU";
  integer(c, 267) = 100;
  text(c, 298) = "MCR";
  auto all = lines();
  EXPECT_TRUE(all[2].starts_with(R"("","","","","","","C:\MENU","C:\","C:\",)")) << all[2];
  EXPECT_TRUE(all[11].ends_with(",100,101,103,104,105,106"));
  EXPECT_EQ(all[13].substr(0, 13), "\"\",\"\",\".MCR\",");
}

TEST_F(WriteFixture, WriteFailureIsThrownWithTheStepUnderWay) {
  // The fake fails a write call, so writeConfig173 throws and leaves step at the part of the write
  // under way.
  platform.fault(dos::FakeCall::write).failAt = 1;
  EXPECT_THROW(write(), dos::DosError);
  EXPECT_GE(step, 4000);
  EXPECT_LE(step, 4980);
}

}  // namespace
}  // namespace confconvert
