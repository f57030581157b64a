// Name checks of a "MSG:" Command against the users file: senders
// and addressees that are no users, and marked messages already read.
//
// The option letters are found anywhere in group3, the users file's name
// included: a file called OLDUSERS brings the read check ("O") into force.
#pragma once

#include <string_view>

#include "purge/core/run_state.h"
#include "purge/messages/message_purge.h"

namespace purge {

struct NameChecks {
  bool sender = false;               // "NF": the sender must be a user
  bool addressee = false;            // "NT": the addressee must be a user
  bool readMark = false;             // "O": a "*" message its addressee has read goes
  bool addresseeMustBeUser = false;  // false only for "O" alone: no "NT" and group3 begins with "O"
};

NameChecks nameChecksInForce(std::string_view group3);

// True to keep the message whose header is given; false to purge it, with
// purge.purgeReason set to the reason shown on its "Purged..." line. SYSOP
// as sender counts as a user; messages to ALL or SYSOP are kept. Under "O"
// alone a message to a name that is no user is kept. An error of the checks
// is reported (9420) and the message kept.
bool checkNames(RunState& state, MessagePurge& purge, std::string_view header, std::string_view group3);

}  // namespace purge
