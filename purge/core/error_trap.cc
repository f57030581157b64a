/*
 * Turns a failed driver step into messages: trap writes a diagnostic line to standard error, then,
 * unless the failure is passed over, a console message and possibly a log line. trapMessage picks
 * its text by the location first and the DOS error number second. The inErrorTrap flag keeps
 * failures of the trap's own console and log output from re-entering it.
 */
#include "purge/core/error_trap.h"

#include "common/diagnostics.h"
#include "common/numbers.h"
#include "purge/core/options.h"
#include "purge/core/output.h"

namespace purge {

std::string trapMessage(const RunState& state, int errorNumber, int location) {
  const Command& command = state.command;
  // A not-found message is chosen only when the group names that file's keyword; otherwise the
  // error number decides.
  if (location == kLocationOpenMessages && hasKeyword(command.group1, "MSG:"))
    return "The file  " + state.messageFileName + "  not found";
  if (location == kLocationOpenUsers && hasKeyword(command.group1, "USR:"))
    return "The file  " + state.usersFileName + "  not found";
  if (location == kLocationOpenControl)
    return "BX-SWEEP CONTROL file  " + command.fileSpec + "  not found";
  switch (errorNumber) {
    case dos::kTooManyFiles: return "-- DOS Diskette directory full --";
    case dos::kPermissionDenied: return "-- DOS Diskette is write protected --";
    case dos::kDiskNotReady: return "-- Drive door is open or is missing a diskette --";
    case dos::kDiskMediaError: return "-- DOS Diskette is not formatted --";
    default: break;
  }
  // Any other error falls back to a message carrying the error number and the location code.
  return "-- Unexspected error" + common::formatInteger(errorNumber) + " acurred in line" +
         common::formatInteger(location);
}

namespace {

std::string hostPathOf(RunState& state, const std::string& dosSpec) {
  // An empty spec yields an empty path, which diagnoseOutcome then leaves out of its line.
  return dosSpec.empty() ? std::string() : state.platform->hostName(dosSpec);
}

// The file a step of the driver works on, for a failure that names none.
std::string fileOfLocation(const RunState& state, int location) {
  switch (location) {
    case kLocationOpenControl:
    case kLocationReadControl: return state.command.fileSpec;
    case kLocationOpenMessages: return state.messageFileName;
    case kLocationOpenUsers: return state.usersFileName;
    default: return state.command.fileSpec;
  }
}

void trap(RunState& state, int errorNumber, int location, const dos::DosError* cause) {
  // The trap writes through consoleLine and logLine, which report their own
  // failures here; those are passed over rather than reported without end.
  if (state.inErrorTrap) return;
  // A bad record number while reading for a user lookup is passed over entirely, without a
  // diagnostic and without marking the run failed.
  if (location == kLocationUserLookupRead && errorNumber == dos::kBadRecordNumber) return;
  // Failures of the rebuild and of the user purge pass without a message on
  // the screen; the caller still hears of them.
  diagnoseFailure(state, errorNumber, cause, fileOfLocation(state, location));
  if (location == kLocationRebuild) return;
  state.inErrorTrap = true;
  Command& command = state.command;
  state.showUsage = true;
  consoleLine(state, "");
  // Failing to open the second file of a combined Command drops group3 and shows a format line,
  // but leaves commandFailed unset.
  if (location == kLocationOpenMessages && hasKeyword(command.group1, "USR:")) {
    command.group3.clear();
    consoleLine(state, "Msg file update .. Improper command format or file not found");
  } else if (location == kLocationOpenUsers && hasKeyword(command.group1, "MSG:")) {
    command.group3.clear();
    consoleLine(state, "User file compare .. Improper command format or file not found");
  } else {
    state.commandFailed = true;
    std::string message = trapMessage(state, errorNumber, location);
    if (state.logOpen) logLine(state, message);
    consoleLine(state, message);
    consoleLine(state, "");
  }
  state.inErrorTrap = false;
}

}  // namespace

void diagnoseFailure(RunState& state, int errorNumber, const dos::DosError* cause, const std::string& fallbackSpec) {
  state.runFailed = true;
  // The file the error names wins over the fallback; the reason text comes from the DosError when
  // there is one, else from the number alone.
  const std::string dosSpec = cause != nullptr && !cause->dosSpec.empty() ? cause->dosSpec : fallbackSpec;
  const std::string reason = cause != nullptr ? common::errorReason(*cause) : common::errorReason(errorNumber);
  state.platform->writeDiagnostic(
      common::diagnosticLine(kProgramName, hostPathOf(state, dosSpec), reason, errorNumber));
}

void diagnoseOutcome(RunState& state, const std::string& dosSpec, const std::string& text) {
  state.runFailed = true;
  std::string line(kProgramName);
  line += ": ";
  if (const std::string path = hostPathOf(state, dosSpec); !path.empty()) line += path + ": ";
  state.platform->writeDiagnostic(line + text);
}

void diagnoseWarning(RunState& state, const std::string& dosSpec, const std::string& text) {
  // Unlike the two functions above, this leaves runFailed as it is.
  common::reportWarning(*state.platform, kProgramName, hostPathOf(state, dosSpec), text);
}

void errorTrap(RunState& state, int errorNumber, int location) { trap(state, errorNumber, location, nullptr); }

void errorTrap(RunState& state, const dos::DosError& error, int location) {
  trap(state, error.number, location, &error);
}

}  // namespace purge
