// The driver's error trap.
//
// bx-sweep never stops on an error. Each elementary step runs through step():
// a dos::DosError thrown inside it abandons that step only, goes to errorTrap
// with the step's location code, and the caller goes on with its next step.
// The location code appears in the messages, so every step names its own.
#pragma once

#include <utility>

#include "platform/dos_error.h"
#include "purge/core/run_state.h"

namespace purge {

// Location codes of the driver's steps.
inline constexpr int kLocationRun = 0;            // the run, the Command loop, the handlers
inline constexpr int kLocationOpenControl = 1997;
inline constexpr int kLocationReadControl = 1998;
inline constexpr int kLocationOpenMessages = 2000;
inline constexpr int kLocationOpenUsers = 2015;
inline constexpr int kLocationDriver = 2020;      // openLog, usage, calendar, free space, nodes
inline constexpr int kLocationUserLookupRead = 3001;
inline constexpr int kLocationOutput = 3995;      // console, status row, log, fileBase
inline constexpr int kLocationRebuild = 9000;     // rebuild after fileBase; the user purge

// Reports (or passes over) error `errorNumber` of the step at `location`:
// may set showUsage and commandFailed, empty group3 for a missing second
// file, and shows its message on the console and in the log. A failure of
// the trap's own output is passed over.
void errorTrap(RunState& state, int errorNumber, int location);
// The same for a DosError, whose file and host reason go to standard error.
void errorTrap(RunState& state, const dos::DosError& error, int location);

// Marks the run failed and writes the line on standard error for a failure
// with DOS error `errorNumber`: "bx-sweep: /host/path: Reason (DOS error N)".
// The path is the file the error names, else `fallbackSpec`'s.
void diagnoseFailure(RunState& state, int errorNumber, const dos::DosError* cause, const std::string& fallbackSpec);
// Marks the run failed and writes "bx-sweep: /host/path: TEXT" on standard
// error: what became of a Command that was refused, not applied or stopped.
void diagnoseOutcome(RunState& state, const std::string& dosSpec, const std::string& text);
// "bx-sweep: warning: /host/path: TEXT" on standard error; the status stays.
void diagnoseWarning(RunState& state, const std::string& dosSpec, const std::string& text);

// The message errorTrap shows for a failure it reports with a message of its
// own choosing (steps 6 and 7 of the trap), without side effects.
std::string trapMessage(const RunState& state, int errorNumber, int location);

// Runs fn(); a DosError goes to errorTrap(state, number, location). Returns
// true when fn completed.
template <class Fn>
bool step(RunState& state, int location, Fn&& fn) {
  try {
    std::forward<Fn>(fn)();
    return true;
  } catch (const dos::DosError& error) {
    errorTrap(state, error, location);
    return false;
  }
}

}  // namespace purge
