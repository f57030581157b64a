/*
 * Turns a DOS error caught by guarded into what the run shows, with one report overload per trap
 * type. The driver's trap writes a line on standard error through diagnoseFailure, then shows
 * either the missing-second-file notice (emptying group3) or the message trapMessage picks, logged
 * when the log is open. The message trap writes and logs its error line, switches off exclusions
 * and the age purge for a failed clause, then adds a message chosen by location and number. The
 * silent trap writes only the standard-error line, and not even that at passedOver or while the
 * driver's trap is reporting.
 */
#include "purge/core/trap.h"

#include "common/diagnostics.h"
#include "common/numbers.h"
#include "platform/dos_error.h"
#include "purge/core/options.h"
#include "purge/core/output.h"

namespace purge {

// The order of the checks decides the text. A missing file that the command word itself names
// (MSG: with the message file, USR: with the users file) and any failure at openControl are
// reported as "not found" before the error number is looked at, so kDiskNotReady at openControl
// still reads as a control file not found. Otherwise the number picks the text, and any unlisted
// number gives the generic line with the number and then the location code, for example 2020 for
// the driver step.
std::string trapMessage(const RunState& state, int errorNumber, DriverTrap::Location location) {
  const Command& command = state.command;
  if (location == DriverTrap::openMessages && hasKeyword(command.group1, "MSG:"))
    return "The file  " + state.files.messages.name + "  not found";
  if (location == DriverTrap::openUsers && hasKeyword(command.group1, "USR:"))
    return "The file  " + state.files.users.name + "  not found";
  if (location == DriverTrap::openControl) return "BX-SWEEP CONTROL file  " + command.fileSpec + "  not found";
  switch (errorNumber) {
    case dos::kTooManyFiles:
      return "-- DOS Diskette directory full --";
    case dos::kPermissionDenied:
      return "-- DOS Diskette is write protected --";
    case dos::kDiskNotReady:
      return "-- Drive door is open or is missing a diskette --";
    case dos::kDiskMediaError:
      return "-- DOS Diskette is not formatted --";
    default:
      break;
  }
  return "-- Unexspected error" + common::formatInteger(errorNumber) + " acurred in line" +
         common::formatInteger(static_cast<int>(location));
}

namespace {

// An empty spec gives an empty path without asking the platform, and diagnoseOutcome then leaves
// the path part out of its line.
std::string hostPathOf(RunState& state, const std::string& dosSpec) {
  return dosSpec.empty() ? std::string() : state.platform->hostName(dosSpec);
}

// The file a step of the driver works on, for a failure that names none.
std::string fileOfLocation(const RunState& state, DriverTrap::Location location) {
  // The control-file locations and every location not listed here (run, driver, userLookupRead,
  // output) give the Command's file specification.
  switch (location) {
    case DriverTrap::openControl:
    case DriverTrap::readControl:
      return state.command.fileSpec;
    case DriverTrap::openMessages:
      return state.files.messages.name;
    case DriverTrap::openUsers:
      return state.files.users.name;
    default:
      return state.command.fileSpec;
  }
}

void driverTrap(RunState& state, int errorNumber, DriverTrap::Location location, const dos::DosError* cause) {
  // The trap writes through consoleLine and logLine, which report their own
  // failures here; those are passed over rather than reported without end.
  if (state.output.inErrorTrap) return;
  // A bad record number while looking up a user is dropped completely: no standard-error line,
  // runFailed stays as it was, and nothing is shown.
  if (location == DriverTrap::userLookupRead && errorNumber == dos::kBadRecordNumber) return;
  diagnoseFailure(state, errorNumber, cause, fileOfLocation(state, location));
  // Set only around the screen and log output below, so a failure that consoleLine or logLine
  // reports back here returns at the first check instead of reporting again without end.
  state.output.inErrorTrap = true;
  Command& command = state.command;
  // Every driver failure that gets this far asks for the usage text, even the two second-file
  // cases that let the Command go on.
  state.flags.showUsage = true;
  consoleLine(state, "");
  // A missing message file for a USR: Command, or a missing users file for a MSG: Command, is the
  // optional second file. Emptying group3, where that file is named, lets the Command go on
  // without it, and commandFailed stays unset.
  if (location == DriverTrap::openMessages && hasKeyword(command.group1, "USR:")) {
    command.group3.clear();
    consoleLine(state, "Msg file update .. Improper command format or file not found");
  } else if (location == DriverTrap::openUsers && hasKeyword(command.group1, "MSG:")) {
    command.group3.clear();
    consoleLine(state, "User file compare .. Improper command format or file not found");
  } else {
    // Any other failure stops the Command. The message goes to the log only while the log is open,
    // then to the console with a blank line after it.
    state.flags.commandFailed = true;
    std::string message = trapMessage(state, errorNumber, location);
    if (state.output.logOpen) logLine(state, message);
    consoleLine(state, message);
    consoleLine(state, "");
  }
  state.output.inErrorTrap = false;
}

void messageReport(RunState& state, int errorNumber, MessageTrap::Location location) {
  using common::formatInteger;
  // The error line goes to the console and the log whatever the location, before any of the
  // choices below.
  const std::string errorText =
      " -- Error" + formatInteger(errorNumber) + " acurred in line " + formatInteger(static_cast<int>(location));
  consoleLine(state, "");
  consoleLine(state, errorText);
  logLine(state, errorText);

  // Only a failure in a clause's text or in opening its file sets deleteDays to 0 and
  // exclusionsDisabled, so for the rest of this Command nothing is purged by age and no exclusion
  // clause is applied. Read, store, check and end locations leave both settings as they were.
  switch (location) {
    case MessageTrap::namesFileText:
    case MessageTrap::namesFileOpen:
    case MessageTrap::numbersFileText:
    case MessageTrap::numbersFileOpen:
    case MessageTrap::namesListText:
    case MessageTrap::numbersListText:
      state.settings.deleteDays = 0;
      state.settings.exclusionsDisabled = true;
      consoleLine(state, "EXCLUSION & OLD MAIL COMMANDS have been disabled.");
      break;
    default:
      break;
  }

  // The chain is ordered. A missing trailing sign is named only for an illegal function call at a
  // clause-text location. The two open locations say the file was not found whatever the number,
  // so kTooManyFiles at namesFileOpen still reads as a missing file. Only after those come the
  // disk errors, and then the generic line.
  const bool badArgument = errorNumber == dos::kIllegalFunctionCall;
  if (badArgument && location == MessageTrap::namesFileText) {
    consoleLine(state, " -- Trailing dollar sign ($) missing in");
    consoleLine(state, " --  the Msg Name File Exclusion Command");
  } else if (location == MessageTrap::namesFileOpen) {
    consoleLine(state, "File of NAMES to exclude not found");
    consoleLine(state, "");
  } else if (badArgument && location == MessageTrap::numbersFileText) {
    consoleLine(state, " -- Trailing number sign (#) missing in");
    consoleLine(state, " --  the Msg Number File Exclusion Command");
  } else if (location == MessageTrap::numbersFileOpen) {
    consoleLine(state, "File of NUMBERS to exclude not found");
    consoleLine(state, "");
  } else if (badArgument && location == MessageTrap::namesListText) {
    consoleLine(state, " -- Trailing dollar sign ($) missing in");
    consoleLine(state, " --  the Msg Name Exclusion Command");
  } else if (badArgument && location == MessageTrap::numbersListText) {
    consoleLine(state, " -- Trailing number sign (#) missing in");
    consoleLine(state, " --  the Msg Number Exclusion Command");
  } else if (errorNumber == dos::kTooManyFiles) {
    consoleLine(state, " -- DOS Diskette directory full --");
  } else if (errorNumber == dos::kPermissionDenied) {
    consoleLine(state, " -- DOS Diskette is write protected --");
  } else if (errorNumber == dos::kDiskNotReady) {
    consoleLine(state, " -- Drive door is open or is missing a diskette --");
  } else if (errorNumber == dos::kDiskMediaError) {
    consoleLine(state, " -- DOS Diskette is not formatted --");
  } else {
    consoleLine(state, " --  Unrecoverable error " + formatInteger(errorNumber) + " acurred on line" +
                           formatInteger(static_cast<int>(location)) + " in the BSWEEP subprogram");
  }
}

}  // namespace

// The file the error names takes precedence over fallbackSpec, and a cause with an empty spec also
// falls back. The reason text comes from the cause when there is one, otherwise from the number
// alone.
void diagnoseFailure(RunState& state, int errorNumber, const dos::DosError* cause, const std::string& fallbackSpec) {
  state.flags.runFailed = true;
  const std::string dosSpec = cause != nullptr && !cause->dosSpec.empty() ? cause->dosSpec : fallbackSpec;
  const std::string reason = cause != nullptr ? common::errorReason(*cause) : common::errorReason(errorNumber);
  state.platform->writeDiagnostic(
      common::diagnosticLine(kProgramName, hostPathOf(state, dosSpec), reason, errorNumber));
}

// Like diagnoseFailure, but with the caller's text and no error number; the path part is left out
// when the spec gives no host path.
void diagnoseOutcome(RunState& state, const std::string& dosSpec, const std::string& text) {
  state.flags.runFailed = true;
  std::string line(kProgramName);
  line += ": ";
  if (const std::string path = hostPathOf(state, dosSpec); !path.empty()) line += path + ": ";
  state.platform->writeDiagnostic(line + text);
}

// Unlike the two functions above, this one leaves runFailed alone, so the exit status does not
// change.
void diagnoseWarning(RunState& state, const std::string& dosSpec, const std::string& text) {
  common::reportWarning(*state.platform, kProgramName, hostPathOf(state, dosSpec), text);
}

// The standard-error line for this trap is written inside driverTrap, after its two early returns,
// so those returns suppress it too.
void report(DriverTrap trap, DriverTrap::Location where, int errorNumber, const dos::DosError* cause) {
  driverTrap(trap.state, errorNumber, where, cause);
}

// Every failure gets both the standard-error line, falling back to the message file's name, and
// the screen report, in that order.
void report(MessageTrap trap, MessageTrap::Location where, int errorNumber, const dos::DosError* cause) {
  diagnoseFailure(trap.state, errorNumber, cause, trap.state.files.messages.name);
  messageReport(trap.state, errorNumber, where);
}

void report(SilentTrap trap, SilentTrap::Location where, int errorNumber, const dos::DosError* cause) {
  // Failures of the rebuild and of the user purge pass without a message on
  // the screen; the caller still hears of them.
  if (where == SilentTrap::passedOver || trap.state.output.inErrorTrap) return;
  // The fallback file is the Command's own file specification.
  diagnoseFailure(trap.state, errorNumber, cause, trap.state.command.fileSpec);
}

}  // namespace purge
