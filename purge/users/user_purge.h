// One "USR:" Command: the user purge of the users file the Command has open.
//
// Every slot is looked at once. Users who are exempt by their security level,
// locked out, or active within deleteDays stay; users idle longer and records
// that are no valid users go. Either the kept users are rehashed into the new
// file (fileBase + ".new"), which then replaces the users file, or, packing
// in place, each leaver's slot is overwritten with the deleted-user marker.
// The message file named in group3, when open, gets the number of
// users kept plus one in its control record. Errors are passed over without a
// message, except that a rebuild is applied only when every kept user was
// written to the new file: otherwise the users file stays as it was and a
// line says so.
#pragma once

#include <string>
#include <string_view>

#include "purge/core/run_state.h"

namespace purge {

inline constexpr std::string_view kUserPurgeProgram = "X-SWEEP V1.1";
// A slot's line on the screen and in the log: the slot, ": ", the record's
// name field (kUserNameField) as it stands, the action, then the class or
// the placement; a removed user's action is this text.
inline constexpr std::string_view kUserPurgedText = "      Purged... ";

// Carries out the "USR:" Command of the run state with its three groups:
// group1 the keywords (DELD###, PIP, K, NO), group2 the minimum logon
// security, group3 the exempt security level and, in parentheses, the
// message file to update.
void purgeUsers(RunState& state);

}  // namespace purge
