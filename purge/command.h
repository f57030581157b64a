// The spine of bx-sweep: the command tail, the control file, and each Command
// in turn, from splitting it to closing its files.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "purge/core/run_state.h"

namespace purge {

// The command tail from the command-line words: joined by single blanks,
// leading blanks dropped, a to z in capitals.
std::string makeCommandTail(const std::vector<std::string>& arguments);

// Splits a Command text at its first three "/": fileSpec (blanks at both ends
// removed), group1, group2, group3 (the rest, "/" included). A piece whose
// "/" is missing is empty; groups are not trimmed.
Command splitCommandText(std::string_view text);
// splitCommandText into state.command, then the output mode from group1.
void splitCommand(RunState& state, std::string_view text);

// Which purge a Command's command word asks for (both: neither runs).
enum class Purge { none, messages, users, both };
Purge purgeOf(const Command& command);

// What a Command was understood as, for one line on standard error before
// it runs: the file, the command word, the days, the keywords found in each
// group (by the substring rule the purges read them with) and the groups as
// split. Without the program name.
std::string understoodText(const Command& command);
// Options that are likely not what was meant, one text each: a group 2 or 3
// that begins (blanks trimmed) with an option of group 1, which is not read
// there; an option of group 1 read from inside a longer word (K from KEEP, NO
// from NOTE, IN from LOGIN).
std::vector<std::string> commandWarnings(const Command& command);
// The understood line on standard error before every Command, real or
// report-only (in a real run drawing the screen on a terminal, only before
// warnings), and a warning line after it for each option likely not meant;
// stdout never changes.
void reportUnderstood(RunState& state);

// The banner, the credits block and an empty line.
void showStartScreen(RunState& state);
// The 22 lines of the usage text.
void showUsageText(RunState& state);
const std::vector<std::string>& usageText();

// Reads the control file named by fileSpec into commandList: one Command per
// line (blanks stripped, capitals), empty lines included. A missing file is
// reported (1997) and gives no Commands. Lines past the 75th are not run and
// a line over 255 characters is kept out; both are reported and set showUsage.
void readControlFile(RunState& state);

// Runs commandList entry `index` (from 0) of `count`.
void runCommand(RunState& state, size_t index, size_t count);

// The two command handlers: open the files the Command names, then run the
// purge, which reads the three groups from the Command.
void runMessageCommand(RunState& state);
void runUserCommand(RunState& state);

// Probe, then open for random access with 128-byte records and lock: the
// message file (2000), the users file (2015), into their CommandFile, by the
// name with its symbolic links followed (their dosSpec). A
// failure goes to the trap, which decides whether the Command stops; a file
// locked by another process (70) stops the Command in any case.
void openMessageFile(RunState& state);
void openUsersFile(RunState& state);

// Closes files 1, 2, 3 (the log) and 5, each failure reported on its own,
// then releases the Command's locks.
void closeCommandFiles(RunState& state);

}  // namespace purge
