/*
 * Turns a trapped DOS error at a numbered location into console and log lines. errorTrap ignores
 * re-entry, a bad record number during the user lookup read, and any error during a rebuild. When
 * only the secondary file of a two-file Command fails to open, it drops group3 and leaves the
 * Command standing. Otherwise it marks the Command failed and shows the text that trapMessage
 * picks: a location's own open failure first, then a known DOS error, then a generic line with the
 * number and location.
 */
#include "purge/error_trap.h"

#include "common/numbers.h"
#include "purge/options.h"
#include "purge/output.h"

namespace purge {

std::string trapMessage(const RunState& state, int errorNumber, int location) {
  const Command& command = state.command;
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
  return "-- Unexspected error" + common::formatInteger(errorNumber) + " acurred in line" +
         common::formatInteger(location);
}

void errorTrap(RunState& state, int errorNumber, int location) {
  // The trap writes through consoleLine and logLine, which report their own
  // failures here; those are passed over rather than reported without end.
  if (state.inErrorTrap) return;
  if (location == kLocationUserLookupRead && errorNumber == dos::kBadRecordNumber) return;
  if (location == kLocationRebuild) return;
  // The flag is set before any output, so a failure reported from inside consoleLine or logLine
  // returns at once.
  state.inErrorTrap = true;
  Command& command = state.command;
  state.showUsage = true;
  consoleLine(state, "");
  if (location == kLocationOpenMessages && hasKeyword(command.group1, "USR:")) {
    // Clearing group3 drops only the secondary part; commandFailed stays unset, so the rest of the
    // Command goes on.
    command.group3.clear();
    consoleLine(state, "Msg file update .. Improper command format or file not found");
  } else if (location == kLocationOpenUsers && hasKeyword(command.group1, "MSG:")) {
    command.group3.clear();
    consoleLine(state, "User file compare .. Improper command format or file not found");
  } else {
    state.commandFailed = true;
    std::string message = trapMessage(state, errorNumber, location);
    // The log line is written only while the log is open; the console always gets the message.
    if (state.logOpen) logLine(state, message);
    consoleLine(state, message);
    consoleLine(state, "");
  }
  state.inErrorTrap = false;
}

}  // namespace purge
