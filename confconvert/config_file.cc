#include "confconvert/config_file.h"

#include <algorithm>

#include "common/numbers.h"

namespace confconvert {

namespace {

constexpr int lineItemsTotal() {
  int total = 0;
  for (int line = 0; line < kLineCount; ++line) {
    if (kLineFirstItem[line + 1] <= kLineFirstItem[line]) return -1;
    if (static_cast<int>(kLineTypes[line].size()) != kLineFirstItem[line + 1] - kLineFirstItem[line]) return -1;
    total += kLineFirstItem[line + 1] - kLineFirstItem[line];
  }
  return total;
}
static_assert(lineItemsTotal() == kItemCount,
              "each line has one type letter per item, and the lines hold items 1 to 315");

// Item number -> type letter, built once from the line table.
const std::array<char, kItemCount + 1>& typeTable() {
  static const std::array<char, kItemCount + 1> table = [] {
    std::array<char, kItemCount + 1> t{};
    int item = 1;
    for (std::string_view line : kLineTypes)
      for (char c : line) t[item++] = c;
    return t;
  }();
  return table;
}

}  // namespace

ItemType itemType(int item) { return static_cast<ItemType>(typeTable().at(item)); }

// Every shorthand goes through at(), so an item number above 315 throws std::out_of_range; none of
// them checks the item's type.
std::string& text(ConfigItems& config, int item) { return config.items.at(item).text; }
int16_t& integer(ConfigItems& config, int item) { return config.items.at(item).integer; }
float& single(ConfigItems& config, int item) { return config.items.at(item).single; }
const std::string& text(const ConfigItems& config, int item) { return config.items.at(item).text; }
int16_t integer(const ConfigItems& config, int item) { return config.items.at(item).integer; }
float single(const ConfigItems& config, int item) { return config.items.at(item).single; }

std::string formatItem(const ConfigItems& config, int item) {
  switch (itemType(item)) {
    case ItemType::text:
      // The text goes between quotes as it stands, so a quote or comma inside it is written
      // unchanged.
      return "\"" + text(config, item) + "\"";
    case ItemType::integer:
      return std::to_string(integer(config, item));
    case ItemType::single:
      return common::formatSingle(single(config, item));
  }
  return {};
}

std::string formatLine(const ConfigItems& config, int line) {
  std::string out;
  for (int item = kLineFirstItem.at(line - 1); item < kLineFirstItem.at(line); ++item) {
    if (item != kLineFirstItem[line - 1]) out += ',';
    out += formatItem(config, item);
  }
  return out;
}

namespace {

// A file name without a drive or folder gets item 59 in front.
void completeFromItem59(ConfigItems& config, int item) {
  std::string& name = text(config, item);
  // Any colon keeps the name as it is; an empty name becomes item 59 alone.
  if (name.find(':') == std::string::npos) name = text(config, 59) + name;
}

void capByItem69(ConfigItems& config, int item) {
  // Only ever lowers: with item 69 at 50, 90 becomes 50 while 30 stays.
  integer(config, item) = std::min(integer(config, item), integer(config, 69));
}

}  // namespace

void adjustGroup1(ConfigItems& config) {
  completeFromItem59(config, 57);
  completeFromItem59(config, 58);
  capByItem69(config, 131);
  capByItem69(config, 110);
  capByItem69(config, 163);
  if (text(config, 167).empty()) integer(config, 106) = 32767;
}

void adjustGroup2(ConfigItems& config) {
  // The host keeps these five as fixed offsets from 267; there is no +2.
  static constexpr std::array<std::pair<int, int>, 5> offsets = {{{268, 1}, {269, 3}, {270, 4}, {271, 5}, {272, 6}}};
  // The 16-bit wrap makes 267 = 32767 give -32768 for 268.
  for (auto [item, offset] : offsets) integer(config, item) = common::wrap16(integer(config, 267) + offset);
}

void adjustGroup3(ConfigItems& config) {
  std::string& extension = text(config, 298);
  // Only the first byte is checked, so "A.B" becomes ".A.B".
  if (!extension.empty() && extension[0] != '.') extension = "." + extension;
}

void writeConfig173(dos::TextWriter& writer, ConfigItems& config, int& step) {
  // Steps follow the lines (4000, 4060, ... 4780), with the adjustment groups
  // and the trailing texts in between; any of them chooses the same message.
  auto writeFileLine = [&](int line) {
    step = 4000 + 60 * (line - 1);
    dos::writeLine(writer, formatLine(config, line));
  };
  writeFileLine(1);
  step = 4030;
  adjustGroup1(config);
  for (int line = 2; line <= 10; ++line) writeFileLine(line);
  step = 4570;
  adjustGroup2(config);
  for (int line = 11; line <= 13; ++line) writeFileLine(line);
  step = 4750;
  adjustGroup3(config);
  writeFileLine(14);
  step = 4980;
  int count = integer(config, kTrailingCountItem);
  // A count outside 1 to 99 writes no trailing lines; a count beyond the stored texts writes ""
  // for each missing one.
  if (count >= 1 && count <= kMaxTrailingTexts) {
    for (int i = 0; i < count; ++i) {
      const std::string empty;
      const std::string& line = static_cast<size_t>(i) < config.trailingTexts.size() ? config.trailingTexts[i] : empty;
      dos::writeLine(writer, "\"" + line + "\"");
    }
  }
}

}  // namespace confconvert
