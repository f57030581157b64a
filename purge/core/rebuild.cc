#include "purge/core/rebuild.h"

#include <array>

#include "common/diagnostics.h"
#include "common/held_files.h"
#include "common/numbers.h"
#include "common/text.h"
#include "platform/files.h"
#include "purge/core/options.h"
#include "purge/core/output.h"
#include "purge/core/trap.h"

namespace purge {

std::string fileBase(std::string_view dosSpec) { return std::string(dosSpec.substr(0, dosSpec.find('.'))); }

namespace {

// Where the folder part of a file specification ends: after its last "\\"
// or "/", else after "X:", else 0.
size_t nameStart(std::string_view dosSpec) {
  size_t cut = dosSpec.find_last_of("\\/");
  if (cut != std::string_view::npos) return cut + 1;
  return dosSpec.size() >= 2 && dosSpec[1] == ':' ? 2 : 0;
}

bool sameFolder(std::string_view a, std::string_view b) {
  return common::upperCase(a.substr(0, nameStart(a))) == common::upperCase(b.substr(0, nameStart(b)));
}

}  // namespace

std::string rebuildBase(std::string_view givenName, std::string_view dosSpec) {
  if (givenName.empty() || givenName == dosSpec) return fileBase(dosSpec);
  const size_t start = nameStart(dosSpec);
  return std::string(dosSpec.substr(0, start)) + fileBase(dosSpec.substr(start));
}

bool rebuildNamesItself(std::string_view dosSpec, std::string_view base) {
  std::string own = common::upperCase(dosSpec);
  return common::upperCase(std::string(base) + ".old") == own || common::upperCase(std::string(base) + ".new") == own;
}

bool rebuildNamesItself(std::string_view dosSpec) { return rebuildNamesItself(dosSpec, fileBase(dosSpec)); }

uint64_t freeDiskBytes(RunState& state, std::string_view dosSpec) {
  uint64_t free = 0;
  guarded(DriverTrap{state}, DriverTrap::driver, [&] {
    size_t colon = dosSpec.find(':');
    if (colon == std::string_view::npos || colon == 0) {
      free = state.platform->freeBytes(dosSpec);
      return;
    }
    // The first character of the drive text names the drive, in either case.
    std::string drive = common::upperCase(dosSpec.substr(0, 1));
    free = state.platform->freeBytes(drive + std::string(dosSpec.substr(colon)));
  });
  return free;
}

uint64_t bytesNeededForCopy(int64_t length) {
  if (length < 0) length = 0;
  return static_cast<uint64_t>(length / kRecordBytes) * kRecordBytes + kRecordBytes;
}

void prepareRebuild(RunState& state, std::string_view dosSpec, int64_t firstMessageRecord, std::string_view givenName) {
  const std::string& group1 = state.command.group1;
  const bool messages = hasKeyword(group1, "MSG:");
  const std::string_view shownName = givenName.empty() ? dosSpec : givenName;
  state.files.newFileError = 0;
  state.files.newFileCreated = false;
  if (!guarded(DriverTrap{state}, DriverTrap::output, [&] { state.files.fileBase = rebuildBase(givenName, dosSpec); }))
    return;
  if (rebuildNamesItself(dosSpec, state.files.fileBase)) {
    // Its backup or new file would be the file itself: deleting the backup or
    // creating the new file would destroy what is being purged.
    state.settings.abortPurge = true;
    consoleLine(state, "ABORTING PURGE ... the file  " + std::string(shownName) + "  has the name of its own " +
                           "backup (.old) or new file (.new); rename it before purging");
    consoleLine(state, "");
    diagnoseOutcome(state, std::string(dosSpec), "purge not run: the file has the name of its own backup or new file");
    return;
  }
  // A missing backup is no error; any failure here is passed over.
  guarded(SilentTrap{state}, SilentTrap::rebuild, [&] {
    std::string backup = state.files.fileBase + ".old";
    if (state.platform->exists(backup)) state.platform->remove(backup);
  });
  uint64_t free = freeDiskBytes(state, dosSpec);
  int64_t length = messages ? state.files.messages.bytes : state.files.users.bytes;
  if (bytesNeededForCopy(length) <= free) {
    buildNewFile(state, firstMessageRecord);
    return;
  }
  if (hasKeyword(group1, "NO")) {
    state.settings.abortPurge = true;
    consoleLine(state, "ABORTING PURGE ... " + common::formatInteger(length) +
                           " Bytes free disk space are required to create the file  " + fileBase(shownName) + ".NEW");
    consoleLine(state, "");
    diagnoseOutcome(state, std::string(dosSpec),
                    "purge not run: too little free space for a new copy, and NO forbids packing in place");
    return;
  }
  consoleLine(state, "Repacking  " + std::string(shownName) + "  with  PACK in PLACE  mode");
  consoleLine(state, "");
  state.settings.packInPlace = true;
  diagnoseWarning(state, std::string(dosSpec),
                  "too little free space for a new copy: packing in place, and no backup is kept");
  noteInterrupt(state, PurgedFileState::changing);
}

void buildNewFile(RunState& state, int64_t firstMessageRecord) {
  const bool messages = hasKeyword(state.command.group1, "MSG:");
  dos::RecordFile& purged = messages ? state.files.messages.file : state.files.users.file;
  const std::string name = state.files.fileBase + ".new";
  const Guarded made = guarded(SilentTrap{state}, SilentTrap::rebuild, [&] {
    // Made afresh, ours alone and locked: a stale ".new" of an earlier run
    // goes first, but only a plain file (a symbolic link, which may lead to
    // any file, a FIFO, a device or a folder is never deleted or written
    // through: 75). Locked before it can take the file's place, so that a run
    // starting after the exchange finds the rebuilt file held as well.
    const common::HeldFile held = common::holdFresh(*state.platform, name);
    state.files.newFile = dos::RecordFile{state.platform, held.handle, kRecordBytes, name};
    state.files.newFileCreated = true;
    state.files.locks.push_back(held.lockId);
    // The rebuilt file keeps the permissions, owner and group of the file.
    state.platform->copyIdentity(purged.handle, state.files.newFile.handle);
  });
  if (!made) {
    state.files.newFileError = made.error();
    return;
  }
  // Other names of the purged file go on naming the old data. Without the
  // count there is nothing to warn of.
  guarded(SilentTrap{state}, SilentTrap::passedOver, [&] {
    const unsigned links = state.platform->linkCount(purged.handle);
    if (links > 1)
      common::reportWarning(
          *state.platform, "bx-sweep", state.platform->hostName(purged.dosSpec),
          "has " + std::to_string(links) + " hard links; the others keep the data as it was before this purge");
  });
  std::string progress = messages ? "Bldg new MSG file" : "Bldg new USER file";
  consoleText(state, progress + backStep(state, progress.size()));
  const int64_t count = messages ? firstMessageRecord - 1 : state.files.usersRecordCount;
  static constexpr auto kBlanks = [] {
    std::array<char, kRecordBytes> record{};
    record.fill(' ');
    return record;
  }();
  const Guarded filled = guarded(SilentTrap{state}, SilentTrap::rebuild, [&] {
    if (messages) {
      for (int64_t r = 1; r <= count; ++r)
        dos::writeRecord(state.files.newFile, r, dos::readRecord(state.files.messages.file, r));
    } else {
      // Blank slots, a record a write as the record layer writes them.
      dos::RecordFile& file = state.files.newFile;
      dos::onFile(file.dosSpec, [&] {
        for (int64_t r = 1; r <= count; ++r)
          state.platform->write(file.handle, static_cast<uint64_t>(r - 1) * kRecordBytes, kBlanks.data(),
                                kBlanks.size());
      });
    }
    // Written through now, so a full disk is known before the purge starts.
    state.platform->flush(state.files.newFile.handle);
  });
  if (!filled) state.files.newFileError = filled.error();
}

int replaceWithNew(RunState& state, dos::RecordFile& purged, std::string_view dosSpec, std::string_view base) {
  // Each step's failure is the caller's to report, by its number.
  int error = 0;
  auto run = [&](auto&& fn) {
    error = guarded(SilentTrap{state}, SilentTrap::passedOver, fn).error();
    return error == 0;
  };
  const std::string backup = std::string(base) + ".old";
  const std::string newName = std::string(base) + ".new";
  // The folders whose entries change: the file's, and the backup's and new
  // file's when a "." in a folder name puts them elsewhere.
  auto syncFolders = [&] {
    state.platform->syncFolder(dosSpec);
    if (!sameFolder(dosSpec, newName)) state.platform->syncFolder(newName);
  };
  // The new file is on the disk before it takes the file's name, and the
  // names are on the disk before the backup goes: a power cut at any point
  // leaves the data whole under one of the names.
  const bool done =
      run([&] { state.platform->sync(state.files.newFile.handle); }) && run([&] { dos::closeRecordFile(purged); }) &&
      run([&] { dos::closeRecordFile(state.files.newFile); }) &&
      run([&] { state.platform->rename(dosSpec, backup); }) && run([&] { state.platform->rename(newName, dosSpec); }) &&
      run(syncFolders) &&
      (!hasKeyword(state.command.group1, "K") || (run([&] { state.platform->remove(backup); }) && run(syncFolders)));
  return done ? 0 : error;
}

ExchangeOutcome settleFailedExchange(RunState& state, std::string_view dosSpec, std::string_view base) {
  ExchangeOutcome outcome;
  outcome.exchanged = !state.platform->exists(std::string(base) + ".new");
  if (outcome.exchanged) return outcome;
  const std::string backup = std::string(base) + ".old";
  if (!state.platform->exists(dosSpec) && state.platform->exists(backup)) state.platform->rename(backup, dosSpec);
  outcome.fileInPlace = state.platform->exists(dosSpec);
  return outcome;
}

}  // namespace purge

