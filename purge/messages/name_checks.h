// Name checks of a "MSG:" Command against the users file (file 5): senders
// and addressees that are no users, and marked messages already read.
#pragma once

#include <string_view>

#include "purge/messages/message_purge.h"
#include "purge/run_state.h"

namespace purge {

// True to keep the message whose header is given; false to purge it, with
// purge.purgeReason set to the reason shown on its "Purged..." line.
bool checkNames(RunState& state, MessagePurge& purge, std::string_view header, std::string_view group3);

}  // namespace purge
