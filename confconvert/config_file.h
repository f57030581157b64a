// The host's configuration file, version 17.3: 315 typed items on fourteen
// lines, then up to 99 trailing text lines (as many as item 251 says).
//
//   line  items      count  types (T text, I integer, S single)
//   1     1-32       32     T T T T T T I I I S I I T I I I I I T T T T T T T I I I I I I T
//   2     33-50      18     T T T T T T T T T I T T I I I I T T
//   3     51-68      18     T T T T T T T T T I I I I I I I S T
//   4     69-88      20     I I I T I T I I I I I I I I T I I I I I
//   5     89-108     20     I x 20
//   6     109-140    32     I x 24, S I I T I I T T
//   7     141-158    18     I T I I T T I I I I I T T T T T T T
//   8     159-177    19     I I I I I I I I T T T T I I I T T T T
//   9     178-189    12     T T T T I I T I I T I I
//   10    190-228    39     I x 10, T T I T I x 16, T x 9
//   11    229-246    18     T T I I T I I I I I T T T T I T T T
//   12    247-272    26     I I I I I I I I T I I I I T T T T T I I I I I I I I
//   13    273-295    23     I I I T T T T T T T T T T I I I I I I I I I T
//   14    296-315    20     T x 10, I x 7, T T T
//   15+   trailing   251    one text per line, only when item 251 is 1 to 99
//
// Line syntax: items separated by a comma, no blanks; a text between double
// quotes, unchanged (no escaping); an integer in decimal with "-" when
// negative; a single to 7 significant digits (.5, 2, 1.25, 1.5E+08). Every
// line ends with CR LF; no end-of-file character follows.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace confconvert {

inline constexpr int kItemCount = 315;
inline constexpr int kLineCount = 14;
inline constexpr int kMaxTrailingTexts = 99;
inline constexpr int kTrailingCountItem = 251;

enum class ItemType : char { text = 'T', integer = 'I', single = 'S' };

// The types of the fourteen lines, one letter per item, in item order, and
// the first item number of each line (1, 33, 51, ...) with one past the last.
inline constexpr std::array<std::string_view, kLineCount> kLineTypes = {
    "TTTTTTIIISIITIIIIITTTTTTTIIIIIIT",         // 1: items 1-32
    "TTTTTTTTTITTIIIITT",                       // 2: 33-50
    "TTTTTTTTTIIIIIIIST",                       // 3: 51-68
    "IIITITIIIIIIIITIIIII",                     // 4: 69-88
    "IIIIIIIIIIIIIIIIIIII",                     // 5: 89-108
    "IIIIIIIIIIIIIIIIIIIIIIIISIITIITT",         // 6: 109-140
    "ITIITTIIIIITTTTTTT",                       // 7: 141-158
    "IIIIIIIITTTTIIITTTT",                      // 8: 159-177
    "TTTTIITIITII",                             // 9: 178-189
    "IIIIIIIIIITTITIIIIIIIIIIIIIIIITTTTTTTTT",  // 10: 190-228
    "TTIITIIIIITTTTITTT",                       // 11: 229-246
    "IIIIIIIITIIIITTTTTIIIIIIII",               // 12: 247-272
    "IIITTTTTTTTTTIIIIIIIIIT",                  // 13: 273-295
    "TTTTTTTTTTIIIIIIITTT",                     // 14: 296-315
};

inline constexpr std::array<int, kLineCount + 1> kLineFirstItem = {1,   33,  51,  69,  89,  109, 141, 159,
                                                                   178, 190, 229, 247, 273, 296, 316};

// Type of item 1..315 (taken from kLineTypes).
ItemType itemType(int item);

// One item's value; only the field of the item's type is used.
struct ItemValue {
  std::string text;
  int16_t integer = 0;
  float single = 0.0f;
};

// Items 1..315 (index 0 unused) and the trailing texts. Empty and 0 to start.
struct ConfigItems {
  std::array<ItemValue, kItemCount + 1> items;
  std::vector<std::string> trailingTexts;  // at most 99
};

// Shorthands for an item's value by number (no type check).
std::string& text(ConfigItems& config, int item);
int16_t& integer(ConfigItems& config, int item);
float& single(ConfigItems& config, int item);
const std::string& text(const ConfigItems& config, int item);
int16_t integer(const ConfigItems& config, int item);
float single(const ConfigItems& config, int item);

// An item as the file writes it: "TEXT", -1, .5.
std::string formatItem(const ConfigItems& config, int item);
// Line 1..14 of the file without its line end.
std::string formatLine(const ConfigItems& config, int line);

// The write-time adjustments, in three groups (before line 2, before line 11,
// before line 14): items 57/58 completed from 59, caps of 110/131/163 by 69,
// 106 from 167; 268-272 from 267 (16-bit wrap); "." in front of 298.
void adjustGroup1(ConfigItems& config);
void adjustGroup2(ConfigItems& config);
void adjustGroup3(ConfigItems& config);

// Writes the whole 17.3 file to `writer` (created and empty), applying the
// adjustments on `config` as it goes. `step` follows the work (4000..4980)
// so that a failure can be reported by it. Write failures throw DosError.
// Does not close the writer.
void writeConfig173(dos::TextWriter& writer, ConfigItems& config, int& step);

}  // namespace confconvert