namespace purge {

namespace {

// The report's lines: the user purge sets them off with a blank line before
// them and one after its line on standard error; the message purge ends
// them with a blank line.
void showReportLine(RunState& state, const RebuiltFile& rebuilt, const std::string& line) {
  if (rebuilt.spacedReport) consoleLine(state, "");
  consoleLine(state, line);
  logLine(state, line);
  if (!rebuilt.spacedReport) consoleLine(state, "");
}

void endReport(RunState& state, const RebuiltFile& rebuilt) {
  if (rebuilt.spacedReport) consoleLine(state, "");
}

}  // namespace

template <class Trap>
void discardNewFile(RunState& state, Trap trap, typename Trap::Location where) {
  guarded(trap, where, [&] { dos::closeRecordFile(state.files.newFile); });
  if (!state.files.newFileCreated) return;
  guarded(trap, where, [&] {
    const std::string name = state.files.fileBase + ".new";
    if (state.platform->exists(name)) state.platform->remove(name);
  });
}

template <class Trap>
void reportNotApplied(RunState& state, Trap trap, typename Trap::Location where, const RebuiltFile& rebuilt,
                      const std::string& line) {
  discardNewFile(state, trap, where);
  showReportLine(state, rebuilt, line);
  diagnoseOutcome(state, rebuilt.purged.name, "purge not applied; the file was left as it was");
  endReport(state, rebuilt);
}

template <class Trap>
bool exchangeForNew(RunState& state, Trap trap, typename Trap::Location where, const RebuiltFile& rebuilt) {
  const int exchangeError = replaceWithNew(state, rebuilt.purged.file, rebuilt.purged.dosSpec, state.files.fileBase);
  if (exchangeError == 0) {
    noteInterrupt(state, PurgedFileState::purged);
    return true;
  }
  report(trap, where, exchangeError);
  ExchangeOutcome files;
  guarded(trap, where, [&] { files = settleFailedExchange(state, rebuilt.purged.dosSpec, state.files.fileBase); });
  // Only the deletion of the backup failed: the purge is in place.
  if (files.exchanged) return true;
  const std::string why = "-- Purge not applied (exchange error" + common::formatInteger(exchangeError) + "):  ";
  if (files.fileInPlace) {
    reportNotApplied(state, trap, where, rebuilt, why + rebuilt.purged.name + "  left as it was --");
    return false;
  }
  const std::string backup = state.files.fileBase + ".old";
  const std::string newName = state.files.fileBase + ".new";
  const std::string contents(rebuilt.contents);
  showReportLine(state, rebuilt, why + "the " + contents + " are in  " + backup + "  and  " + newName + " --");
  diagnoseOutcome(state, rebuilt.purged.name,
                  "purge not applied; the " + contents + " are in " + state.platform->hostName(backup) + " and " +
                      state.platform->hostName(newName));
  endReport(state, rebuilt);
  return false;
}

template void discardNewFile(RunState&, MessageTrap, MessageTrap::Location);
template void discardNewFile(RunState&, SilentTrap, SilentTrap::Location);
template void reportNotApplied(RunState&, MessageTrap, MessageTrap::Location, const RebuiltFile&, const std::string&);
template void reportNotApplied(RunState&, SilentTrap, SilentTrap::Location, const RebuiltFile&, const std::string&);
template bool exchangeForNew(RunState&, MessageTrap, MessageTrap::Location, const RebuiltFile&);
template bool exchangeForNew(RunState&, SilentTrap, SilentTrap::Location, const RebuiltFile&);

}  // namespace purge
