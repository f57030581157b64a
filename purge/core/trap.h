// Guarded steps and the traps they report to.
//
// bx-sweep never stops on an error. Each elementary step runs through
// guarded(trap, location, fn): a dos::DosError thrown inside fn abandons
// that step only and goes to the trap with the step's location, and the
// caller goes on with its next step. There is one trap per error handler of
// the system, each with its own locations, so the type of the trap a step
// names tells which handler reports its failures:
//
//   DriverTrap   the driver's trap: a message chosen by error and location on
//                the console (and in the log), and the Command may stop.
//   MessageTrap  the message purge's trap: the error line, and for a failed
//                exclusion clause the exclusions and the age purge switched
//                off; the purge goes on.
//   SilentTrap   the rebuild's and the user purge's: nothing on the screen,
//                a line on standard error; at passedOver not even that, for a
//                step whose caller deals with the error itself.
//
// The location code appears in the messages, so every step names its own.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "platform/dos_error.h"
#include "purge/core/run_state.h"

namespace purge {

struct DriverTrap {
  enum Location : int {
    run = 0,  // the run, the Command loop, the handlers
    openControl = 1997,
    readControl = 1998,
    openMessages = 2000,
    openUsers = 2015,
    driver = 2020,  // openLog, usage, calendar, free space, nodes
    userLookupRead = 3001,
    output = 3995,  // console, status row, log, fileBase
  };
  RunState& state;
};

struct MessageTrap {
  enum Location : int {
    run = 0,  // the run, the pass, the scan steps
    namesFileText = 9100,
    namesFileChecks = 9105,
    namesFileOpen = 9110,
    namesFileRead = 9115,
    namesFileEnd = 9120,
    numbersFileText = 9200,
    numbersFileChecks = 9205,
    numbersFileOpen = 9210,
    numbersFileRead = 9215,
    numbersFileEnd = 9220,
    namesListText = 9300,
    namesListStore = 9305,
    namesListEnd = 9320,
    numbersListText = 9400,
    numbersListStore = 9405,
    nameChecks = 9420,  // also the end of the numbers-list clause
  };
  RunState& state;
};

struct SilentTrap {
  enum Location : int {
    rebuild = 9000,   // the rebuild after fileBase, the user purge: a line on standard error
    passedOver = -1,  // nothing at all: the caller reads the error from the step's outcome
  };
  RunState& state;
};

// Reports error `errorNumber` of the step at `where`; `cause`, when given,
// names the file and the host's reason for standard error.
//
// The driver's trap may set showUsage and commandFailed, empties group3 for
// a missing second file, and shows its message on the console and in the
// log. A failure of the trap's own output is passed over.
void report(DriverTrap trap, DriverTrap::Location where, int errorNumber, const dos::DosError* cause = nullptr);
// The message purge's: the error line (also logged), for a failed clause
// text or exclusion file the disabling of exclusions and of the age purge,
// then the message chosen by number and location.
void report(MessageTrap trap, MessageTrap::Location where, int errorNumber, const dos::DosError* cause = nullptr);
void report(SilentTrap trap, SilentTrap::Location where, int errorNumber, const dos::DosError* cause = nullptr);

// What became of a guarded step.
struct Guarded {
  std::optional<dos::DosError> failure;  // what stopped it; none when it completed

  operator bool() const { return !failure; }                   // true when it completed
  int error() const { return failure ? failure->number : 0; }  // its DOS error number; 0 when completed
};

// Runs fn(); a DosError goes to the trap with location `where`. The one way
// an error thrown by a step reaches a trap.
template <class Trap, class Fn>
Guarded guarded(Trap trap, typename Trap::Location where, Fn&& fn) {
  try {
    std::forward<Fn>(fn)();
    return {};
  } catch (const dos::DosError& error) {
    report(trap, where, error.number, &error);
    return Guarded{error};
  }
}

// The message the driver's trap shows for a failure it reports with a
// message of its own choosing (steps 6 and 7 of the trap), without side
// effects.
std::string trapMessage(const RunState& state, int errorNumber, DriverTrap::Location where);

// Marks the run failed and writes the line on standard error for a failure
// with DOS error `errorNumber`: "bx-sweep: /host/path: Reason (DOS error N)".
// The path is the file the error names, else `fallbackSpec`'s.
void diagnoseFailure(RunState& state, int errorNumber, const dos::DosError* cause, const std::string& fallbackSpec);
// Marks the run failed and writes "bx-sweep: /host/path: TEXT" on standard
// error: what became of a Command that was refused, not applied or stopped.
void diagnoseOutcome(RunState& state, const std::string& dosSpec, const std::string& text);
// "bx-sweep: warning: /host/path: TEXT" on standard error; the status stays.
void diagnoseWarning(RunState& state, const std::string& dosSpec, const std::string& text);

}  // namespace purge
