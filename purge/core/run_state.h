// The run state of bx-sweep: one record that the driver and both purges share.
//
// A run takes one Command from its command tail, or many from a control file,
// and carries out each in turn. Everything that lives longer than one step is
// here: the Command and its pieces, the run flags, the output mode, the files
// by their host numbers (1 message file, 2 control file or new file, 3 log,
// 5 users file), and the exclusion lists, which last for the whole run.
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
inline constexpr size_t kMaxCommands = 75;       // Commands one control file can hold
inline constexpr size_t kMaxControlLine = 255;   // characters of one control-file line

// One purge command split into its pieces; all in capitals.
struct Command {
  std::string fileSpec;  // before the first "/", blanks at both ends removed
  std::string group1;    // command word and keyword options
  std::string group2;
  std::string group3;    // everything after the third "/"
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

struct RunState {
  dos::Platform* platform = nullptr;
  common::Console console;

  // Commands.
  std::string commandTail;  // as received: capitals, leading blanks removed
  std::vector<CommandEntry> commandList;
  Command command;  // the Command being run
  bool showUsage = false;
  bool commandFailed = false;
  // Some Command reported an error, was not applied or was stopped: the run
  // ends with status 1 (2 when only the usage text was called for).
  bool runFailed = false;

  // Output.
  bool remoteOutput = false;
  std::string lineEnd = "\r";  // "\r\n" in remote output
  bool logOpen = false;
  dos::TextWriter logFile;  // file 3, "b-sweep.log", appending
  bool inErrorTrap = false;  // the trap is reporting; failures of its own output pass

  // Host files of the current Command; all closed when it ends.
  std::string messageFileName, usersFileName;  // keep their values between Commands
  // The specifications every file operation of the Command uses: the names
  // above with symbolic links followed, so that a linked file is rebuilt
  // beside its target and the link keeps leading to it. The names as given
  // stay in the screen texts.
  std::string messageFileSpec, usersFileSpec;
  dos::RecordFile messageFile;  // file 1
  dos::RecordFile newFile;      // file 2: fileBase + ".new"
  dos::RecordFile usersFile;    // file 5
  // Locks on the Command's files (the purged file, the file it compares with
  // or updates, the new file), held until its files are closed.
  std::vector<int> locks;
  int64_t messageFileBytes = 0;
  int64_t usersFileBytes = 0;
  int16_t usersRecordCount = 0;

  // Settings a purge shares with the driver, one Command long.
  int16_t deleteDays = 0;   // 0: no purge by age
  bool packInPlace = false;
  bool abortPurge = false;
  bool exclusionsDisabled = false;  // the message purge's exclusion clauses, after an error in one
  std::string fileBase;     // the purged file's file specification up to its first "."
  int newFileError = 0;     // DOS error number that stopped buildNewFile; 0 when built
  bool newFileCreated = false;  // this Command created fileBase + ".new" (only then may it delete it)

  // Run-wide: the exclusion lists only grow from Command to Command.
  ExclusionLists exclusions;
};

}  // namespace purge
