/*
 * Drives each Command of a bx-sweep run. makeCommandTail builds the tail from the command-line
 * words, splitCommandText cuts a Command text into fileSpec and three groups, and readControlFile
 * fills commandList when the tail names a control file. runCommand takes one entry through
 * splitCommand, reportUnderstood, the optional log and runUserCommand or runMessageCommand, which
 * open their files through openCommandFile before calling the purge. Every step shares one
 * RunState: its flags (commandFailed, showUsage), its files and locks, and its output mode.
 * runCommand ends each Command it runs with closeCommandFiles and a reset of commandFailed, so the
 * next Command starts with no open file, lock or failure.
 */
#include "purge/command.h"

#include <cmath>

#include "common/diagnostics.h"
#include "common/numbers.h"
#include "common/text.h"
#include "platform/files.h"
#include "purge/core/options.h"
#include "purge/core/output.h"
#include "purge/core/trap.h"
#include "purge/messages/message_purge.h"
#include "purge/users/user_purge.h"

namespace purge {

namespace {

// showStartScreen prints these after the banner and before one empty line. The empty entries are
// the blank credit lines the start-screen test checks, and banner, credits and empty line together
// are the 16 lines the tests cut off.
const std::vector<std::string> kCredits = {
    "          Message and users file purge for the VORLAND host",
    "          Keeps the message base and the callers' file in shape",
    "",
    "          MSG:  killed, old and unwanted messages leave the file",
    "",
    "          USR:  users gone longer than the days you give leave",
    "                the users file; exempt and locked-out users stay",
    "          Each purge can keep the purged file as a backup (.old)",
    "          and log what it did in b-sweep.log",
    "",
    "          Use freely; no warranty of any kind is given.",
    "          Report problems with the log of the run attached;",
    "          the log tells what each Command did and why.",
    "          ------------------------------------------------------------",
};

// The option words of group 1 as each purge reads them (DELD, EXPM and EXPR
// are shown with their values).
const std::vector<std::string_view> kCommonWords = {"LOG", "REMOTE", "K", "NO", "PIP"};
// Listed in the order understoodText shows them. DELD is missing on purpose: understoodText shows
// it as the days, and commandWarnings appends it itself.
const std::vector<std::string_view> kMessageWords = {"LOG",  "REMOTE", "K",    "NO",   "PIP",  "ABORT", "SCAN",
                                                     "DELE", "DELM",   "EXPN", "EXPM", "EXPR", "RCVR",  "IN"};
// Words that belong to group 1 only, longest first where one begins another.
const std::vector<std::string_view> kGroupOneWords = {"MSG:", "USR:", "REMOTE", "ABORT", "DELD", "DELE",
                                                      "DELM", "EXPN", "EXPM",   "EXPR",  "RCVR", "SCAN",
                                                      "LOG",  "PIP",  "NO",     "IN",    "K"};

// A number as the purges read it, or what stops them: the reading never fails here.
std::string numberText(std::string_view text) {
  // Rounded to the nearest whole number in the current rounding mode, so "30" gives "30".
  const double value = std::nearbyint(common::readNumber(text));
  // Outside -32768..32767 the purges stop with error 6, so a DELD of 40000 is shown as this text
  // and not as a number.
  if (value > INT16_MAX || value < INT16_MIN) return "(over the 16-bit limit: error 6)";
  return std::to_string(static_cast<int>(value));
}

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Only capitals count, because Command texts reach here already upper-cased. A digit, blank or ":"
// ends a word.
bool isLetter(char c) { return c >= 'A' && c <= 'Z'; }

}  // namespace

Purge purgeOf(const Command& command) {
  // Both words present gives Purge::both, which runCommand treats like neither: usage and failure,
  // with no purge run.
  const bool messages = hasKeyword(command.group1, "MSG:"), users = hasKeyword(command.group1, "USR:");
  if (messages && users) return Purge::both;
  if (messages) return Purge::messages;
  return users ? Purge::users : Purge::none;
}

std::string understoodText(const Command& command) {
  const Purge purge = purgeOf(command);
  std::string text = "understood: file " + quoted(command.fileSpec) + "; ";
  switch (purge) {
    case Purge::none:
      text += "no command word (MSG: or USR:)";
      break;
    case Purge::both:
      text += "both MSG: and USR: (not run)";
      break;
    case Purge::messages:
    case Purge::users:
      text += purge == Purge::messages ? "MSG:" : "USR:";
      break;
  }
  // The days are read with the width of the purge that will read them. A none or both Command uses
  // the message width.
  const size_t width = purge == Purge::users ? kUserDaysWidth : kMessageDaysWidth;
  text += hasKeyword(command.group1, "DELD") ? "; days " + numberText(keywordText(command.group1, "DELD", width))
                                             : "; no days";
  std::string words;
  // A USR:, none or both Command shows only the common words, since message-only words are not
  // read there.
  for (std::string_view word : purge == Purge::messages ? kMessageWords : kCommonWords) {
    if (!hasKeyword(command.group1, word)) continue;
    words += " " + std::string(word);
    // EXPM and EXPR carry values, read from 4 and 5 characters after the word.
    if (word == "EXPM") words += " " + numberText(keywordText(command.group1, word, 4));
    if (word == "EXPR") words += " " + numberText(keywordText(command.group1, word, 5));
  }
  text += "; group 1:" + (words.empty() ? std::string(" -") : words);
  if (purge == Purge::messages) {
    std::string second;
    // CHR$( carries a 3-character value. The other group-2 words are only reported as present.
    for (std::string_view word : {"CHR$(", "EF$", "EF#", "EL$", "EL#"}) {
      if (!hasKeyword(command.group2, word)) continue;
      second += " " + std::string(word);
      if (word == "CHR$(") second += " " + numberText(keywordText(command.group2, word, 3));
    }
    text += "; group 2:" + (second.empty() ? std::string(" -") : second);
    std::string third;
    for (std::string_view word : {"NF", "NT", "O"}) {
      if (hasKeyword(command.group3, word)) third += " " + std::string(word);
    }
    // This is the same test runMessageCommand applies, so the line names a users file exactly when
    // one will be opened.
    const bool namesUsers =
        hasKeyword(command.group3, ")") &&
        (hasKeyword(command.group3, "NF(") || hasKeyword(command.group3, "NT(") || hasKeyword(command.group3, "O("));
    // The optional is empty when no name can be taken, as with ")NF(OLDUSERS".
    std::optional<std::string> users = textInParentheses(command.group3);
    if (namesUsers) third += users ? " users file " + quoted(*users) : " no users file name";
    text += "; group 3:" + (third.empty() ? std::string(" -") : third);
  } else if (purge == Purge::users) {
    // For USR: group 2 is the minimum logon security and group 3 the exempt security, each read
    // whole as a number.
    text += "; minimum logon security " + numberText(command.group2);
    text += "; exempt security " + numberText(command.group3);
    std::optional<std::string> messages = textInParentheses(command.group3);
    if (messages) text += "; message file " + quoted(*messages);
  }
  // The raw groups are quoted so that blanks at their ends stay visible.
  text += "; groups as split " + quoted(command.group1) + " " + quoted(command.group2) + " " + quoted(command.group3);
  return text;
}

std::vector<std::string> commandWarnings(const Command& command) {
  std::vector<std::string> warnings;
  // Index i covers groups 2 and 3, so the group number shown is i + 2.
  const std::string* later[] = {&command.group2, &command.group3};
  for (int i = 0; i < 2; ++i) {
    const std::string group = common::stripBlanks(*later[i]);
    for (std::string_view word : kGroupOneWords) {
      // This is a prefix test on the trimmed group. The break limits each group to one warning:
      // for "K LOG" only K is named.
      if (group.compare(0, word.size(), word) != 0) continue;
      warnings.push_back("group " + std::to_string(i + 2) + " " + quoted(group) + " begins with " + std::string(word) +
                         ", an option of group 1, which is not read from group " + std::to_string(i + 2));
      break;
    }
  }
  const Purge purge = purgeOf(command);
  const std::string& group1 = command.group1;
  // A copy, so that DELD, read by every purge, can be appended without changing the shared lists.
  std::vector<std::string_view> words = purge == Purge::messages ? kMessageWords : kCommonWords;
  words.push_back("DELD");
  for (std::string_view word : words) {
    // Only the first occurrence is examined. In "MSG: KEEP K", K is found at KEEP's first letter:
    // begin stays, end runs past "EEP", and the warning names KEEP even though a lone K follows.
    const size_t at = group1.find(word);
    if (at == std::string::npos) continue;
    size_t begin = at, end = at + word.size();
    while (begin > 0 && isLetter(group1[begin - 1])) --begin;
    while (end < group1.size() && isLetter(group1[end])) ++end;
    // A word standing alone between non-letters draws no warning.
    if (begin == at && end == at + word.size()) continue;
    warnings.push_back(std::string(word) + " is read from the word " + group1.substr(begin, end - begin) +
                       " in group 1 " + quoted(group1));
  }
  return warnings;
}

void reportUnderstood(RunState& state) {
  const std::vector<std::string> warnings = commandWarnings(state.command);
  // Where the 80x25 screen is drawn, standard error most likely shares its
  // terminal: a line there would break the screen, so only warnings earn it.
  const bool screenDrawn = state.reportLog == nullptr && state.platform->outputIsTerminal();
  if (screenDrawn && warnings.empty()) return;
  // The understood line comes first, then one warning line each, all on the diagnostic stream.
  state.platform->writeDiagnostic(std::string(kProgramName) + ": " + understoodText(state.command));
  for (const std::string& warning : warnings) common::reportWarning(*state.platform, kProgramName, "", warning);
}

std::string makeCommandTail(const std::vector<std::string>& arguments) {
  std::string tail;
  for (size_t i = 0; i < arguments.size(); ++i) {
    if (i > 0) tail += ' ';
    tail += arguments[i];
  }
  // Only leading blanks go. An all-blank tail is erased whole, and no words give "".
  size_t first = tail.find_first_not_of(' ');
  tail.erase(0, first == std::string::npos ? tail.size() : first);
  // The header and tests say only a to z change, so "é" passes unchanged.
  return common::upperCase(tail);
}

Command splitCommandText(std::string_view text) {
  Command command;
  std::string_view fileSpec = text, rest;
  bool hasRest = false;
  // The first "/" ends fileSpec. Without any "/" the whole text is fileSpec and all three groups
  // stay empty.
  if (size_t slash = text.find('/'); slash != std::string_view::npos) {
    fileSpec = text.substr(0, slash);
    rest = text.substr(slash + 1);
    hasRest = true;
  }
  if (hasRest) {
    size_t slash = rest.find('/');
    // With no second "/", substr with npos gives group1 the whole rest.
    command.group1 = std::string(rest.substr(0, slash));
    if (slash != std::string_view::npos) {
      std::string_view group2 = rest.substr(slash + 1);
      size_t third = group2.find('/');
      command.group2 = std::string(group2.substr(0, third));
      if (third != std::string_view::npos) command.group3 = std::string(group2.substr(third + 1));
    }
  }
  // Only fileSpec is trimmed. Groups keep their blanks, as in "MSG: ".
  command.fileSpec = common::stripBlanks(fileSpec);
  return command;
}

void splitCommand(RunState& state, std::string_view text) {
  state.command = splitCommandText(text);
  // The output mode must follow the split because it is read from the new group1, for example
  // REMOTE.
  setOutputMode(state, state.command.group1);
}

void showStartScreen(RunState& state) {
  consoleLine(state, kBanner);
  for (const std::string& line : kCredits) consoleLine(state, line);
  consoleLine(state, "");
}

const std::vector<std::string>& usageText() {
  static const std::vector<std::string> kUsage = {
      "          ------------------------------------------------------------",
      "Usage:    BX-SWEEP filespec /MSG: [/option(s)] or /USR: [/option(s)]",
      "filespec: is [drive:] [path] filename [.filename extension]",
      "Options:",
      " MSG: & USR:/DELD###          Purge Msgs / Users over ### days old",
      "            /K                Kill (delete) the back-up file .OLD",
      "            /NO               Don't default back to  PIP",
      "            /PIP              Pack-In-Place the  FILESPEC  file",
      "            /LOG              Log operations to BX-SWEEP.LOG",
      "            /REMOTE           Screen output to DOS console",
      "",
      " MSG:       /CHR$(#)          Special exclusion char in sub field",
      "            /IN               Intialize Node Records",
      "           //EL#.#, EL$.$     Exclude from purging a Msg by number",
      "           //EF#...#, EF$...$   or by a To / From Name or file of such",
      "          ///NF, NT, O        Compare names in msg file to a",
      "                              specifed  users file   (...)",
      "",
      " USR:     //##               Minium Logon Security Level",
      "         ///##  (......)     Security Level Exempt From Purging",
      "                               and the name og a msg file to update",
      "          ------------------------------------------------------------",
  };
  return kUsage;
}

void showUsageText(RunState& state) {
  for (const std::string& line : usageText()) consoleLine(state, line);
}

void readControlFile(RunState& state) {
  // Cleared first so that a failed open leaves no Commands from an earlier list.
  state.commandList.clear();
  const std::string name = state.command.fileSpec;
  dos::TextReader reader;
  // A failed open goes to the trap at openControl and leaves commandList empty.
  if (!guarded(DriverTrap{state}, DriverTrap::openControl,
               [&] { reader = dos::openTextReader(*state.platform, name); }))
    return;
  size_t lines = 0;
  guarded(DriverTrap{state}, DriverTrap::readControl, [&] {
    std::string line;
    while (dos::readLine(reader, line)) {
      ++lines;
      // Lines past the list's room are counted (to report them), not kept.
      if (state.commandList.size() >= kMaxCommands) continue;
      CommandEntry entry;
      // Length is measured before blanks are stripped, so padding counts. The test line of 23 +
      // 240 + 11 characters is overlong.
      entry.overlong = line.size() > kMaxControlLine;
      entry.text = common::upperCase(common::stripBlanks(line));
      state.commandList.push_back(std::move(entry));
    }
  });
  // Closing gets its own guard so that a close failure is reported apart from a read failure.
  guarded(DriverTrap{state}, DriverTrap::readControl, [&] { dos::closeTextReader(reader); });
  // The count includes the lines skipped past kMaxCommands. A 77-line file keeps 75 entries and
  // reports 77.
  if (lines > kMaxCommands) {
    state.flags.showUsage = true;
    consoleLine(state, "BX-SWEEP CONTROL file  " + name + "  holds" +
                           common::formatInteger(static_cast<int64_t>(lines)) + " lines; lines 76 on will not be run");
    consoleLine(state, "");
  }
}

void runCommand(RunState& state, size_t index, size_t count) {
  const CommandEntry& entry = state.commandList[index];
  if (entry.overlong) {
    // A control-file line longer than the host's line length: running it cut
    // short could drop options (exclusions, "NO"), so it is not run at all.
    state.flags.showUsage = true;
    // index + 1 turns the 0-based entry into the control file's line number.
    consoleLine(state, "BX-SWEEP CONTROL file line" + common::formatInteger(static_cast<int64_t>(index + 1)) +
                           " is over 255 characters long and was not run");
  } else {
    guarded(DriverTrap{state}, DriverTrap::run, [&] { splitCommand(state, entry.text); });
    reportUnderstood(state);
    const std::string group1 = state.command.group1;
    // The log is opened before the purge so that the purge's lines can go into it.
    if (hasKeyword(group1, "LOG")) openLog(state);
    bool users = hasKeyword(group1, "USR:"), messages = hasKeyword(group1, "MSG:");
    // Neither or both words gives usage and failure. With both, commandFailed makes each handler
    // return after its open step, so no purge runs and the file is left unchanged.
    if (users == messages) {
      state.flags.showUsage = true;
      state.flags.commandFailed = true;
    }
    if (users) runUserCommand(state);
    if (messages) runMessageCommand(state);
    // The " " line ends this Command's block in the log, as the two-block log test shows.
    if (state.output.logOpen) logLine(state, " ");
    closeCommandFiles(state);
    // Reset after closing so that the next Command does not inherit this failure.
    state.flags.commandFailed = false;
  }
  // An empty line goes only between Commands, never after the last.
  if (index + 1 < count) consoleLine(state, "");
}

void runMessageCommand(RunState& state) {
  Command& command = state.command;
  state.files.messages.name = command.fileSpec;
  openMessageFile(state);
  // A trap that failed the Command while opening the message file ends it here.
  if (state.flags.commandFailed) return;
  const std::string& group3 = command.group3;
  // ")" plus one of NF(, NT( or O( means group 3 names a users file to compare names with.
  bool namesUsers =
      hasKeyword(group3, ")") && (hasKeyword(group3, "NF(") || hasKeyword(group3, "NT(") || hasKeyword(group3, "O("));
  if (namesUsers) {
    std::optional<std::string> name = textInParentheses(group3);
    if (name) {
      state.files.users.name = *name;
      openUsersFile(state);
      // A users file too short to hold one slot has no user in it to find:
      // comparing with it would purge every message. It is refused like a
      // users file that is not there.
      if (state.files.users.file.handle != 0 && state.files.usersRecordCount < 1)
        report(DriverTrap{state}, DriverTrap::openUsers, dos::kBadFileName);
    } else {
      // The only ")" stands before the "(": no file name can be taken, so the
      // Command is treated as naming a users file that is not there.
      report(DriverTrap{state}, DriverTrap::openUsers, dos::kBadFileName);
    }
  } else {
    // Cleared so that purgeMessages, which reads group 3, sees no stray name-comparison text.
    command.group3.clear();
  }
  if (!state.flags.commandFailed) purgeMessages(state);
}

void runUserCommand(RunState& state) {
  Command& command = state.command;
  // For USR: the fileSpec is the users file. A message file is only opened when group 3 names one.
  state.files.users.name = command.fileSpec;
  openUsersFile(state);
  if (state.flags.commandFailed) return;
  // Both parentheses are needed before a message file name is looked for. Without them, only users
  // are purged.
  if (hasKeyword(command.group3, "(") && hasKeyword(command.group3, ")")) {
    std::optional<std::string> name = textInParentheses(command.group3);
    if (name) {
      state.files.messages.name = *name;
      openMessageFile(state);
    } else {
      // As for a "MSG:" Command: a ")" before the "(" names no message file.
      report(DriverTrap{state}, DriverTrap::openMessages, dos::kBadFileName);
    }
  }
  if (!state.flags.commandFailed) purgeUsers(state);
}

namespace {

// Probe for reading, then open for random access and lock; false when the
// file is not open afterwards. Its dosSpec receives the name with its
// symbolic links followed, which every later operation on the file uses. A
// file that another process holds locked is refused like one that cannot be
// opened, and so is the whole Command: two runs must never write one file at
// once. Failures go to the driver's trap at `location`.
bool openCommandFile(RunState& state, CommandFile& opened, DriverTrap::Location location) {
  const Guarded probed = guarded(DriverTrap{state}, location, [&] {
    // Every later open, lock and rename uses dosSpec, not the name as given.
    opened.dosSpec = state.platform->followLinks(opened.name);
    int handle = state.platform->open(opened.dosSpec, dos::OpenMode::read);
    // The read probe opens and closes at once, so a missing or unreadable file fails before the
    // read-write open.
    state.platform->close(handle);
  });
  // The trap may let the run go on yet mark the Command failed. Either way the file is not opened.
  if (!probed || state.flags.commandFailed) return false;
  // Never created here: the name may have gone since the probe, as when
  // another run is between the two renames of its exchange.
  if (!guarded(DriverTrap{state}, location, [&] {
        opened.file =
            dos::openRecordFile(*state.platform, opened.dosSpec, kRecordBytes, dos::OpenMode::readWriteExisting);
      }))
    return false;
  // The lock id is kept in state.files.locks so that closeCommandFiles can release it.
  if (guarded(DriverTrap{state}, location,
              [&] { state.files.locks.push_back(state.platform->lock(opened.file.handle)); }))
    return true;
  // A lock failure fails the Command whatever the trap decided.
  state.flags.commandFailed = true;
  // Only opened, never written: nothing of it can be lost.
  guarded(SilentTrap{state}, SilentTrap::passedOver, [&] { dos::closeRecordFile(opened.file); });
  // Reset so that closeCommandFiles finds nothing left to close.
  opened.file = dos::RecordFile{};
  return false;
}

}  // namespace

void openMessageFile(RunState& state) {
  CommandFile& messages = state.files.messages;
  if (!openCommandFile(state, messages, DriverTrap::openMessages)) return;
  guarded(DriverTrap{state}, DriverTrap::openMessages,
          [&] { messages.bytes = static_cast<int64_t>(dos::fileBytes(messages.file)); });
}

void openUsersFile(RunState& state) {
  CommandFile& users = state.files.users;
  if (!openCommandFile(state, users, DriverTrap::openUsers)) return;
  guarded(DriverTrap{state}, DriverTrap::openUsers, [&] {
    users.bytes = static_cast<int64_t>(dos::fileBytes(users.file));
    // The count is rounded to the nearest whole record. With 128-byte records, 256 bytes gives 2,
    // 200 gives 2, and 63 gives 0, which runMessageCommand refuses.
    int64_t records = (users.bytes + static_cast<int64_t>(kRecordBytes) / 2) / static_cast<int64_t>(kRecordBytes);
    // usersRecordCount is 16-bit, so a larger count raises an overflow instead of wrapping.
    if (records > INT16_MAX) dos::raise(dos::kOverflow, "users file record count");
    state.files.usersRecordCount = static_cast<int16_t>(records);
  });
}

void closeCommandFiles(RunState& state) {
  // Each file is closed in its own guard, so one failure neither hides the others nor stops their
  // reset.
  for (dos::RecordFile* file : {&state.files.messages.file, &state.files.newFile, &state.files.users.file}) {
    guarded(DriverTrap{state}, DriverTrap::run, [&] { dos::closeRecordFile(*file); });
    *file = dos::RecordFile{};
  }
  // The files are closed: the next run may have them.
  for (int lockId : state.files.locks) state.platform->unlock(lockId);
  state.files.locks.clear();
  // The log is closed last, after any close failures have been reported.
  closeLog(state);
}

}  // namespace purge
