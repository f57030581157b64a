/*
 * Reads a configuration file of an older version into the 17.3 item set. The version index picks
 * one layout table, whose rows say where each run of consecutive input items lands: at 17.3 items,
 * read and discarded, or into one of two old values. readOldConfigBytes walks the rows with a
 * single ItemReader, so every item is read in file order, and then reads as many trailing texts as
 * the loaded count item asks for. Items are separated by commas or line ends; texts may be quoted,
 * and numbers must pass a decimal syntax check before conversion.
 */
#include "confconvert/old_config.h"

#include <stdexcept>

#include "common/numbers.h"

namespace confconvert {

namespace {

constexpr ItemType T = ItemType::text;
constexpr ItemType I = ItemType::integer;

// Row builders: input items first..last land from 17.3 item `target` on.
constexpr LayoutRow to(int first, int last, int target) { return {first, last, Landing::item, target}; }
// replaced, noDrive and to differ only in their Landing; readOldConfigBytes reads all three into
// the target item in the same way.
constexpr LayoutRow replaced(int input, int target) { return {input, input, Landing::replaced, target}; }
constexpr LayoutRow noDrive(int first, int last, int target) { return {first, last, Landing::driveRemoved, target}; }
// Dropped rows have no target, so they carry the type that the skipped item must be read as.
constexpr LayoutRow dropped(int first, int last, ItemType type) { return {first, last, Landing::dropped, 0, type}; }
// The two old values are always read as integers and are kept apart from the items.
constexpr LayoutRow oldA(int input) { return {input, input, Landing::oldValueA, 0, I}; }
constexpr LayoutRow oldB(int input) { return {input, input, Landing::oldValueB, 0, I}; }

// 14.1D
constexpr LayoutRow kLayoutA[] = {
    to(1, 16, 2),
    replaced(17, 18),
    to(18, 22, 19),
    to(23, 41, 25),
    replaced(42, 44),
    to(43, 49, 45),
    replaced(50, 52),
    dropped(51, 52, T),
    noDrive(53, 54, 53),
    dropped(55, 56, T),
    noDrive(57, 57, 55),
    dropped(58, 58, T),
    noDrive(59, 59, 56),
    to(60, 64, 57),
    replaced(65, 62),
    to(66, 76, 63),
    replaced(77, 74),
    to(78, 90, 75),
    replaced(91, 88),
    to(92, 96, 90),
    to(97, 97, 131),
    to(98, 98, 129),
    to(99, 101, 95),
    to(102, 102, 122),
    to(103, 104, 98),
    to(105, 105, 102),
    to(106, 107, 100),
    to(108, 110, 103),
    to(111, 111, 132),
    to(112, 112, 130),
    dropped(113, 113, T),
    to(114, 116, 108),
    dropped(117, 117, I),
    to(118, 119, 111),
    dropped(120, 120, I),
    to(121, 122, 114),
    dropped(123, 124, I),
    to(125, 125, 117),
    to(126, 126, 127),
    to(127, 128, 120),
    dropped(129, 130, I),
    to(131, 131, 123),
    dropped(132, 132, I),
    to(133, 133, 124),
    dropped(134, 134, I),
    to(135, 136, 125),
    to(137, 137, 118),
    to(138, 138, 128),
    dropped(139, 140, I),
    to(141, 148, 133),
    dropped(149, 160, T),
    to(161, 169, 247),
    oldA(170),
    oldB(171),
    to(172, 180, 258),
    replaced(181, 267),
    to(182, 186, 268),
};

// 15.1A and 15.1B
constexpr LayoutRow kLayoutB[] = {
    to(1, 16, 2),       replaced(17, 18),   to(18, 22, 19),     to(23, 41, 25),     replaced(42, 44),
    to(43, 49, 45),     replaced(50, 52),   to(51, 59, 53),     replaced(60, 62),   to(61, 71, 63),
    replaced(72, 74),   to(73, 85, 75),     replaced(86, 88),   to(87, 103, 89),    dropped(104, 104, T),
    to(105, 109, 108),  to(110, 114, 114),  to(115, 153, 120),  to(154, 170, 178),  replaced(171, 195),
    to(172, 175, 196),  replaced(176, 200), replaced(177, 201), replaced(178, 202), to(179, 180, 203),
    replaced(181, 205), to(182, 191, 206),  replaced(192, 216), to(193, 195, 217),  replaced(196, 220),
    to(197, 200, 221),  replaced(201, 225), to(202, 203, 226),  replaced(204, 228), to(205, 213, 247),
    oldA(214),          oldB(215),          to(216, 224, 258),  replaced(225, 267), to(226, 230, 268),
};

// 15.1C
constexpr LayoutRow kLayoutC[] = {
    to(1, 16, 2),      replaced(17, 18),   to(18, 50, 19),     replaced(51, 52),
    to(52, 60, 53),    replaced(61, 62),   to(62, 72, 63),     replaced(73, 74),
    to(74, 86, 75),    replaced(87, 88),   to(88, 105, 89),    dropped(106, 106, T),
    to(107, 111, 108), to(112, 116, 114),  to(117, 191, 120),  replaced(192, 195),
    to(193, 196, 196), replaced(197, 200), replaced(198, 201), replaced(199, 202),
    to(200, 201, 203), replaced(202, 205), to(203, 212, 206),  replaced(213, 216),
    to(214, 216, 217), replaced(217, 220), to(218, 221, 221),  replaced(222, 225),
    to(223, 224, 226), replaced(225, 228), to(226, 234, 247),  oldA(235),
    oldB(236),         to(237, 245, 258),  replaced(246, 267), to(247, 251, 268),
};

// 16.1A
constexpr LayoutRow kLayoutD[] = {
    to(1, 60, 2),       replaced(61, 62),   to(62, 72, 63),     replaced(73, 74),   to(74, 193, 75),
    replaced(194, 195), to(195, 198, 196),  replaced(199, 200), replaced(200, 201), replaced(201, 202),
    to(202, 203, 203),  replaced(204, 205), to(205, 214, 206),  replaced(215, 216), to(216, 218, 217),
    replaced(219, 220), to(220, 223, 221),  replaced(224, 225), to(225, 255, 226),  replaced(256, 257),
    to(257, 265, 258),  replaced(266, 267), to(267, 289, 268),  replaced(290, 291), replaced(291, 292),
    replaced(292, 293), replaced(293, 294), to(294, 294, 295),
};

// 17.1A to 17.2B: the old version text is dropped, everything else stays.
constexpr LayoutRow kLayoutE[] = {
    dropped(1, 1, T),
    to(2, 315, 2),
};

// Each layout's number equals the last input item its rows reach, for example 186 for the rows
// ending with to(182, 186, 268).
const InputLayout kLayouts[] = {
    {'A', 186, kLayoutA}, {'B', 230, kLayoutB}, {'C', 251, kLayoutC}, {'D', 294, kLayoutD}, {'E', 315, kLayoutE},
};

// ---- Item syntax.

[[noreturn]] void pastEnd() { dos::raise(dos::kInputPastEnd, "configuration file ends too early"); }

// The reader is a view plus a position; current must only be called when atEnd is false.
bool atEnd(const ItemReader& r) { return r.position >= r.bytes.size(); }
char current(const ItemReader& r) { return r.bytes[r.position]; }
bool atLineEnd(const ItemReader& r) { return !atEnd(r) && (current(r) == '\r' || current(r) == '\n'); }

void skipBlanks(ItemReader& r) {
  while (!atEnd(r) && current(r) == ' ') ++r.position;
}

// Blanks, then one comma or one line end (CR LF; a lone CR or LF counts too).
void takeSeparator(ItemReader& r) {
  skipBlanks(r);
  // At the end there is nothing to take, so the last item needs no separator; any other character
  // is left in place for the next item.
  if (atEnd(r)) return;
  if (current(r) == ',') {
    ++r.position;
  } else if (current(r) == '\r') {
    ++r.position;
    if (!atEnd(r) && current(r) == '\n') ++r.position;
  } else if (current(r) == '\n') {
    ++r.position;
  }
}

// Blanks skipped; an item must start before the end of the file.
void startItem(ItemReader& r) {
  skipBlanks(r);
  // A missing item therefore raises kInputPastEnd instead of defaulting to an empty or zero value.
  if (atEnd(r)) pastEnd();
}

// The field runs to a comma, a blank or a line end, so "  -12 ,next" yields "-12" and the comma is
// consumed after it.
std::string_view numberField(ItemReader& r) {
  startItem(r);
  size_t start = r.position;
  while (!atEnd(r) && current(r) != ',' && current(r) != ' ' && !atLineEnd(r)) ++r.position;
  std::string_view field = r.bytes.substr(start, r.position - start);
  takeSeparator(r);
  return field;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A plain decimal number: sign, digits, point, digits, exponent (E or D with
// an optional sign and digits). An empty field is 0, as the host's own
// reading has it; anything else (letters, quotes, a second sign) is refused
// rather than guessed at.
void checkDecimal(std::string_view field) {
  if (field.empty()) return;
  size_t i = 0;
  if (field[i] == '+' || field[i] == '-') ++i;
  size_t digits = 0;
  while (i < field.size() && isDigit(field[i])) ++i, ++digits;
  if (i < field.size() && field[i] == '.') {
    ++i;
    while (i < field.size() && isDigit(field[i])) ++i, ++digits;
  }
  // Digits before and after the point both count, so ".5" and "5." pass, while "." or "-" alone is
  // refused.
  if (digits == 0) dos::raise(kMalformedNumber, "not a number: " + std::string(field));
  // For example, "1.5D+3" passes, but "1E" fails because it has no exponent digits.
  if (i < field.size() && (field[i] == 'E' || field[i] == 'e' || field[i] == 'D' || field[i] == 'd')) {
    ++i;
    if (i < field.size() && (field[i] == '+' || field[i] == '-')) ++i;
    size_t exponentDigits = 0;
    while (i < field.size() && isDigit(field[i])) ++i, ++exponentDigits;
    if (exponentDigits == 0) dos::raise(kMalformedNumber, "not a number: " + std::string(field));
  }
  // Anything left over, as in "12a", is refused.
  if (i != field.size()) dos::raise(kMalformedNumber, "not a number: " + std::string(field));
}

// Only the member matching the type is written; the others keep what they held.
void readInto(ItemReader& r, ItemType type, ItemValue& value) {
  switch (type) {
    case ItemType::text:
      value.text = readTextItem(r);
      break;
    case ItemType::integer:
      value.integer = readIntegerItem(r);
      break;
    case ItemType::single:
      value.single = readSingleItem(r);
      break;
  }
}

}  // namespace

const InputLayout& layoutByName(char name) {
  for (const InputLayout& layout : kLayouts)
    if (layout.name == name) return layout;
  // An unknown name throws std::out_of_range.
  throw std::out_of_range("layout name");
}

const InputLayout& layoutOfVersion(int versionIndex) {
  // Indexed by version: 1 gives A, 2 and 3 give B, 4 gives C, 5 gives D, and 6 to 11 give E; the
  // placeholder at 0 is never reached because of the range check.
  static constexpr char byVersion[] = "?ABBCDEEEEEE";
  if (versionIndex < 1 || versionIndex > 11) throw std::out_of_range("version index");
  return layoutByName(byVersion[versionIndex]);
}

std::string readTextItem(ItemReader& r) {
  startItem(r);
  std::string value;
  // Quoted text is taken verbatim up to the next quote, with no escapes, so "A,B" in quotes yields
  // A,B with the comma kept.
  if (current(r) == '"') {
    size_t close = r.bytes.find('"', r.position + 1);
    // A quote left open runs to the end of the file.
    if (close == std::string_view::npos) close = r.bytes.size();
    value = std::string(r.bytes.substr(r.position + 1, close - r.position - 1));
    // The min keeps the position at the end of the file when the quote was left open.
    r.position = std::min(close + 1, r.bytes.size());
  } else {
    // Unquoted text runs to a comma or a line end; leading blanks were already skipped, but inner
    // and trailing blanks stay.
    size_t start = r.position;
    while (!atEnd(r) && current(r) != ',' && !atLineEnd(r)) ++r.position;
    value = std::string(r.bytes.substr(start, r.position - start));
  }
  takeSeparator(r);
  return value;
}

int16_t readIntegerItem(ItemReader& r) {
  std::string_view field = numberField(r);
  checkDecimal(field);
  // The field has passed checkDecimal, so readInteger only sees decimal syntax or an empty field.
  return common::readInteger(field);
}

float readSingleItem(ItemReader& r) {
  std::string_view field = numberField(r);
  checkDecimal(field);
  return common::readSingle(field);
}

void readOldConfigBytes(std::string_view bytes, int versionIndex, ConfigItems& config, OldValues& old) {
  ItemReader r{bytes, 0};
  // Rows are walked in order and each input item consumes the next item in the file, so row order
  // is file order; the input numbers are not checked for gaps.
  for (const LayoutRow& row : layoutOfVersion(versionIndex).rows) {
    for (int input = row.firstInput; input <= row.lastInput; ++input) {
      switch (row.landing) {
        case Landing::item:
        case Landing::replaced:
        case Landing::driveRemoved: {
          // For example, to(23, 41, 25) puts input 23 at item 25 and input 41 at item 43.
          int target = row.firstTarget + (input - row.firstInput);
          // The type comes from the 17.3 target item, not from the input; at() throws if there is
          // no such target item.
          readInto(r, itemType(target), config.items.at(target));
          break;
        }
        case Landing::dropped: {
          // A dropped item is still parsed with its type, so a malformed dropped number is refused
          // as well.
          ItemValue forgotten;
          readInto(r, row.type, forgotten);
          break;
        }
        case Landing::oldValueA:
          old.a = readIntegerItem(r);
          break;
        case Landing::oldValueB:
          old.b = readIntegerItem(r);
          break;
      }
    }
  }
  // Old trailing texts are discarded first. The count comes from the item the rows just loaded; a
  // count outside 1 to kMaxTrailingTexts reads none and raises nothing, and bytes after the last
  // item read are ignored.
  config.trailingTexts.clear();
  int count = integer(config, kTrailingCountItem);
  if (count >= 1 && count <= kMaxTrailingTexts)
    for (int i = 0; i < count; ++i) config.trailingTexts.push_back(readTextItem(r));
}

void readOldConfig(dos::TextReader& reader, int versionIndex, ConfigItems& config, OldValues& old) {
  // The file ends at its last byte or at the first Ctrl-Z. Configuration
  // files are a few kilobytes, so the whole file is taken at once.
  std::string bytes;
  for (int c = dos::readByte(reader); c != -1 && c != 26; c = dos::readByte(reader))
    bytes.push_back(static_cast<char>(c));
  readOldConfigBytes(bytes, versionIndex, config, old);
}

}  // namespace confconvert
