// Rebuilding a purged file: the free-space decision, the new file, and the
// exchange of the new file for the old one.
//
// Normally the survivors go into fileBase + ".new", which then takes the
// purged file's name while the purged file becomes fileBase + ".old" (deleted
// with "K"). With too little disk space the purge packs the file in place
// instead, or, with "NO", gives up. "MSG:" in group1 means the message file
// (file 1) is rebuilt, otherwise the users file (file 5).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "purge/run_state.h"

namespace purge {

// The file specification up to (not including) its first ".", anywhere in it; the
// whole file specification when it has none. "C:\\BBS.1\\MSGS" gives "C:\\BBS".
std::string fileBase(std::string_view dosSpec);

// True when fileBase + ".old" or fileBase + ".new" names the file itself
// (a message file called MSGS.OLD or msgs.new), names compared without case.
bool rebuildNamesItself(std::string_view dosSpec);

// Free bytes on the drive of the file specification (the current drive without a
// "X:"); 0 for a drive that does not exist or when the query fails (reported
// under 2020).
uint64_t freeDiskBytes(RunState& state, std::string_view dosSpec);

// Bytes a new copy of a file of `length` bytes needs: its whole records plus one.
uint64_t bytesNeededForCopy(int64_t length);

// Sets fileBase; deletes an old backup; then builds the new file (file 2, open
// afterwards) when the disk has room, else sets packInPlace (with the
// "Repacking" lines) or, with "NO", abortPurge (with the "ABORTING PURGE"
// lines). Refuses, setting abortPurge, when the backup or new name would be
// the file's own. firstMessageRecord matters for the message file only.
// A failed build leaves its DOS error number in newFileError.
void prepareRebuild(RunState& state, std::string_view group1, std::string_view dosSpec,
                    int64_t firstMessageRecord);

// Creates fileBase + ".new" empty as file 2 and fills it: the message file's
// control and node records copied from file 1, or usersRecordCount blank
// records for the users file. Stops at the first failure, which it records
// in newFileError (errors here are otherwise passed over, location 9000).
void buildNewFile(RunState& state, std::string_view group1, int64_t firstMessageRecord);

// Closes the purged file (file 1 or 5) and the new file, renames the purged
// file to fileBase + ".old" and the new file to the purged file's name, and
// with "K" deletes the backup. Stops at the first failed step, which goes to
// onError, so the backup is never deleted unless the exchange completed.
// Returns true when every step ran.
bool replaceWithNew(RunState& state, std::string_view group1, std::string_view dosSpec, int fileNumber,
                    std::string_view base, const std::function<void(int errorNumber)>& onError);

// Where the files stand after replaceWithNew stopped at a failed step.
struct ExchangeOutcome {
  bool exchanged = false;    // no fileBase + ".new" is left: only deleting the backup failed
  bool fileInPlace = false;  // not exchanged, and the file stands under its own name
};

// Settles a failed exchange: unless exchanged, puts the backup back under the
// file's name when that name is free. Platform failures are thrown.
ExchangeOutcome settleFailedExchange(RunState& state, std::string_view dosSpec, std::string_view base);

}  // namespace purge
