/*
 * Loads the message-purge exclusion lists from a Command's group2 and decides whether a message
 * header is excluded. loadExclusions runs up to four clauses, picked by keyword: a names file, a
 * numbers file, a names list and a numbers list. Each clause takes its text with clauseText and
 * skips when exclusions are disabled or the text matches the last one loaded. It then adds entries
 * to the lists in RunState up to their maxima and prints a listing. Every step that can raise runs
 * through guarded with its own MessageTrap location, so a failure is trapped and the clause either
 * continues or stops.
 */
#include "purge/messages/exclusions.h"

#include <algorithm>

#include "common/numbers.h"
#include "common/text.h"
#include "platform/dos_error.h"
#include "platform/files.h"
#include "purge/core/options.h"
#include "purge/core/output.h"
#include "purge/core/run_state.h"
#include "purge/core/trap.h"
#include "purge/messages/message_file.h"
#include "purge/messages/message_purge.h"

namespace purge {

namespace {

using common::formatInteger;

const std::string kNameIndent(9, ' ');
const std::string kNumberIndent(13, ' ');

// Pads a name in the list to its 31 characters; a longer one cannot be
// padded (error 5) and stays as it is.
void padName(std::string& name) {
  if (name.size() > kExcludedNameWidth) dos::raise(dos::kIllegalFunctionCall, "exclusion name over 31 characters");
  name.resize(kExcludedNameWidth, ' ');
}

// Appends one name, blanks stripped and in capitals, then pads it (errors at
// `location`). A full list takes nothing: the name is counted in `refused`.
bool addName(RunState& state, std::string_view raw, MessageTrap::Location location, size_t& refused) {
  std::vector<std::string>& names = state.exclusions.excludedNames;
  // A refused entry is only counted here; reportRefused shows the total once the clause has
  // finished.
  if (names.size() >= kMaxExcludedNames) {
    ++refused;
    return false;
  }
  names.push_back(common::upperCase(common::stripBlanks(raw)));
  // The name is stored before it is padded, and guarded traps the raise, so addName still returns
  // true for an over-long name.
  guarded(MessageTrap{state}, location, [&] { padName(names.back()); });
  return true;
}

bool addNumber(RunState& state, int16_t number, size_t& refused) {
  std::vector<int16_t>& numbers = state.exclusions.excludedNumbers;
  if (numbers.size() >= kMaxExcludedNumbers) {
    ++refused;
    return false;
  }
  numbers.push_back(number);
  return true;
}

// Entries a clause could not add because its list was full: one line, also
// in the log, since those messages are not protected.
void reportRefused(RunState& state, size_t refused, bool names) {
  if (refused == 0) return;
  // With 3 refused names, the line is " -- Exclusion list full:" followed by formatInteger's text
  // for 3 and " name(s) not added".
  const std::string line = " -- Exclusion list full:" + formatInteger(static_cast<int64_t>(refused)) +
                           (names ? " name(s)" : " number(s)") + " not added";
  consoleLine(state, line);
  logLine(state, line);
}

std::vector<std::string_view> splitAtSemicolons(std::string_view text) {
  std::vector<std::string_view> pieces;
  size_t start = 0;
  // For "A;;B" this gives "A", "" and "B"; text with no ';' gives one piece, and empty text gives
  // a single empty piece.
  for (size_t at; (at = text.find(';', start)) != std::string_view::npos; start = at + 1)
    pieces.push_back(text.substr(start, at - start));
  pieces.push_back(text.substr(start));
  return pieces;
}

// The two file clauses differ in their key, their locations, how a line
// becomes an entry, and their texts.
struct FileClause {
  std::string_view key;
  char closing;
  // The text location traps clauseText, the open location traps opening the file, and the read
  // location traps reading, parsing, padding and closing.
  MessageTrap::Location textLocation, openLocation, readLocation;
  bool names;
};

constexpr FileClause kNamesFile{
    "F$", '$', MessageTrap::namesFileText, MessageTrap::namesFileOpen, MessageTrap::namesFileRead, true};
constexpr FileClause kNumbersFile{
    "F#", '#', MessageTrap::numbersFileText, MessageTrap::numbersFileOpen, MessageTrap::numbersFileRead, false};

void fileClause(RunState& state, std::string_view group2, const FileClause& clause) {
  ExclusionLists& lists = state.exclusions;
  const MessageTrap::Location readLocation = clause.readLocation;
  std::string text;
  guarded(MessageTrap{state}, clause.textLocation, [&] { text = clauseText(group2, clause.key, clause.closing); });
  // The clause text is still parsed, and its errors trapped, even when exclusions are disabled.
  if (state.settings.exclusionsDisabled) return;
  std::string& last = clause.names ? lists.lastNamesFile : lists.lastNumbersFile;
  // A file whose text equals the last one loaded is not read again, so its entries are never added
  // twice.
  if (text == last) return;

  dos::TextReader reader;
  // When the open fails, the clause ends with nothing read and last left unchanged.
  if (!guarded(MessageTrap{state}, clause.openLocation, [&] { reader = dos::openTextReader(*state.platform, text); }))
    return;
  consoleText(state, "Reading " + text + "...");
  size_t linesRead = 0, refused = 0;
  for (;;) {
    std::string line;
    bool got = false;
    // A file that cannot be read on ends here; what was read stays loaded.
    if (!guarded(MessageTrap{state}, readLocation, [&] { got = dos::readLine(reader, line); }) || !got) break;
    ++linesRead;
    if (clause.names) {
      // Every line becomes a name, even a blank one, which strips to empty and pads to 31 blanks.
      addName(state, line, readLocation, refused);
    } else {
      int16_t number = 0;
      // A numbers file keeps any value it reads, 0 and negatives included; a line that cannot be
      // read as a number is trapped and skipped.
      if (guarded(MessageTrap{state}, readLocation, [&] { number = common::readInteger(line); }))
        addNumber(state, number, refused);
    }
  }
  guarded(MessageTrap{state}, readLocation, [&] { dos::closeTextReader(reader); });
  // linesRead counts every line read, including lines that were refused or could not be parsed.
  if (linesRead > 0)
    consoleLine(state, "Complete");
  else
    consoleLine(state, clause.names ? "    NO NAMES IN FILE" : "    NO NUMBERS IN FILE");
  consoleLine(state, "");
  reportRefused(state, refused, clause.names);
  // With no lines read, last stays unchanged, so the same file is tried again by a later Command.
  if (linesRead == 0) return;

  // The listing shows every entry of the run, not only this file's.
  last = text;
  if (clause.names) {
    consoleLine(state, "Msgs  (to: / from:)  in the file: " + text);
    for (const std::string& name : lists.excludedNames) consoleLine(state, kNameIndent + name);
    consoleLine(state, kNumberIndent + " will be excluded from purging");
  } else {
    consoleLine(state, "Msg number(s) from file " + text);
    for (int16_t number : lists.excludedNumbers) consoleLine(state, kNumberIndent + formatInteger(number));
    consoleLine(state, kNumberIndent + "will be excluded from purging");
  }
  consoleLine(state, "");
}

void namesListClause(RunState& state, std::string_view group2) {
  ExclusionLists& lists = state.exclusions;
  std::string text;
  guarded(MessageTrap{state}, MessageTrap::namesListText, [&] { text = clauseText(group2, "L$", '$'); });
  if (state.settings.exclusionsDisabled || text == lists.lastNamesList) return;

  // A piece of blanks is a name too (31 blanks: messages from no one).
  const size_t first = lists.excludedNames.size();
  size_t refused = 0;
  for (std::string_view piece : splitAtSemicolons(text))
    if (!piece.empty()) addName(state, piece, MessageTrap::namesListStore, refused);
  reportRefused(state, refused, true);
  // When nothing was added, whether every piece was empty or every name refused, lastNamesList
  // stays unchanged and no listing is printed. Unlike the file listing, this one shows only the
  // names added from `first` on.
  if (lists.excludedNames.size() == first) return;

  lists.lastNamesList = text;
  consoleLine(state, "Msgs To: / From:");
  for (size_t i = first; i < lists.excludedNames.size(); ++i) consoleLine(state, kNameIndent + lists.excludedNames[i]);
  consoleLine(state, kNumberIndent + " will be excluded from purging");
  consoleLine(state, "");
}

void numbersListClause(RunState& state, std::string_view group2) {
  ExclusionLists& lists = state.exclusions;
  std::string text;
  guarded(MessageTrap{state}, MessageTrap::numbersListText, [&] { text = clauseText(group2, "L#", '#'); });
  if (state.settings.exclusionsDisabled || text == lists.lastNumbersList) return;

  // Unlike a numbers file, a list takes only numbers above 0: an empty or
  // non-numeric piece reads 0 and is dropped.
  const size_t first = lists.excludedNumbers.size();
  size_t refused = 0;
  for (std::string_view piece : splitAtSemicolons(text)) {
    int16_t number = 0;
    if (!guarded(MessageTrap{state}, MessageTrap::numbersListStore, [&] { number = common::readInteger(piece); }))
      continue;
    // For example, "12;-3;7" adds 12 and 7 and drops -3.
    if (number > 0) addNumber(state, number, refused);
  }
  reportRefused(state, refused, false);
  if (lists.excludedNumbers.size() == first) return;

  lists.lastNumbersList = text;
  consoleLine(state, "Msg number(s)");
  for (size_t i = first; i < lists.excludedNumbers.size(); ++i)
    consoleLine(state, kNumberIndent + formatInteger(lists.excludedNumbers[i]));
  consoleLine(state, kNumberIndent + "will be excluded from purging");
  consoleLine(state, "");
}

}  // namespace

bool exclusionsEmpty(const ExclusionLists& lists) {
  return lists.excludedNumbers.empty() && lists.excludedNames.empty();
}

// The first occurrence of the key is used. For example, clauseText("xxF$NAMES.TXT$yy", "F$", '$')
// gives "NAMES.TXT"; a missing key or closing character raises error 5.
std::string clauseText(std::string_view group2, std::string_view key, char closing) {
  const size_t at = group2.find(key);
  if (at == std::string_view::npos) dos::raise(dos::kIllegalFunctionCall, "exclusion clause without its key");
  const size_t start = at + key.size();
  const size_t end = group2.find(closing, start);
  if (end == std::string_view::npos)
    dos::raise(dos::kIllegalFunctionCall, "exclusion clause without its closing character");
  return std::string(group2.substr(start, end - start));
}

// Clauses run in a fixed order: names file, numbers file, names list, numbers list. Names-file
// entries therefore always precede list entries within one call.
void loadExclusions(RunState& state, std::string_view group2) {
  if (hasKeyword(group2, "EF$")) fileClause(state, group2, kNamesFile);
  if (hasKeyword(group2, "EF#")) fileClause(state, group2, kNumbersFile);
  if (hasKeyword(group2, "EL$")) namesListClause(state, group2);
  if (hasKeyword(group2, "EL#")) numbersListClause(state, group2);
}

bool isExcludedByNumber(RunState& state, MessagePurge& purge, std::string_view header) {
  (void)purge;
  const std::vector<int16_t>& numbers = state.exclusions.excludedNumbers;
  if (numbers.empty()) return false;
  const int16_t number = headerNumber(header);
  // A linear search for the header's number; duplicate numbers in the list do not change the
  // result.
  return std::find(numbers.begin(), numbers.end(), number) != numbers.end();
}

bool isExcludedByName(RunState& state, MessagePurge& purge, std::string_view header) {
  const std::vector<std::string>& names = state.exclusions.excludedNames;
  if (names.empty()) return false;
  const std::string_view sender = fieldText(header, kSenderField);
  // With the special-character keyword present, protection needs both a listed sender and a
  // subject whose first byte, compared unsigned, equals purge.specialChar. An empty subject is
  // never protected.
  if (hasKeyword(state.command.group2, "CHR$(")) {
    // Only a message from a listed name whose subject starts with the
    // special character is protected; the addressee does not count.
    const std::string_view subjectFirst = fieldText(header, kSubjectFirstField);
    if (subjectFirst.empty() || static_cast<uint8_t>(subjectFirst[0]) != purge.specialChar) return false;
    return std::find(names.begin(), names.end(), sender) != names.end();
  }
  const std::string_view addressee = fieldText(header, kAddresseeField);
  return std::any_of(names.begin(), names.end(), [&](const std::string& name) {
    // The sender must equal the full padded name, while only the first kAddresseeField.width
    // characters of the name are compared with the addressee field.
    return name == sender || std::string_view(name).substr(0, kAddresseeField.width) == addressee;
  });
}

}  // namespace purge
