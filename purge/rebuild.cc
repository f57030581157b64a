/*
 * Prepares and finishes the rebuild of a purged file. prepareRebuild rejects a file named like its
 * own backup or new file, deletes the old backup and checks free space. It then builds a ".new"
 * copy, aborts when NO is given, or switches to packing in place. buildNewFile creates the new
 * file and writes the records that come before the purged part. After the pass, replaceWithNew
 * closes both files and swaps the names, and settleFailedExchange restores the original name when
 * that swap stopped partway.
 */
#include "purge/rebuild.h"

#include "common/numbers.h"
#include "common/text.h"
#include "platform/files.h"
#include "purge/error_trap.h"
#include "purge/options.h"
#include "purge/output.h"

namespace purge {

// Everything before the first dot, or the whole spec when it has none.
std::string fileBase(std::string_view dosSpec) { return std::string(dosSpec.substr(0, dosSpec.find('.'))); }

bool rebuildNamesItself(std::string_view dosSpec) {
  std::string base = fileBase(dosSpec);
  std::string own = common::upperCase(dosSpec);
  // The names are compared in upper case, so "msgs.OLD" matches its own backup name "msgs.old".
  return common::upperCase(base + ".old") == own || common::upperCase(base + ".new") == own;
}

uint64_t freeDiskBytes(RunState& state, std::string_view dosSpec) {
  uint64_t free = 0;
  step(state, kLocationDriver, [&] {
    size_t colon = dosSpec.find(':');
    // With no colon, or a colon in first place, the spec goes to freeBytes unchanged.
    if (colon == std::string_view::npos || colon == 0) {
      free = state.platform->freeBytes(dosSpec);
      return;
    }
    // The first character of the drive text names the drive, in either case.
    std::string drive = common::upperCase(dosSpec.substr(0, 1));
    // For example, "b:MSGS" is asked about as "B:MSGS".
    free = state.platform->freeBytes(drive + std::string(dosSpec.substr(colon)));
  });
  return free;
}

uint64_t bytesNeededForCopy(int64_t length) {
  if (length < 0) length = 0;
  // Whole records of `length` plus one more: 2.5 records' worth needs 3 records, and an exact
  // multiple still gets one extra. A negative length counts as 0, which needs one record.
  return static_cast<uint64_t>(length / kRecordBytes) * kRecordBytes + kRecordBytes;
}

void prepareRebuild(RunState& state, std::string_view group1, std::string_view dosSpec,
                    int64_t firstMessageRecord) {
  const bool messages = hasKeyword(group1, "MSG:");
  // Cleared first so an error from an earlier file is not read as this one's.
  state.newFileError = 0;
  if (!step(state, kLocationOutput, [&] { state.fileBase = fileBase(dosSpec); })) return;
  if (rebuildNamesItself(dosSpec)) {
    // Its backup or new file would be the file itself: deleting the backup or
    // creating the new file would destroy what is being purged.
    state.abortPurge = true;
    consoleLine(state, "ABORTING PURGE ... the file  " + std::string(dosSpec) + "  has the name of its own " +
                           "backup (.old) or new file (.new); rename it before purging");
    consoleLine(state, "");
    diagnoseOutcome(state, std::string(dosSpec), "purge not run: the file has the name of its own backup or new file");
    return;
  }
  // A missing backup is no error; any failure here is passed over.
  step(state, kLocationRebuild, [&] {
    std::string backup = state.fileBase + ".old";
    if (state.platform->exists(backup)) state.platform->remove(backup);
  });
  uint64_t free = freeDiskBytes(state, dosSpec);
  int64_t length = messages ? state.messageFileBytes : state.usersFileBytes;
  // Enough free space means a separate copy is built and the original is kept as the backup.
  if (bytesNeededForCopy(length) <= free) {
    buildNewFile(state, group1, firstMessageRecord);
    return;
  }
  if (hasKeyword(group1, "NO")) {
    state.abortPurge = true;
    consoleLine(state, "ABORTING PURGE ... " + common::formatInteger(length) +
                           " Bytes free disk space are required to create the file  " + state.fileBase + ".NEW");
    consoleLine(state, "");
    diagnoseOutcome(state, std::string(dosSpec),
                    "purge not run: too little free space for a new copy, and NO forbids packing in place");
    return;
  }
  consoleLine(state, "Repacking  " + std::string(dosSpec) + "  with  PACK in PLACE  mode");
  consoleLine(state, "");
  // Packing in place rewrites the original file itself, so the interrupt state marks that file as
  // being changed.
  state.packInPlace = true;
  diagnoseWarning(state, std::string(dosSpec),
                  "too little free space for a new copy: packing in place, and no backup is kept");
  noteInterrupt(state, PurgedFileState::changing);
}

void buildNewFile(RunState& state, std::string_view group1, int64_t firstMessageRecord) {
  const bool messages = hasKeyword(group1, "MSG:");
  try {
    // Made afresh, by this run alone: a stale ".new" left by an earlier run
    // goes first, but only when it is a plain file (anything else stays, and
    // the exclusive create then refuses the name).
    const std::string newName = state.fileBase + ".new";
    if (state.platform->exists(newName)) {
      try {
        // Opening the file for reading and closing it again shows that it is a plain file before
        // it is removed. A failure leaves it in place.
        state.platform->close(state.platform->open(newName, dos::OpenMode::read));
        state.platform->remove(newName);
      } catch (const dos::DosError&) {
      }
    }
    state.newFile = dos::openRecordFile(*state.platform, newName, kRecordBytes, dos::OpenMode::createNew);
  } catch (const dos::DosError& error) {
    // Kept so the caller can tell the new file was not made even though the error trap has already
    // reported it.
    state.newFileError = error.number;
    errorTrap(state, error, kLocationRebuild);
    return;
  }
  std::string progress = messages ? "Bldg new MSG file" : "Bldg new USER file";
  // The progress text is followed by the backStep text for its length, so the next console text
  // takes its place on the line.
  consoleText(state, progress + backStep(state, progress.size()));
  // Messages copy the records before the first message (the control record and node records);
  // users get usersRecordCount blank records.
  const int64_t count = messages ? firstMessageRecord - 1 : state.usersRecordCount;
  const std::string blanks(kRecordBytes, ' ');
  try {
    for (int64_t r = 1; r <= count; ++r) {
      if (messages)
        dos::writeRecord(state.newFile, r, dos::readRecord(state.messageFile, r));
      else
        dos::writeRecord(state.newFile, r, blanks);
    }
    // Written through now, so a full disk is known before the purge starts.
    state.platform->flush(state.newFile.handle);
  } catch (const dos::DosError& error) {
    state.newFileError = error.number;
    errorTrap(state, error, kLocationRebuild);
  }
}

bool replaceWithNew(RunState& state, std::string_view group1, std::string_view dosSpec, int fileNumber,
                    std::string_view base, const std::function<void(int errorNumber)>& onError) {
  // Each step reports its DOS error through onError and yields false. The && chain then stops at
  // the first failure and runs no later step.
  auto run = [&](auto&& fn) {
    try {
      fn();
      return true;
    } catch (const dos::DosError& error) {
      onError(error.number);
      return false;
    }
  };
  dos::RecordFile& purged = fileNumber == 1 ? state.messageFile : state.usersFile;
  const std::string backup = std::string(base) + ".old";
  // Both files are closed before any rename. The original becomes ".old" before ".new" takes its
  // name, and the backup is deleted only when K is given.
  return run([&] { dos::closeRecordFile(purged); }) && run([&] { dos::closeRecordFile(state.newFile); }) &&
         run([&] { state.platform->rename(dosSpec, backup); }) &&
         run([&] { state.platform->rename(std::string(base) + ".new", dosSpec); }) &&
         (!hasKeyword(group1, "K") || run([&] { state.platform->remove(backup); }));
}

ExchangeOutcome settleFailedExchange(RunState& state, std::string_view dosSpec, std::string_view base) {
  ExchangeOutcome outcome;
  // The ".new" name is gone only after the second rename, so the exchange counts as done.
  outcome.exchanged = !state.platform->exists(std::string(base) + ".new");
  if (outcome.exchanged) return outcome;
  const std::string backup = std::string(base) + ".old";
  // When the chain stopped after the first rename, the backup is moved back to the original name.
  if (!state.platform->exists(dosSpec) && state.platform->exists(backup)) state.platform->rename(backup, dosSpec);
  outcome.fileInPlace = state.platform->exists(dosSpec);
  return outcome;
}

}  // namespace purge
