/*
 * Holds the table of stage rules and runs it. convertItems takes the drive prefix from item 33
 * once, looks up the version's first stage, then runs that stage and every later one in kStages.
 * Each stage scans the whole table and applies the rows marked with it, top to bottom. Rules that
 * read another item see what earlier rows and stages left there, so moving a row can change
 * results. `step` tracks the stage so the caller can name the one under way.
 */
#include "confconvert/conversion.h"

#include <algorithm>
#include <stdexcept>

#include "common/numbers.h"

namespace confconvert {

namespace {

// Stage by stage, in running order. Within a stage the rows run top to bottom.
constexpr StageRule kRuleTable[] = {
    // 2000: 14.1D. The four file names kept from the old menu texts lose their drive.
    {2000, 53, Rule::stripDrive, 0, ""},
    {2000, 54, Rule::stripDrive, 0, ""},
    {2000, 55, Rule::stripDrive, 0, ""},
    {2000, 56, Rule::stripDrive, 0, ""},
    {2000, 89, Rule::copyItem, 70, ""},
    {2000, 106, Rule::setInteger, 32767, ""},
    {2000, 116, Rule::copyItem, 109, ""},
    {2000, 141, Rule::setInteger, 0, ""},
    {2000, 142, Rule::driveText, 0, ""},
    {2000, 143, Rule::copyItem, 70, ""},
    {2000, 144, Rule::setInteger, 0, ""},
    {2000, 145, Rule::setText, 0, "UC "},
    {2000, 146, Rule::driveText, 0, "DIR.CAT"},
    {2000, 147, Rule::setInteger, 0, ""},
    {2000, 148, Rule::setInteger, 40, ""},
    {2000, 149, Rule::setInteger, -1, ""},
    {2000, 150, Rule::setInteger, -1, ""},
    {2000, 151, Rule::setInteger, -1, ""},
    {2000, 152, Rule::driveText, 0, ""},
    {2000, 153, Rule::setText, 0, "HLP"},
    {2000, 154, Rule::setText, 0, "ABCDEFIJKOPRSTUVW"},
    {2000, 155, Rule::setText, 0, "DGLNPSUV"},
    {2000, 156, Rule::setText, 0, "BCEFGLMPRSTU"},
    {2000, 157, Rule::setText, 0, "H?QX"},
    {2000, 158, Rule::setText, 0, "1234567"},
    {2000, 179, Rule::setText, 0, ""},
    {2000, 180, Rule::driveText, 0, "MENUA"},
    {2000, 181, Rule::setText, 0, "NONE"},
    {2000, 182, Rule::setInteger, -1, ""},
    {2000, 183, Rule::setInteger, 0, ""},
    {2000, 184, Rule::setText, 0, "Name"},
    {2000, 185, Rule::setInteger, 1, ""},
    {2000, 186, Rule::setInteger, 31, ""},
    {2000, 187, Rule::setText, 0, ""},
    {2000, 188, Rule::setInteger, 0, ""},
    {2000, 189, Rule::setInteger, 0, ""},
    {2000, 190, Rule::setInteger, 0, ""},
    {2000, 191, Rule::setInteger, 0, ""},
    {2000, 192, Rule::setInteger, 0, ""},
    {2000, 193, Rule::setInteger, 60, ""},
    {2000, 194, Rule::setInteger, 365, ""},
    {2000, 196, Rule::setInteger, 0, ""},
    {2000, 197, Rule::setInteger, 0, ""},
    {2000, 198, Rule::setInteger, 0, ""},
    {2000, 199, Rule::setInteger, 0, ""},
    {2000, 203, Rule::setText, 0, ""},
    {2000, 204, Rule::setInteger, -1, ""},
    {2000, 207, Rule::copyItem, 70, ""},
    {2000, 208, Rule::copyItem, 70, ""},
    {2000, 209, Rule::copyItem, 71, ""},
    {2000, 210, Rule::copyItem, 71, ""},
    {2000, 211, Rule::setInteger, 0, ""},
    {2000, 212, Rule::setInteger, 0, ""},
    {2000, 213, Rule::copyItem, 70, ""},
    {2000, 214, Rule::setInteger, 3, ""},
    {2000, 215, Rule::setInteger, 0, ""},
    {2000, 217, Rule::setInteger, 128, ""},
    {2000, 218, Rule::setInteger, 0, ""},
    {2000, 219, Rule::setInteger, 0, ""},
    {2000, 221, Rule::setText, 0, ""},
    {2000, 222, Rule::setText, 0, ""},
    {2000, 223, Rule::setText, 0, ""},
    {2000, 224, Rule::setText, 0, ""},
    {2000, 226, Rule::setText, 0, "UPCAT"},
    {2000, 227, Rule::setText, 0, ""},
    // 2100: 15.1A.
    {2100, 44, Rule::setText, 0, "NO"},
    // 2200: 15.1B. The "@" goes on whatever item 154 holds by now.
    {2200, 24, Rule::driveText, 0, "MENU6"},
    {2200, 154, Rule::appendText, 0, "@"},
    {2200, 159, Rule::setInteger, 0, ""},
    {2200, 160, Rule::copyItem, 71, ""},
    {2200, 161, Rule::copyItem, 71, ""},
    {2200, 162, Rule::copyItem, 71, ""},
    {2200, 163, Rule::copyItem, 71, ""},
    {2200, 164, Rule::copyItem, 71, ""},
    {2200, 165, Rule::copyItem, 71, ""},
    {2200, 166, Rule::copyItem, 71, ""},
    {2200, 167, Rule::setText, 0, ""},
    {2200, 168, Rule::driveText, 0, ""},
    {2200, 169, Rule::setText, 0, "CDR"},
    {2200, 170, Rule::driveText, 0, ""},
    {2200, 171, Rule::setInteger, 705, ""},
    {2200, 172, Rule::setInteger, 7, ""},
    {2200, 173, Rule::setInteger, 100, ""},
    {2200, 174, Rule::setText, 0, "DISK"},
    {2200, 175, Rule::driveText, 0, ""},
    {2200, 176, Rule::setText, 0, "ARCA "},
    {2200, 177, Rule::setText, 0, "ACDGLSV"},
    // 2300: 15.1C. Letter sets one letter short get the letter they lack.
    {2300, 18, Rule::setInteger, -1, ""},
    {2300, 52, Rule::setText, 0, "FIRST name"},
    {2300, 88, Rule::setInteger, 0, ""},
    {2300, 107, Rule::oldANotZero, 0, ""},
    {2300, 113, Rule::setInteger, 0, ""},
    {2300, 119, Rule::copyItem, 120, ""},
    {2300, 155, Rule::insertLetter, 4, "P", 8},
    {2300, 156, Rule::insertLetter, 2, "E", 12},
    {2300, 228, Rule::setText, 0, "LAST name"},
    {2300, 229, Rule::driveText, 0, ""},
    {2300, 230, Rule::setText, 0, "PRIV"},
    {2300, 231, Rule::setInteger, 1, ""},
    {2300, 232, Rule::setInteger, 31, ""},
    {2300, 233, Rule::setText, 0, "N"},
    {2300, 234, Rule::setInteger, 0, ""},
    {2300, 235, Rule::copyItem, 70, ""},
    {2300, 236, Rule::copyItem, 70, ""},
    {2300, 237, Rule::copyItem, 71, ""},
    {2300, 238, Rule::setInteger, 0, ""},
    {2300, 239, Rule::driveText, 0, "MAIN.PUI"},
    {2300, 240, Rule::setText, 0, "R"},
    {2300, 241, Rule::setText, 0, ""},
    {2300, 242, Rule::setText, 0, ""},
    {2300, 243, Rule::setInteger, 0, ""},
    {2300, 244, Rule::setText, 0, ""},
    {2300, 245, Rule::setText, 0, ""},
    {2300, 246, Rule::setText, 0, "DIR"},
    {2300, 256, Rule::oldAMinusOne, 0, ""},
    {2300, 273, Rule::setInteger, 0, ""},
    {2300, 274, Rule::setInteger, 0, ""},
    {2300, 275, Rule::copyItem, 71, ""},
    {2300, 276, Rule::setText, 0, ""},
    {2300, 277, Rule::driveText, 0, "PRELOG"},
    {2300, 278, Rule::driveText, 0, "VORL-REG.DEF"},
    {2300, 279, Rule::driveText, 0, "EPILOG.DEF"},
    {2300, 280, Rule::setText, 0, "NONE"},
    {2300, 281, Rule::setText, 0, ""},
    {2300, 282, Rule::setText, 0, "CITY and STATE"},
    {2300, 283, Rule::setText, 0, "AT&C1&D3B1E0V1M0S0=0&T5"},
    {2300, 284, Rule::setText, 0, "AT&F"},
    {2300, 285, Rule::setText, 0, "&W"},
    {2300, 286, Rule::setInteger, 0, ""},
    {2300, 287, Rule::setInteger, 1024, ""},
    {2300, 288, Rule::itemPlusOne, 70, ""},
    {2300, 289, Rule::setInteger, 0, ""},
    {2300, 290, Rule::oldB, 0, ""},
    {2300, 295, Rule::setText, 0,
     "ABCDEFIJKOPRSTUVW@"
     "DGLNPSUV"
     "BCEFGLMPRSTU"
     "ACDGLSV"
     "H?QX"
     "1234567"},
    // 2400: 16.1A. Item 305 uses item 153 as the stages before have left it.
    {2400, 62, Rule::copyItem, 71, ""},
    {2400, 74, Rule::driveText, 0, "CONFMAIL.DEF"},
    {2400, 225, Rule::driveText, 0, "PROTO.DEF"},
    {2400, 267, Rule::setInteger, 1016, ""},
    {2400, 291, Rule::setInteger, 0, ""},
    {2400, 292, Rule::setInteger, -1, ""},
    {2400, 293, Rule::copyItem, 71, ""},
    {2400, 294, Rule::setInteger, 2, ""},
    {2400, 296, Rule::setText, 0, "A"},
    {2400, 297, Rule::driveText, 0, ""},
    {2400, 298, Rule::setText, 0, "MCR"},
    {2400, 299, Rule::setText, 0, "[27][1;41;37m"},
    {2400, 300, Rule::setText, 0, "[27][0;40;33m"},
    {2400, 301, Rule::setText, 0, "\x1b[1;40;32m"},
    {2400, 302, Rule::setText, 0, "\x1b[1;40;33m"},
    {2400, 303, Rule::setText, 0, "\x1b[1;40;35m"},
    {2400, 304, Rule::setText, 0, "\x1b[1;40;36m"},
    {2400, 305, Rule::driveTextItem, 153, "SECVIO."},
    {2400, 306, Rule::setInteger, 0, ""},
    {2400, 307, Rule::setInteger, 30, ""},
    {2400, 308, Rule::setInteger, 0, ""},
    {2400, 309, Rule::setInteger, 123, ""},
    {2400, 310, Rule::setInteger, 0, ""},
    {2400, 311, Rule::setInteger, 1024, ""},
    {2400, 315, Rule::driveText, 0, "AUTOPAGE.DEF"},
    // 2500: 17.1A to 17.1D.
    {2500, 195, Rule::setInteger, 0, ""},
    {2500, 202, Rule::setInteger, 0, ""},
    {2500, 205, Rule::setInteger, 0, ""},
    {2500, 216, Rule::setInteger, 0, ""},
    {2500, 220, Rule::setText, 0, "ZIP"},
    {2500, 257, Rule::setInteger, 30, ""},
    {2500, 312, Rule::copyItem, 71, ""},
    {2500, 313, Rule::driveText, 0, "DOORS.DEF"},
    {2500, 314, Rule::setText, 0, "SEEN-BY:"},
    // 2600: every version.
    {2600, 1, Rule::setText, 0, "17.3"},
    {2600, 200, Rule::driveText, 0, "FIDX.DEF"},
    {2600, 201, Rule::driveText, 0, "LIDX.DEF"},
};

}  // namespace

// The span covers every row, all stages in one array, and runStage filters it by stage number.
// Stage 2000 sets item 154 to "ABCDEFIJKOPRSTUVW" and stage 2200 appends "@", so a file starting
// at 2000 ends with "ABCDEFIJKOPRSTUVW@", while one starting at 2200 gets the "@" on the text it
// was read with.
const std::span<const StageRule> kStageRules{kRuleTable};

int firstStage(int versionIndex) {
  // Index 0 is never read; indices 6 to 9 share 2500 and 10 and 11 share 2600, so index 3 runs
  // 2200 through 2600.
  static constexpr int byVersion[] = {0, 2000, 2100, 2200, 2300, 2400, 2500, 2500, 2500, 2500, 2600, 2600};
  // Checked before indexing, so 0 or 12 throws std::out_of_range.
  if (versionIndex < 1 || versionIndex > 11) throw std::out_of_range("version index");
  return byVersion[versionIndex];
}

std::string drivePrefix(const ConfigItems& config) {
  const std::string& path = text(config, 33);
  size_t colon = path.find(':');
  // Keeps the colon: "C:\BBS\" gives "C:"; a path with no colon gives an empty prefix, and
  // driveText rows then write their text bare.
  return colon == std::string::npos ? std::string() : path.substr(0, colon + 1);
}

namespace {

// BASIC's LEFT$ and RIGHT$: as many characters as there are, at most n.
std::string leftPart(const std::string& s, size_t n) { return s.substr(0, std::min(n, s.size())); }
// Clamping n to the size keeps the start offset from going below zero, so asking for more
// characters than exist gives the whole string.
std::string rightPart(const std::string& s, size_t n) { return s.substr(s.size() - std::min(n, s.size())); }

void applyRule(ConfigItems& config, const OldValues& old, const std::string& drive, const StageRule& r) {
  switch (r.rule) {
    case Rule::setInteger:
      // The int is narrowed to int16_t; the table's numbers, up to 32767, fit.
      integer(config, r.item) = static_cast<int16_t>(r.number);
      break;
    case Rule::setText:
      text(config, r.item) = r.text;
      break;
    case Rule::copyItem:
      // Copies the whole ItemValue with all three fields, so the target takes the source's text,
      // integer and single alike.
      config.items.at(r.item) = config.items.at(r.number);
      break;
    case Rule::itemPlusOne:
      // Item 288 becomes item 70 plus one, with 32767 wrapping to -32768.
      integer(config, r.item) = common::wrap16(integer(config, r.number) + 1);
      break;
    case Rule::driveText:
      text(config, r.item) = drive + r.text;
      break;
    case Rule::driveTextItem:
      // Item 305 is drive + "SECVIO." + item 153; with drive "C:" and 153 still "HLP" from stage
      // 2000, that gives "C:SECVIO.HLP".
      text(config, r.item) = drive + r.text + text(config, r.number);
      break;
    case Rule::appendText:
      text(config, r.item) += r.text;
      break;
    case Rule::insertLetter: {
      std::string& set = text(config, r.item);
      // Only a set shorter than `length` changes. Item 155 "DGLNSUV" (7 < 8) becomes its first 4
      // characters "DGLN", then "P", then its last 8 - 1 - 4 = 3 "SUV", giving "DGLNPSUV". Item
      // 156 "BCFGLMPRSTU" becomes "BC" + "E" + its last 9, "FGLMPRSTU". A set of 8 or more stays
      // as read.
      if (set.size() < static_cast<size_t>(r.length))
        set = leftPart(set, r.number) + r.text + rightPart(set, r.length - 1 - r.number);
      break;
    }
    case Rule::stripDrive: {
      std::string& name = text(config, r.item);
      size_t colon = name.find(':');
      // Erases through the first colon only: "C:\MENU\A" becomes "\MENU\A", and a name without a
      // colon stays.
      if (colon != std::string::npos) name.erase(0, colon + 1);
      break;
    }
    case Rule::oldANotZero:
      // Any nonzero A, -1 included, gives 1200.
      integer(config, r.item) = old.a != 0 ? 1200 : 0;
      break;
    case Rule::oldAMinusOne:
      // Only A = -1 gives 1200, so A = 5 sets 0 here while item 107 gets 1200.
      integer(config, r.item) = old.a == -1 ? 1200 : 0;
      break;
    case Rule::oldB:
      // B is copied as it stands, with no range check.
      integer(config, r.item) = old.b;
      break;
  }
}

}  // namespace

void runStage(ConfigItems& config, const OldValues& old, const std::string& drive, int stage) {
  // Scans every row for each stage; a stage number with no rows changes nothing.
  for (const StageRule& r : kStageRules)
    if (r.stage == stage) applyRule(config, old, drive, r);
}

void convertItems(ConfigItems& config, const OldValues& old, int versionIndex, int& step) {
  // Step 1020 covers the drive prefix work before any stage runs.
  step = 1020;
  // Taken once, before any stage, so every driveText and driveTextItem row uses item 33 as it was
  // read; no row in the table changes item 33.
  const std::string drive = drivePrefix(config);
  const int first = firstStage(versionIndex);
  for (int stage : kStages) {
    // Stages before the version's first are skipped; 2600 never is, because every first stage is
    // at most 2600.
    if (stage < first) continue;
    // The step number is the stage number, so a failure inside a rule reports the stage it belongs
    // to.
    step = stage;
    runStage(config, old, drive, stage);
  }
}

}  // namespace confconvert
