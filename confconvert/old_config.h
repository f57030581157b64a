// Reading a configuration file of an earlier version into the 17.3 items.
//
// The eleven versions fall into five input layouts; each is a table of rows
// mapping a run of input items (counted from 1) onto 17.3 item numbers:
//
//   layout  versions (index)          items
//   A       14.1D (1)                 186
//   B       15.1A, 15.1B (2, 3)       230
//   C       15.1C (4)                 251
//   D       16.1A (5)                 294
//   E       17.1A to 17.2B (6 to 11)  315
//
// Trailing texts follow every layout, as many as item 251 then says (1..99).
//
// Item syntax when reading: blanks before an item are skipped; a text
// beginning with a double quote runs to the next one (commas, blanks and
// line ends inside belong to it), a text without one runs to the next comma
// or line end; a number runs to the next comma, blank or line end. After an
// item blanks are skipped and one comma or one line end is taken. The file
// ends at its last byte or at the first Ctrl-Z.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "confconvert/config_file.h"
#include "confconvert/conversion.h"
#include "platform/files.h"

namespace confconvert {

// DosError numbers of a failed read (any of them ends the run in step 1010).
inline constexpr int kMalformedNumber = 13;  // letters or no digits where a number belongs

enum class Landing : char {
  item,          // lands in the 17.3 item, value kept
  replaced,      // lands in the 17.3 item; a conversion stage replaces the value
  driveRemoved,  // lands in the 17.3 item; stage 2000 removes its drive part
  dropped,       // read and forgotten
  oldValueA,     // kept apart for stage 2300
  oldValueB,
};

struct LayoutRow {
  int firstInput;
  int lastInput;
  Landing landing;
  int firstTarget;                 // 17.3 item of firstInput (item, replaced, driveRemoved)
  ItemType type = ItemType::text;  // dropped rows only; old values are integers
};

struct InputLayout {
  char name;  // 'A' to 'E'
  int itemCount;
  std::span<const LayoutRow> rows;
};

// The layout of versionIndex 1..11.
const InputLayout& layoutOfVersion(int versionIndex);
const InputLayout& layoutByName(char name);  // 'A'..'E'

// A read position in the file's bytes (already cut at the first Ctrl-Z).
struct ItemReader {
  std::string_view bytes;
  size_t position = 0;
};

// Each reads one item and its separator. Past the end: DosError 62. A number
// that is not a plain decimal number: DosError 13; beyond the type's range: 6.
std::string readTextItem(ItemReader& reader);
int16_t readIntegerItem(ItemReader& reader);
float readSingleItem(ItemReader& reader);

// Reads the items of the version's layout and the trailing texts from the
// file's bytes into `config` (17.3 numbering) and `old`.
void readOldConfigBytes(std::string_view bytes, int versionIndex, ConfigItems& config, OldValues& old);

// The same from an open text file (not closed here). Read failures and
// platform failures throw DosError.
void readOldConfig(dos::TextReader& reader, int versionIndex, ConfigItems& config, OldValues& old);

}  // namespace confconvert
