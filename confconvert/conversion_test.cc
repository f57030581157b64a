/*
 * Checks the item conversion: the drive prefix taken from item 33, the first stage of each
 * version, and the order and item types of the stage rules. A fixture then runs convertItems on
 * items and OldValues filled by hand, as a read file would leave them, and compares single items
 * or every item before and after. Versions go by index, 1 for 14.1D to 11 for 17.2B.
 */
#include "confconvert/conversion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace confconvert {
namespace {

// The prefix runs up to and including the first colon, and is empty without one; "AB:C:\X" gives
// "AB:".
TEST(DrivePrefix, DrivePartOfItem33) {
  struct Case {
    const char* item33;
    const char* prefix;
  };
  for (Case c : {Case{"C:\\DATA\\MESSAGES", "C:"}, Case{"DATA\\MESSAGES", ""}, Case{"", ""}, Case{"D:", "D:"},
                 Case{"AB:C:\\X", "AB:"}}) {
    ConfigItems items;
    text(items, 33) = c.item33;
    EXPECT_EQ(drivePrefix(items), c.prefix) << c.item33;
  }
}

TEST(Stages, FirstStageByVersion) {
  // Index 0 only pads the table. 17.1A to 17.1D (6 to 9) all share stage 2500, and later versions
  // start at later stages, so they skip more of the rules.
  const int expected[] = {0, 2000, 2100, 2200, 2300, 2400, 2500, 2500, 2500, 2500, 2600, 2600};
  for (int v = 1; v <= 11; ++v) EXPECT_EQ(firstStage(v), expected[v]) << v;
}

TEST(Stages, RulesRunInStageOrderAndFitTheirItems) {
  int stage = 0;
  for (const StageRule& r : kStageRules) {
    SCOPED_TRACE(r.item);
    // Stages may repeat but never fall, and each must be one of kStages.
    EXPECT_GE(r.stage, stage);
    stage = r.stage;
    EXPECT_NE(std::find(std::begin(kStages), std::end(kStages), r.stage), std::end(kStages));
    ItemType type = itemType(r.item);
    // The rule kind fixes the item type: integer rules set integer items, copyItem needs its
    // source item r.number to have the same type, and the rest write text.
    switch (r.rule) {
      case Rule::setInteger:
      case Rule::itemPlusOne:
      case Rule::oldANotZero:
      case Rule::oldAMinusOne:
      case Rule::oldB:
        EXPECT_EQ(type, ItemType::integer);
        break;
      case Rule::copyItem:
        EXPECT_EQ(type, itemType(r.number));
        break;
      default:
        EXPECT_EQ(type, ItemType::text);
        break;
    }
  }
}

// A converted set of items: `prepare` fills what a file would hold.
struct ConvertFixture : ::testing::Test {
  ConfigItems items;
  OldValues old;
  int step = 0;
  void convert(int versionIndex) { convertItems(items, old, versionIndex, step); }
};

TEST_F(ConvertFixture, EveryVersionGetsItsNewVersionAndIndexNames) {
  text(items, 1) = "17.2B";
  text(items, 33) = "E:\\VORLAND";
  text(items, 200) = "OLD1";
  text(items, 201) = "OLD2";
  // From "E:\VORLAND" the prefix is "E:"; items 200 and 201 are rebuilt whatever they held.
  convert(11);
  EXPECT_EQ(text(items, 1), "17.3");
  EXPECT_EQ(text(items, 200), "E:FIDX.DEF");
  EXPECT_EQ(text(items, 201), "E:LIDX.DEF");
  EXPECT_EQ(step, 2600);

  text(items, 33) = "VORLAND";
  convert(11);
  EXPECT_EQ(text(items, 200), "FIDX.DEF") << "no drive in item 33, none in the names";
}

TEST_F(ConvertFixture, SeventeenTwoChangesOnlyItems1And200And201) {
  // Distinct values in every item make any change visible to formatItem; item 1 is not compared,
  // since it becomes "17.3".
  for (int item = 1; item <= kItemCount; ++item) {
    text(items, item) = "T" + std::to_string(item);
    integer(items, item) = static_cast<int16_t>(item);
  }
  ConfigItems before = items;
  convert(10);
  for (int item = 2; item <= kItemCount; ++item) {
    if (item == 200 || item == 201) continue;
    EXPECT_EQ(formatItem(items, item), formatItem(before, item)) << item;
  }
}

TEST_F(ConvertFixture, SeventeenOneCAlsoGetsTheNewItemsOf17Point2) {
  for (int item = 1; item <= kItemCount; ++item) integer(items, item) = static_cast<int16_t>(item);
  text(items, 33) = "C:\\";
  ConfigItems before = items;
  convert(8);
  // 17.1C also runs the later stages, so these items may change. Item 313 takes "C:" from "C:\".
  const std::set<int> changed = {1, 195, 200, 201, 202, 205, 216, 220, 257, 312, 313, 314};
  for (int item = 1; item <= kItemCount; ++item)
    if (!changed.count(item)) {
      EXPECT_EQ(formatItem(items, item), formatItem(before, item)) << item;
    }
  EXPECT_EQ(integer(items, 195), 0);
  EXPECT_EQ(text(items, 220), "ZIP");
  EXPECT_EQ(integer(items, 257), 30);
  EXPECT_EQ(integer(items, 312), 71) << "item 71's value";
  EXPECT_EQ(text(items, 313), "C:DOORS.DEF");
  EXPECT_EQ(text(items, 314), "SEEN-BY:");
}

TEST_F(ConvertFixture, OldValuesOf15Point1C) {
  struct Case {
    int16_t a;
    int16_t item107, item256;
  };
  // A first old value of -1 sets items 107 and 256 to 1200, 5 sets only item 107, and 0 sets
  // neither. The second value, 77, lands in item 290 each time.
  for (Case c : {Case{-1, 1200, 1200}, Case{5, 1200, 0}, Case{0, 0, 0}}) {
    old = {c.a, 77};
    convert(4);
    EXPECT_EQ(integer(items, 107), c.item107) << c.a;
    EXPECT_EQ(integer(items, 256), c.item256) << c.a;
    EXPECT_EQ(integer(items, 290), 77);
  }
}

TEST_F(ConvertFixture, LetterSetsOneLetterShortGetTheirLetter) {
  struct Case {
    const char* before155;
    const char* after155;
    const char* before156;
    const char* after156;
  };
  // For 15.1B, item 155 becomes its first four letters, "P" and its last three when shorter than
  // 8. Item 156 becomes its first two, "E" and its last nine when shorter than 12. So "ABCDE"
  // gives "ABCD"+"P"+"CDE".
  const Case cases[] = {
      {"DGLNSUV", "DGLNPSUV", "BCFGLMPRSTU", "BCEFGLMPRSTU"},
      {"DGLNPSUV", "DGLNPSUV", "BCEFGLMPRSTU", "BCEFGLMPRSTU"},  // already whole
      {"ABCDE", "ABCDPCDE", "ABCDE", "ABEABCDE"},                // shorter: cut and joined
      {"", "P", "", "E"},
      {"XYZXYZXYZ", "XYZXYZXYZ", "LONGER THAN TWELVE", "LONGER THAN TWELVE"},
  };
  for (const Case& c : cases) {
    text(items, 155) = c.before155;
    text(items, 156) = c.before156;
    convert(3);
    EXPECT_EQ(text(items, 155), c.after155) << c.before155;
    EXPECT_EQ(text(items, 156), c.after156) << c.before156;
  }
  text(items, 155) = "DGLNSUV";
  convert(5);
  EXPECT_EQ(text(items, 155), "DGLNSUV") << "16.1A sets are kept as read";
}

TEST_F(ConvertFixture, Item154GetsItsAtSignUpTo15Point1B) {
  struct Case {
    int version;
    const char* read;
    const char* result;
  };
  // Versions 1 to 3 append "@" to item 154, and 14.1D first replaces it with a default set; 15.1C
  // keeps it as read.
  for (Case c : {Case{1, "IGNORED", "ABCDEFIJKOPRSTUVW@"}, Case{2, "ABC", "ABC@"}, Case{3, "ABC", "ABC@"},
                 Case{4, "ABC", "ABC"}}) {
    text(items, 154) = c.read;
    convert(c.version);
    EXPECT_EQ(text(items, 154), c.result) << c.version;
  }
}

TEST_F(ConvertFixture, Item305IsMadeFromItem153AsTheStagesLeftIt) {
  text(items, 33) = "D:\\BBS";
  text(items, 153) = "OLD";
  // 14.1D sets item 153 to "HLP" first, so item 305 (the prefix, "SECVIO." and item 153) sees the
  // new value; 17.1A leaves 305 as read.
  convert(1);
  EXPECT_EQ(text(items, 153), "HLP");
  EXPECT_EQ(text(items, 305), "D:SECVIO.HLP");
  text(items, 153) = "TXT";
  convert(5);
  EXPECT_EQ(text(items, 305), "D:SECVIO.TXT");
  text(items, 305) = "KEPT";
  convert(6);
  EXPECT_EQ(text(items, 305), "KEPT");
}

TEST_F(ConvertFixture, FourteenOneDMenuNamesLoseTheirDrive) {
  // Only a leading drive goes; the later colon of "C:\A:B" stays.
  const char* before[] = {"C:MENU", "C:\\A:B", "NODRIVE", ""};
  const char* after[] = {"MENU", "\\A:B", "NODRIVE", ""};
  for (int i = 0; i < 4; ++i) text(items, 53 + i) = before[i];
  convert(1);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(text(items, 53 + i), after[i]) << 53 + i;
  text(items, 53) = "C:MENU";
  convert(2);
  EXPECT_EQ(text(items, 53), "C:MENU") << "only 14.1D files";
}

TEST_F(ConvertFixture, ItemsNamingOtherItemsTakeTheirValues) {
  // Distinct sources show which one each target copies. 32767 makes item 288, which is item 70
  // plus one, wrap in 16 bits.
  integer(items, 70) = 32767;
  integer(items, 71) = 9;
  integer(items, 109) = 12;
  integer(items, 120) = 13;
  convert(1);
  EXPECT_EQ(integer(items, 89), 32767);
  EXPECT_EQ(integer(items, 116), 12);
  EXPECT_EQ(integer(items, 119), 13);
  EXPECT_EQ(integer(items, 163), 9);
  EXPECT_EQ(integer(items, 288), -32768) << "item 70 + 1 wraps";
  EXPECT_EQ(integer(items, 62), 9);
  EXPECT_EQ(integer(items, 293), 9);
}

TEST_F(ConvertFixture, DefaultsOfTheStagesWithTheDrivePrefix) {
  // With "F:\" in item 33, the file-name defaults carry "F:" and item 142 is the prefix alone.
  text(items, 33) = "F:\\";
  convert(1);
  struct Case {
    int item;
    const char* value;
  };
  const Case cases[] = {
      {24, "F:MENU6"},
      {44, "NO"},
      {52, "FIRST name"},
      {74, "F:CONFMAIL.DEF"},
      {142, "F:"},
      {145, "UC "},
      {176, "ARCA "},
      {180, "F:MENUA"},
      {225, "F:PROTO.DEF"},
      {228, "LAST name"},
      {283, "AT&C1&D3B1E0V1M0S0=0&T5"},
      {295, "ABCDEFIJKOPRSTUVW@DGLNPSUVBCEFGLMPRSTUACDGLSVH?QX1234567"},
      {299, "[27][1;41;37m"},
      {301, "\x1b[1;40;32m"},
      {315, "F:AUTOPAGE.DEF"},
  };
  for (const Case& c : cases) EXPECT_EQ(text(items, c.item), c.value) << c.item;
  EXPECT_EQ(integer(items, 18), -1);
  EXPECT_EQ(integer(items, 106), 32767);
  EXPECT_EQ(integer(items, 194), 365);
  EXPECT_EQ(integer(items, 267), 1016);
  EXPECT_EQ(integer(items, 309), 123);
}

}  // namespace
}  // namespace confconvert
