// One "USR:" Command: the user purge of the users file open as file 5.
#pragma once

#include <string>

#include "purge/run_state.h"

namespace purge {

// Carries out a "USR:" Command with its three groups; the message file to
// update, when group3 names one, is open as file 1.
void purgeUsers(RunState& state, const std::string& group1, const std::string& group2, const std::string& group3);

}  // namespace purge
