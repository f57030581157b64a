// The run state of bx-sweep: one record that the driver and both purges share.
//
// A run takes one Command from its command tail, or many from a control file,
// and carries out each in turn. Everything that lives longer than one step is
// here, in a few records by owner: the Command and its groups (which the
// purges read their options from), the run's flags, the output, the
// Command's files, the settings a purge shares with the driver, and the
// exclusion lists, which last for the whole run.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/console.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "purge/core/record.h"

namespace purge {

inline constexpr std::string_view kBuildDate = "03-04-1989";
inline constexpr std::string_view kBanner = "                 BX-SWEEP   v3.1";
inline constexpr std::string_view kProgramName = "bx-sweep";  // in lines on standard error
inline constexpr size_t kMaxCommands = 75;                    // Commands one control file can hold
inline constexpr size_t kMaxControlLine = 255;                // characters of one control-file line

// One purge command split into its pieces; all in capitals.
struct Command {
  std::string fileSpec;  // before the first "/", blanks at both ends removed
  std::string group1;    // command word and keyword options
  std::string group2;
  std::string group3;  // everything after the third "/"
};

// One line of the run's Command list.
struct CommandEntry {
  std::string text;
  bool overlong = false;  // a control-file line over kMaxControlLine characters: not run
};

// The exclusion lists of the message purge: messages protected from purging
// by number or by name. They belong to the whole run, so entries loaded by
// one Command protect messages in every later Command.
struct ExclusionLists {
  std::vector<int16_t> excludedNumbers;
  // Capitals, blank-padded to 31; a longer name stays as it is (it is
  // reported when loaded and can match an addressee by its first 21 only).
  std::vector<std::string> excludedNames;
  // Text of the last clause of each kind that added at least one entry; the
  // same text again loads and shows nothing.
  std::string lastNamesFile, lastNumbersFile, lastNamesList, lastNumbersList;
};

// Where the run's texts go: the console (screen or remote) and the log.
struct Output {
  bool remote = false;         // option REMOTE: every character through the console device
  std::string lineEnd = "\r";  // "\r\n" in remote output
  bool logOpen = false;
  dos::TextWriter logFile;   // "b-sweep.log", appending
  bool inErrorTrap = false;  // the trap is reporting; failures of its own output pass
};

// What the run has come to so far.
struct RunFlags {
  bool showUsage = false;
  bool commandFailed = false;  // the Command being run stops
  // Some Command reported an error, was not applied or was stopped: the run
  // ends with status 1 (2 when only the usage text was called for).
  bool runFailed = false;
};

// A file a Command purges, compares with or updates.
struct CommandFile {
  std::string name;  // as given: the screen texts; keeps its value between Commands
  // What every file operation of the Command uses: the name with symbolic
  // links followed, so that a linked file is rebuilt beside its target and
  // the link keeps leading to it.
  std::string dosSpec;
  dos::RecordFile file;  // open while the Command runs
  int64_t bytes = 0;     // its length when opened
};

// The Command's files; all closed when it ends.
struct CommandFiles {
  CommandFile messages;
  CommandFile users;
  int16_t usersRecordCount = 0;  // the users file's slots
  dos::RecordFile newFile;       // fileBase + ".new"
  std::string fileBase;          // the purged file's file specification up to its first "."
  int newFileError = 0;          // DOS error number that stopped buildNewFile; 0 when built
  bool newFileCreated = false;   // this Command created fileBase + ".new" (only then may it delete it)
  // Locks on the Command's files (the purged file, the file it compares with
  // or updates, the new file), held until its files are closed.
  std::vector<int> locks;
};

// Settings a purge shares with the driver, one Command long.
struct PurgeSettings {
  int16_t deleteDays = 0;  // 0: no purge by age
  bool packInPlace = false;
  bool abortPurge = false;
  bool exclusionsDisabled = false;  // the message purge's exclusion clauses, after an error in one
};

struct RunState {
  dos::Platform* platform = nullptr;
  common::Console console;

  std::string commandTail;  // as received: capitals, leading blanks removed
  std::vector<CommandEntry> commandList;
  Command command;  // the Command being run

  RunFlags flags;
  Output output;
  CommandFiles files;
  PurgeSettings settings;
  // Run-wide: the exclusion lists only grow from Command to Command.
  ExclusionLists exclusions;
  // A report-only run keeps here every line the run would log, log open or
  // not: one text per Command, each line ended by LF. Unset in real runs.
  std::vector<std::string>* reportLog = nullptr;
};

}  // namespace purge
