// Rebuilding a purged file: the free-space decision, the new file, and the
// exchange of the new file for the old one.
//
// Normally the survivors go into fileBase + ".new", which then takes the
// purged file's name while the purged file becomes fileBase + ".old" (deleted
// with "K"). With too little disk space the purge packs the file in place
// instead, or, with "NO", gives up. "MSG:" in group1 means the message file
// is rebuilt, otherwise the users file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "purge/core/run_state.h"
#include "purge/core/trap.h"

namespace purge {

// The file specification up to (not including) its first ".", anywhere in it; the
// whole file specification when it has none. "C:\\BBS.1\\MSGS" gives "C:\\BBS".
std::string fileBase(std::string_view dosSpec);

// The base of the backup and new names for the file that dosSpec names.
// For a file named as itself (givenName empty or dosSpec) it is fileBase. A
// name given for a symbolic link leads to dosSpec, the link's target, whose
// DOS name the host made up: the base is then the target's folder and
// the target's name up to its first ".", so the backup and the new file lie
// beside the target and a "." in a folder name of the host counts for nothing.
std::string rebuildBase(std::string_view givenName, std::string_view dosSpec);

// True when base + ".old" or base + ".new" names the file itself (a message
// file called MSGS.OLD or msgs.new), names compared without case; base is
// fileBase(dosSpec) when not given.
bool rebuildNamesItself(std::string_view dosSpec, std::string_view base);
bool rebuildNamesItself(std::string_view dosSpec);

// Free bytes on the drive of the file specification (the current drive without a
// "X:"); 0 for a drive that does not exist or when the query fails (reported
// under 2020).
uint64_t freeDiskBytes(RunState& state, std::string_view dosSpec);

// Bytes a new copy of a file of `length` bytes needs: its whole records plus one.
uint64_t bytesNeededForCopy(int64_t length);

// Sets fileBase (rebuildBase of givenName and dosSpec); deletes an old
// backup; then builds the new file (open afterwards) when the disk
// has room, else sets packInPlace (with the "Repacking" lines) or, with
// "NO", abortPurge (with the "ABORTING PURGE" lines). Refuses, setting
// abortPurge, when the backup or new name would be the file's own. The
// Command's group1 tells which file ("MSG:") and whether "NO" holds.
// firstMessageRecord matters for the message file only. dosSpec is the file
// every operation uses; the screen shows givenName (dosSpec when empty).
// A failed build leaves its DOS error number in newFileError.
void prepareRebuild(RunState& state, std::string_view dosSpec, int64_t firstMessageRecord,
                    std::string_view givenName = {});

// Creates fileBase + ".new" as the new file and fills it: the message
// file's control and node records copied from it, or usersRecordCount blank
// records for the users file. A stale ".new" is deleted first when it is a
// plain file; a symbolic link, FIFO, device or folder of that name is left
// alone and the build fails (75). The new file is created exclusively,
// locked, and given the purged file's permissions, owner and group; when
// the purged file has other hard links, a warning on standard error says
// they keep the old data. Stops at the first failure, which it records in
// newFileError (errors here are otherwise passed over, location 9000).
void buildNewFile(RunState& state, int64_t firstMessageRecord);

// Puts the new file on the disk (sync), closes the purged file and the new
// file, renames the purged file to base + ".old" and the new file to the
// purged file's name, puts the folder on the disk, and with "K" in the
// Command's group1 deletes the backup and puts the folder on the disk again.
// Stops at the first failed step, so the backup is never deleted unless the
// exchange is on the disk. Returns that step's DOS error number, for the
// caller to report; 0 when every step ran.
int replaceWithNew(RunState& state, dos::RecordFile& purged, std::string_view dosSpec, std::string_view base);

// Where the files stand after replaceWithNew stopped at a failed step.
struct ExchangeOutcome {
  bool exchanged = false;    // no fileBase + ".new" is left: only deleting the backup failed
  bool fileInPlace = false;  // not exchanged, and the file stands under its own name
};

// Settles a failed exchange: unless exchanged, puts the backup back under the
// file's name when that name is free. Platform failures are thrown.
ExchangeOutcome settleFailedExchange(RunState& state, std::string_view dosSpec, std::string_view base);

// The file a purge rebuilds, as the exchange and the reports of a purge
// that is not applied need it.
struct RebuiltFile {
  CommandFile& purged;
  std::string_view contents;  // "messages", "users": what a part exchange leaves in two files
  bool spacedReport;          // a blank line before the report and one after it (the user purge)
};

// The following report their own failures to the purge's trap, at `where`:
// the message purge's, or the silent one for the user purge.

// Closes the new file and deletes it when this Command created it; whatever
// else bears its name is not this run's to delete.
template <class Trap>
void discardNewFile(RunState& state, Trap trap, typename Trap::Location where);

// A rebuild that must not take the file's place: the new file discarded,
// `line` on the screen and in the log, and the outcome on standard error.
template <class Trap>
void reportNotApplied(RunState& state, Trap trap, typename Trap::Location where, const RebuiltFile& rebuilt,
                      const std::string& line);

// The exchange of the new file for the purged file (replaceWithNew). When
// it stops part way, the failure goes to the trap, the file is put back
// under its own name if it is left only under the backup name, and a line
// says what became of the purge. True when the rebuilt file stands under the
// file's name.
template <class Trap>
bool exchangeForNew(RunState& state, Trap trap, typename Trap::Location where, const RebuiltFile& rebuilt);

}  // namespace purge
