// Node record reinitialisation ("IN"): every node record of file 1 gets the
// fixed empty node image.
#pragma once

#include "purge/messages/message_purge.h"
#include "purge/run_state.h"

namespace purge {

// Overwrites records 2 .. firstMessageRecord - 1 of file 1 with the node
// image, one console line per record. Errors go to errorTrap (2020).
void reinitNodes(RunState& state, MessagePurge& purge);

}  // namespace purge
