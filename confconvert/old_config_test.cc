/*
 * Tests the reader of earlier-version configuration files at three levels: single items read
 * through an ItemReader, the layout tables that map input items onto 17.3 items, and whole files.
 * The whole files are built by fileOf from the same tables the reader uses, so a change to a table
 * moves the test file and the expected result together. Each read call advances reader.position,
 * so calls on one reader walk the items in order. Failures are checked through errorOf, whose
 * result is compared with the DosError numbers listed in the header.
 */
#include "confconvert/old_config.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "platform/fake_platform.h"
#include "platform/test_faults.h"

namespace confconvert {
namespace {

using dos::errorOf;

// ---- Item syntax.

std::string readText(std::string_view bytes, size_t* position = nullptr) {
  // Reading always starts at position 0. The optional out-parameter reports where the reader
  // stopped, which is just past the separator it took.
  ItemReader r{bytes, 0};
  std::string value = readTextItem(r);
  if (position) *position = r.position;
  return value;
}

TEST(ReadItems, Texts) {
  struct Case {
    const char* bytes;
    const char* value;
    size_t next;  // where the next item starts
  };
  // Each next value counts the separator as well. In the first case the closing quote is at index
  // 6 and the comma at 7 is taken, so the next item starts at 8. In "\"Q\"\r\nX", CR LF is taken
  // as one line end, giving 5. In "LF ONLY\nX", a bare LF also ends the item, giving 8.
  const Case cases[] = {
      {"\"A,B C\",X", "A,B C", 8},  // commas and blanks inside quotes belong to the text
      {"  \"Q\"  ,X", "Q", 8},      // blanks around, then the comma
      {"\"Q\"\r\nX", "Q", 5},       // a line end separates
      {"\"two\r\nlines\",X", "two\r\nlines", 13},
      {"\"\",X", "", 3},
      {"PLAIN TEXT,X", "PLAIN TEXT", 11},  // without quotes: to the comma
      {"  LEAD,X", "LEAD", 7},
      {"TO END\r\nX", "TO END", 8},  // ... or to the line end
      {"LF ONLY\nX", "LF ONLY", 8},
      {",X", "", 1},          // an empty item
      {"\"OPEN", "OPEN", 5},  // a quote left open runs to the end
      {"LAST", "LAST", 4},
  };
  for (const Case& c : cases) {
    size_t next = 0;
    EXPECT_EQ(readText(c.bytes, &next), c.value) << c.bytes;
    EXPECT_EQ(next, c.next) << c.bytes;
  }
}

TEST(ReadItems, Numbers) {
  struct Case {
    const char* bytes;
    int16_t value;
  };
  // The integer reader accepts a fraction or an exponent and rounds the result, so 1.6 gives 2 and
  // 1E3 gives 1000. An empty item before a comma gives 0, and signs and leading zeros are allowed.
  const Case cases[] = {
      {"12", 12}, {" -1 ,", -1}, {"+7\r\n", 7}, {"32767", 32767}, {"-32768", -32768},
      {"1.6", 2}, {"1E3", 1000}, {",", 0},      {"0012", 12},
  };
  for (const Case& c : cases) {
    ItemReader r{c.bytes, 0};
    EXPECT_EQ(readIntegerItem(r), c.value) << c.bytes;
  }
  // Single items accept a leading dot and a signed exponent. D also works as the exponent letter,
  // so 1D2 reads as 100.
  ItemReader s{".5,1.5E+08,1D2,-2.25", 0};
  EXPECT_EQ(readSingleItem(s), 0.5f);
  EXPECT_EQ(readSingleItem(s), 1.5e8f);
  EXPECT_EQ(readSingleItem(s), 100.0f);
  EXPECT_EQ(readSingleItem(s), -2.25f);
}

TEST(ReadItems, NumberEndsAtABlank) {
  // Unlike a text, a number stops at a blank, so this one line yields three separate integer
  // items.
  ItemReader r{"12 34,56", 0};
  EXPECT_EQ(readIntegerItem(r), 12);
  EXPECT_EQ(readIntegerItem(r), 34) << "no comma after the blank: the next item starts there";
  EXPECT_EQ(readIntegerItem(r), 56);
}

TEST(ReadItems, MalformedNumbersFailTheRead) {
  struct Case {
    const char* bytes;
    int error;
  };
  // A quoted number, a doubled sign, an exponent without digits, a lone dot, a hex prefix and bare
  // letters all fail as malformed. Only values outside the int16_t range give overflow instead.
  const Case cases[] = {
      {"12A", kMalformedNumber}, {"\"5\"", kMalformedNumber}, {"--1", kMalformedNumber},
      {"1E", kMalformedNumber},  {".", kMalformedNumber},     {"&H10", kMalformedNumber},
      {"ABC", kMalformedNumber}, {"40000", dos::kOverflow},   {"-32769", dos::kOverflow},
  };
  for (const Case& c : cases) {
    ItemReader r{c.bytes, 0};
    EXPECT_EQ(errorOf([&] { readIntegerItem(r); }), c.error) << c.bytes;
  }
  // 1E39 is beyond the largest float (about 3.4E38), so the single reader reports overflow as
  // well.
  ItemReader big{"1E39", 0};
  EXPECT_EQ(errorOf([&] { readSingleItem(big); }), dos::kOverflow);
}

TEST(ReadItems, ReadingPastTheEndFails) {
  // Nothing at all, blanks only, or one item and then the end: the second item fails.
  for (const char* bytes : {"", "   ", "\"A\",", "1,", "1\r\n"}) {
    ItemReader r{bytes, 0};
    // Both reads sit in one callable, so the check holds whichever of the two calls throws.
    EXPECT_EQ(errorOf([&] {
                readTextItem(r);
                readTextItem(r);
              }),
              dos::kInputPastEnd)
        << "'" << bytes << "'";
  }
}

// ---- Layouts.

TEST(Layouts, EachCoversItsInputItemsOnceInOrder) {
  // The item counts per layout match the header's table.
  const std::pair<char, int> expected[] = {{'A', 186}, {'B', 230}, {'C', 251}, {'D', 294}, {'E', 315}};
  for (auto [name, count] : expected) {
    SCOPED_TRACE(name);
    const InputLayout& layout = layoutByName(name);
    EXPECT_EQ(layout.itemCount, count);
    int next = 1;
    std::set<int> targets;
    int oldValues = 0;
    for (const LayoutRow& row : layout.rows) {
      // Because next follows the rows, each row must begin right after the previous one ends: no
      // gap, no overlap.
      EXPECT_EQ(row.firstInput, next);
      EXPECT_GE(row.lastInput, row.firstInput);
      next = row.lastInput + 1;
      // Only old-value rows are counted. Together with the final check, this means layouts A to C
      // have exactly two such rows and D and E have none.
      if (row.landing == Landing::oldValueA || row.landing == Landing::oldValueB) ++oldValues;
      if (row.landing == Landing::dropped || row.landing == Landing::oldValueA || row.landing == Landing::oldValueB)
        continue;
      // A landing row fills a contiguous run of 17.3 items starting at firstTarget. The set
      // catches any target that two rows would both fill.
      for (int i = 0; i <= row.lastInput - row.firstInput; ++i) {
        int target = row.firstTarget + i;
        EXPECT_GE(target, 2) << "item 1 is always the new version";
        EXPECT_LE(target, kItemCount);
        EXPECT_TRUE(targets.insert(target).second) << "item " << target << " filled twice";
      }
    }
    // After the last row, next must be one past itemCount, so the rows reach exactly the last
    // input item.
    EXPECT_EQ(next, count + 1);
    EXPECT_EQ(oldValues, name <= 'C' ? 2 : 0) << "old values A and B only up to 15.1C";
  }
}

TEST(Layouts, VersionsShareLayouts) {
  // Index 0 is never used because versions count from 1. For example, versions 2 and 3 both give
  // layout B.
  const char expected[] = "?ABBCDEEEEEE";
  for (int v = 1; v <= 11; ++v) EXPECT_EQ(layoutOfVersion(v).name, expected[v]) << v;
}

// Every 17.3 item is either read from a file of the version or set by one of
// the stages that the version runs; only three items are simply left empty.
TEST(Layouts, WhatAVersionLacksTheStagesFill) {
  for (int v = 1; v <= 11; ++v) {
    SCOPED_TRACE(v);
    std::set<int> filled;
    std::set<int> replaced;
    for (const LayoutRow& row : layoutOfVersion(v).rows) {
      if (row.landing == Landing::dropped || row.landing == Landing::oldValueA || row.landing == Landing::oldValueB)
        continue;
      for (int i = 0; i <= row.lastInput - row.firstInput; ++i) {
        filled.insert(row.firstTarget + i);
        if (row.landing == Landing::replaced) replaced.insert(row.firstTarget + i);
      }
    }
    // Collects the items written by every stage rule at or after firstStage(v), that is, the
    // stages this version runs.
    std::set<int> set;
    for (const StageRule& rule : kStageRules)
      if (rule.stage >= firstStage(v)) set.insert(rule.item);
    std::set<int> leftEmpty;
    // An item that is neither read from the file nor set by a stage stays empty. Only versions 1
    // to 3 have such items.
    for (int item = 1; item <= kItemCount; ++item)
      if (!filled.count(item) && !set.count(item)) leftEmpty.insert(item);
    std::set<int> expected;
    if (v == 1) expected = {178, 206};
    if (v == 2 || v == 3) expected = {106};
    EXPECT_EQ(leftEmpty, expected);
    // Read to be replaced: by a stage of the oldest version of the layout
    // (15.1B keeps the item 44 that 15.1A replaces).
    if (v != 3) {
      // A replaced landing is only meaningful if some stage run by this version rewrites it.
      for (int item : replaced) EXPECT_TRUE(set.count(item)) << "item " << item << " is read to be replaced";
    }
  }
}

// ---- Whole files.

// A file of the version whose input item n holds value(n, type), ten to a line.
std::string fileOf(int versionIndex, const std::function<std::string(int, ItemType)>& value) {
  // Values are written in input order across all rows, so the nth value written is input item n.
  // Every tenth value is followed by CR LF, the others by a comma.
  std::string out;
  int n = 0;
  for (const LayoutRow& row : layoutOfVersion(versionIndex).rows) {
    for (int input = row.firstInput; input <= row.lastInput; ++input) {
      ItemType type = row.type;
      // The type decides how value writes the item. Old values are integers, dropped rows use
      // their own type, and landing rows take the type of their 17.3 target. For example, input 5
      // of a row starting at input 3 with firstTarget 10 gets itemType(12).
      if (row.landing == Landing::oldValueA || row.landing == Landing::oldValueB) type = ItemType::integer;
      if (row.landing != Landing::dropped && row.landing != Landing::oldValueA && row.landing != Landing::oldValueB)
        type = itemType(row.firstTarget + input - row.firstInput);
      out += value(input, type);
      out += (++n % 10 == 0) ? "\r\n" : ",";
    }
  }
  // None of the five item counts is a multiple of ten, so the final separator is always a comma.
  // It becomes CR here, and the appended LF ends the file with one line end.
  out.back() = '\r';
  return out + "\n";
}

std::string plainValue(int input, ItemType type) {
  if (type == ItemType::text) return "\"I" + std::to_string(input) + "\"";
  return std::to_string(input);
}

TEST(ReadFile, SixteenOneAItemOneLandsInItemTwo) {
  ConfigItems c;
  OldValues old;
  // Layout D's input n lands in 17.3 item n+1 at both ends of the range, leaving item 1 empty.
  readOldConfigBytes(fileOf(5, plainValue), 5, c, old);
  EXPECT_EQ(text(c, 1), "");
  EXPECT_EQ(text(c, 2), "I1");
  EXPECT_EQ(text(c, 295), "I294");
}

TEST(ReadFile, LayoutEDropsTheOldVersionText) {
  ConfigItems c;
  OldValues old;
  // In layout E, item 1 stays empty while items 2, 267 and 315 keep their input numbers. Item 267
  // is an integer, so plainValue wrote it without quotes.
  readOldConfigBytes(fileOf(11, plainValue), 11, c, old);
  EXPECT_EQ(text(c, 1), "");
  EXPECT_EQ(text(c, 2), "I2");
  EXPECT_EQ(integer(c, 267), 267);
  EXPECT_EQ(text(c, 315), "I315");
}

TEST(ReadFile, OldValuesAreKeptApart) {
  ConfigItems c;
  OldValues old;
  // In layout C, inputs 235 and 236 go to old.a and old.b, and 17.3 items 256 and 257 stay zero.
  // Input 237 lands in item 258, a shift of 21.
  readOldConfigBytes(fileOf(4, plainValue), 4, c, old);
  EXPECT_EQ(old.a, 235);
  EXPECT_EQ(old.b, 236);
  EXPECT_EQ(integer(c, 256), 0);
  EXPECT_EQ(integer(c, 257), 0);
  EXPECT_EQ(integer(c, 258), 237);
}

TEST(ReadFile, LineGroupingDoesNotMatter) {
  std::string grouped = fileOf(6, plainValue);
  std::string oneLine = grouped;
  // Every line end except the file's last becomes a comma, because of the at + 2 < size condition.
  for (size_t at; (at = oneLine.find("\r\n")) != std::string::npos && at + 2 < oneLine.size();)
    oneLine.replace(at, 2, ",");
  std::string everyItem = grouped;
  // Every comma becomes a line end, so the three files hold the same items and differ only in
  // their separators.
  for (size_t at = 0; (at = everyItem.find(',', at)) != std::string::npos;) everyItem.replace(at, 1, "\r\n");
  ConfigItems a, b, c;
  OldValues old;
  readOldConfigBytes(grouped, 6, a, old);
  readOldConfigBytes(oneLine, 6, b, old);
  readOldConfigBytes(everyItem, 6, c, old);
  // formatItem compares all 17.3 items, texts and numbers alike. old can be shared because only
  // config is compared.
  for (int item = 1; item <= kItemCount; ++item) {
    EXPECT_EQ(formatItem(a, item), formatItem(b, item)) << item;
    EXPECT_EQ(formatItem(a, item), formatItem(c, item)) << item;
  }
}

// A 17.2B file with item 251 set to `count` and `tail` after its last item.
std::string withTrailing(const std::string& count, const std::string& tail) {
  return fileOf(11, [&](int input, ItemType type) { return input == 251 ? count : plainValue(input, type); }) + tail;
}

TEST(ReadFile, TrailingTextsAsItem251Says) {
  ConfigItems c;
  OldValues old;
  // A count of 3 reads exactly three trailing texts, quoted or not, and stops, so the fourth text
  // is never touched.
  readOldConfigBytes(withTrailing("3", "\"ONE\"\r\n\"TWO, 2\"\r\nTHREE\r\n\"NOT READ\"\r\n"), 11, c, old);
  EXPECT_EQ(c.trailingTexts, (std::vector<std::string>{"ONE", "TWO, 2", "THREE"}));
  for (const char* count : {"0", "100", "-1"}) {
    ConfigItems d;
    // Counts outside 1..99 read no trailing texts, so whatever follows the items, even control
    // bytes, is ignored.
    readOldConfigBytes(withTrailing(count, "anything\r\n\x01\x02"), 11, d, old);
    EXPECT_TRUE(d.trailingTexts.empty()) << count;
  }
  ConfigItems e;
  // A count larger than the number of texts present runs past the end of the file and fails.
  EXPECT_EQ(errorOf([&] { readOldConfigBytes(withTrailing("3", "\"ONE\"\r\n"), 11, e, old); }), dos::kInputPastEnd);
}

TEST(ReadFile, ShortFileFails) {
  std::string full = fileOf(5, plainValue);
  // Cutting at the last comma removes the final item and its line end. The reader fails past the
  // end instead of leaving that item empty.
  std::string cut = full.substr(0, full.rfind(','));  // the last item is missing
  ConfigItems c;
  OldValues old;
  EXPECT_EQ(errorOf([&] { readOldConfigBytes(cut, 5, c, old); }), dos::kInputPastEnd);
  // An empty file fails on its very first item.
  EXPECT_EQ(errorOf([&] { readOldConfigBytes("", 1, c, old); }), dos::kInputPastEnd);
}

TEST(ReadFile, WrongVersionFailsOnATextWhereANumberBelongs) {
  // The mismatch shows as error 13 rather than past-the-end. A quoted text is not a plain decimal
  // number, as the "\"5\"" case in the malformed-number test shows.
  ConfigItems c;
  OldValues old;
  // A 17.2B file read as 16.1A: its version text moves every item one place on.
  EXPECT_EQ(errorOf([&] { readOldConfigBytes(fileOf(11, plainValue), 5, c, old); }), kMalformedNumber);
}

TEST(ReadFile, FileEndsAtCtrlZ) {
  dos::FakePlatform platform;
  std::string full = fileOf(11, plainValue);
  // Input 251 holds 251 here, which is outside 1..99, so no trailing texts are read and the bytes
  // after Ctrl-Z are not needed.
  platform.files[dos::FakePlatform::normalise("OLD.CFG")] = full + "\x1a" + "\"JUNK\"";
  ConfigItems c;
  OldValues old;
  // readOldConfig reads through the platform's text reader, whereas readOldConfigBytes is handed
  // bytes already cut at Ctrl-Z.
  dos::TextReader reader = dos::openTextReader(platform, "OLD.CFG");
  readOldConfig(reader, 11, c, old);
  EXPECT_EQ(text(c, 315), "I315");

  size_t cut = full.rfind(',');
  // Keeping up to and including the comma before item 315 puts that item only after Ctrl-Z. The
  // file is therefore complete only if those bytes were read.
  platform.files[dos::FakePlatform::normalise("CUT.CFG")] = full.substr(0, cut + 1) + "\x1a" + "\"I315\"\r\n";
  dos::TextReader cutReader = dos::openTextReader(platform, "CUT.CFG");
  EXPECT_EQ(errorOf([&] { readOldConfig(cutReader, 11, c, old); }), dos::kInputPastEnd)
      << "what stands after Ctrl-Z is not read";
}

}  // namespace
}  // namespace confconvert
