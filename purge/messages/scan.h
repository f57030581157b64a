// Scan, expansion and recovery: optional steps of a "MSG:" Command that run
// on the message file, in place, before the exclusions are loaded and the pass starts.
#pragma once

#include <string>

#include "purge/core/run_state.h"
#include "purge/messages/message_purge.h"

namespace purge {

// The first line of the scan report: active, room left, killed, and the
// records of the area (inRecord where the walk ended).
std::string scanLine(const MessagePurge& purge);

// Walks the message area, fills purge.scanTable with every valid message
// (also past maxMessages) and its counts, and shows (and logs) the three
// report lines, with a warning when more messages are active than allowed.
// Leaves inRecord at firstMessageRecord.
void scanReport(RunState& state, MessagePurge& purge);
// Sets maxMessages to purge.newMaxMessages, capped by the room for messages
// of five records on average; writes the control record and says so.
void expandMessageLimit(RunState& state, MessagePurge& purge);
// Lengthens the file to purge.newTotalRecords with copies of record 1 and
// sets totalRecords (a smaller value lowers it; nothing is cut off); writes
// the control record and says so. Never writes over the message area; when
// the disk gives out, totalRecords becomes the last record written.
void expandRecordLimit(RunState& state, MessagePurge& purge);
// Turns the killed messages of the last scan active again, one line each,
// then scans again.
void recoverKilled(RunState& state, MessagePurge& purge);

}  // namespace purge
