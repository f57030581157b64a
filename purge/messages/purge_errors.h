// The message purge's own error handler.
//
// Errors of the message purge's steps (the run, the scan and expansion steps,
// the exclusion clauses, the purge pass, the name checks) come here with a
// location code; the handler reports them and the run goes on with the next
// step. The driver operations that the purge calls report through errorTrap.
#pragma once

#include <utility>

#include "platform/dos_error.h"
#include "purge/messages/message_purge.h"
#include "purge/core/run_state.h"

namespace purge {

// Location codes of the message purge.
inline constexpr int kLocationPurgeRun = 0;  // the run, the pass, the scan steps
inline constexpr int kLocationNamesFileText = 9100;
inline constexpr int kLocationNamesFileChecks = 9105;
inline constexpr int kLocationNamesFileOpen = 9110;
inline constexpr int kLocationNamesFileRead = 9115;
inline constexpr int kLocationNamesFileEnd = 9120;
inline constexpr int kLocationNumbersFileText = 9200;
inline constexpr int kLocationNumbersFileChecks = 9205;
inline constexpr int kLocationNumbersFileOpen = 9210;
inline constexpr int kLocationNumbersFileRead = 9215;
inline constexpr int kLocationNumbersFileEnd = 9220;
inline constexpr int kLocationNamesListText = 9300;
inline constexpr int kLocationNamesListStore = 9305;
inline constexpr int kLocationNamesListEnd = 9320;
inline constexpr int kLocationNumbersListText = 9400;
inline constexpr int kLocationNumbersListStore = 9405;
inline constexpr int kLocationNameChecks = 9420;  // also the end of the numbers-list clause

// Reports error `errorNumber` at `location`: the error line (also logged),
// for a failed clause text or exclusion file the disabling of exclusions and
// of the age purge, then the message chosen by number and location.
void purgeErrorTrap(RunState& state, MessagePurge& purge, int errorNumber, int location);
// The same for a DosError, whose file and host reason go to standard error.
void purgeErrorTrap(RunState& state, MessagePurge& purge, const dos::DosError& error, int location);

// Runs fn(); a DosError goes to purgeErrorTrap. Returns true when fn completed.
template <class Fn>
bool purgeStep(RunState& state, MessagePurge& purge, int location, Fn&& fn) {
  try {
    std::forward<Fn>(fn)();
    return true;
  } catch (const dos::DosError& error) {
    purgeErrorTrap(state, purge, error, location);
    return false;
  }
}

}  // namespace purge
