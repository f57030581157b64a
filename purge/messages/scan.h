// Scan, expansion and recovery: optional steps of a "MSG:" Command that run
// on file 1, in place, before the exclusions are loaded and the pass starts.
#pragma once

#include "purge/messages/message_purge.h"
#include "purge/run_state.h"

namespace purge {

// Walks the message area, fills purge.scanTable and its counts, and shows
// (and logs) the three report lines. Leaves inRecord at firstMessageRecord.
void scanReport(RunState& state, MessagePurge& purge);
// Sets maxMessages to purge.newMaxMessages, capped by the room for messages
// of five records on average; writes the control record.
void expandMessageLimit(RunState& state, MessagePurge& purge);
// Lengthens the file to purge.newTotalRecords with copies of record 1 and
// sets totalRecords; writes the control record.
void expandRecordLimit(RunState& state, MessagePurge& purge);
// Turns the killed messages of the last scan active again, then scans again.
void recoverKilled(RunState& state, MessagePurge& purge);

}  // namespace purge
