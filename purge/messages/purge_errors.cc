/*
 * Reports errors of the message purge's steps. Both purgeErrorTrap overloads first hand the error
 * to diagnoseFailure with the message file's name, and then call report. report writes the error
 * line to the console and the log, turns off the exclusion and age-purge commands for a failed
 * clause text or exclusion file open, and then prints one message chosen by location and error
 * number.
 */
#include "purge/messages/purge_errors.h"

#include "common/numbers.h"
#include "purge/core/error_trap.h"
#include "purge/core/output.h"

namespace purge {

namespace {

void report(RunState& state, MessagePurge& purge, int errorNumber, int location) {
  using common::formatInteger;
  const std::string errorText = " -- Error" + formatInteger(errorNumber) + " acurred in line " + formatInteger(location);
  consoleLine(state, "");
  consoleLine(state, errorText);
  logLine(state, errorText);

  // Only the text and open locations disable the exclusions; a read or end failure of an exclusion
  // file leaves them on.
  switch (location) {
    case kLocationNamesFileText:
    case kLocationNamesFileOpen:
    case kLocationNumbersFileText:
    case kLocationNumbersFileOpen:
    case kLocationNamesListText:
    case kLocationNumbersListText:
      state.deleteDays = 0;
      purge.exclusionsDisabled = true;
      consoleLine(state, "EXCLUSION & OLD MAIL COMMANDS have been disabled.");
      break;
    default:
      break;
  }

  // The location tests come before the error-number tests. For example, kPermissionDenied at
  // kLocationNamesFileText is not badArgument, so the chain falls through to "write protected",
  // after the exclusions are already disabled. Any error at kLocationNamesFileOpen prints "not
  // found" whatever its number.
  const bool badArgument = errorNumber == dos::kIllegalFunctionCall;
  if (badArgument && location == kLocationNamesFileText) {
    consoleLine(state, " -- Trailing dollar sign ($) missing in");
    consoleLine(state, " --  the Msg Name File Exclusion Command");
  } else if (location == kLocationNamesFileOpen) {
    consoleLine(state, "File of NAMES to exclude not found");
    consoleLine(state, "");
  } else if (badArgument && location == kLocationNumbersFileText) {
    consoleLine(state, " -- Trailing number sign (#) missing in");
    consoleLine(state, " --  the Msg Number File Exclusion Command");
  } else if (location == kLocationNumbersFileOpen) {
    consoleLine(state, "File of NUMBERS to exclude not found");
    consoleLine(state, "");
  } else if (badArgument && location == kLocationNamesListText) {
    consoleLine(state, " -- Trailing dollar sign ($) missing in");
    consoleLine(state, " --  the Msg Name Exclusion Command");
  } else if (badArgument && location == kLocationNumbersListText) {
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
                           formatInteger(location) + " in the BSWEEP subprogram");
  }
}

}  // namespace

void purgeErrorTrap(RunState& state, MessagePurge& purge, int errorNumber, int location) {
  // No DosError is passed here, so diagnoseFailure has only the number to go on.
  diagnoseFailure(state, errorNumber, nullptr, state.messageFileName);
  report(state, purge, errorNumber, location);
}

void purgeErrorTrap(RunState& state, MessagePurge& purge, const dos::DosError& error, int location) {
  diagnoseFailure(state, error.number, &error, state.messageFileName);
  report(state, purge, error.number, location);
}

}  // namespace purge
