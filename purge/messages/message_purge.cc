#include "purge/messages/message_purge.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "common/numbers.h"
#include "platform/files.h"
#include "purge/calendar.h"
#include "purge/messages/exclusions.h"
#include "purge/messages/name_checks.h"
#include "purge/messages/node_reinit.h"
#include "purge/error_trap.h"
#include "purge/messages/purge_errors.h"
#include "purge/messages/scan.h"
#include "purge/options.h"
#include "purge/output.h"
#include "purge/rebuild.h"

namespace purge {

namespace {

using common::formatInteger;

constexpr std::string_view kWritingBuffer = "    Writing Buffer to disk...";
constexpr std::string_view kWorking = "Working ...";

// The header fields a decision needs.
struct Header {
  uint8_t status = 0;
  int16_t number = 0;
  int16_t recordCount = 0;
  bool valid = false;
};

// Decodes a header; a damaged status decides alone, so the numbers of a
// record that is no header are not read. Throws DosError 6 for a number or
// count past 16 bits.
Header decodeHeader(std::string_view record) {
  Header header;
  header.status = headerStatus(record);
  if (header.status != kActiveStatus && header.status != kKilledStatus) return header;
  header.number = headerNumber(record);
  header.recordCount = headerRecordCount(record);
  header.valid = header.number >= 1 && header.recordCount >= 2;
  return header;
}

std::string shownNumber(std::string_view header) { return "Msg #" + std::string(fieldText(header, kShownNumberField)); }

dos::RecordFile& outputFile(RunState& state, MessagePurge& purge) {
  return purge.outFile == 1 ? state.messageFile : state.newFile;
}

// Every read and write of the pass runs here: a failure is reported and ends
// the pass, because going on would copy a stale buffer or, when packing in
// place, blank records that still hold the only copy of moved messages.
template <class Fn>
bool passStep(RunState& state, MessagePurge& purge, Fn&& fn) {
  if (purgeStep(state, purge, kLocationPurgeRun, std::forward<Fn>(fn))) return true;
  purge.passFailed = true;
  return false;
}

bool readInput(RunState& state, MessagePurge& purge, int64_t number, std::string& record) {
  return passStep(state, purge, [&] { record = dos::readRecord(state.messageFile, number); });
}

void writeBuffer(RunState& state, MessagePurge& purge) {
  consoleText(state, std::string(kWritingBuffer) + backStep(state, kWritingBuffer.size()));
  dos::RecordFile& out = outputFile(state, purge);
  for (int slot = 1; slot < purge.bufferNext; ++slot) {
    std::string_view bytes =
        std::string_view(purge.copyBuffer).substr(static_cast<size_t>(slot - 1) * kMessageRecordBytes, kMessageRecordBytes);
    if (!passStep(state, purge, [&] { dos::writeRecord(out, purge.outRecord, bytes); })) return;
    ++purge.outRecord;
  }
  // Written through before the pass reads on: a failed write surfaces here,
  // not after later writes have gone on past it.
  if (!passStep(state, purge, [&] { state.platform->flush(out.handle); })) return;
  purge.bufferNext = 1;
  const std::string wipe(kWritingBuffer.size(), ' ');
  consoleText(state, wipe + backStep(state, wipe.size()));
}

void putInBuffer(MessagePurge& purge, std::string_view record) {
  // The record goes straight into its slot, NUL-filled when short.
  char* slot = purge.copyBuffer.data() + static_cast<size_t>(purge.bufferNext - 1) * kMessageRecordBytes;
  const size_t length = std::min<size_t>(record.size(), kMessageRecordBytes);
  std::memcpy(slot, record.data(), length);
  std::memset(slot + length, 0, kMessageRecordBytes - length);
  ++purge.bufferNext;
}

// Copies the message whose header is in `header` through the buffer. A
// message that fits the free slots goes in whole; a longer one than the
// buffer holds streams through it in pieces of 127 records, in order.
void keepMessage(RunState& state, MessagePurge& purge, const std::string& header, const Header& fields) {
  consoleLine(state, shownNumber(header) + (state.packInPlace ? " Retained..." : " Copied..."));
  const int64_t count = fields.recordCount;
  const bool fitsFreeSlots = kCopyBufferSlots + 1 - purge.bufferNext >= count;
  if (!fitsFreeSlots && (count <= kCopyBufferSlots || purge.bufferNext > 1)) writeBuffer(state, purge);
  std::string record = header;
  for (int64_t k = 0; k < count && !purge.passFailed; ++k) {
    if (purge.bufferNext > kCopyBufferSlots) {
      writeBuffer(state, purge);
      if (purge.passFailed) break;
    }
    if (k > 0 && !readInput(state, purge, purge.inRecord + k, record)) break;
    putInBuffer(purge, record);
  }
  if (purge.passFailed) return;
  ++purge.retainedCount;
  purge.inRecord += count;
}

void dropMessage(RunState& state, MessagePurge& purge, const std::string& header, const Header& fields) {
  const std::string line = shownNumber(header) + "          Purged..." + purge.purgeReason;
  consoleLine(state, line);
  purge.purgeReason.clear();
  logLine(state, line);
  ++purge.purgedCount;
  purge.inRecord += fields.recordCount;
}

// The first case that applies decides: killed, excluded, too old, names.
bool keepDecision(RunState& state, MessagePurge& purge, const std::string& header, const Header& fields) {
  if (fields.status == kKilledStatus) {
    purge.purgeReason = "   msg has been killed";
    return false;
  }
  if (isExcludedByNumber(state, purge, header)) return true;
  if (isExcludedByName(state, purge, header)) return true;
  if (state.deleteDays > 0) {
    int32_t age = daysBetween(messageDate(header), purge.today);
    purge.purgeReason = "   msg is over" + formatInteger(state.deleteDays) + " days old";
    if (state.deleteDays < age) return false;
  }
  if (purge.group3.empty()) return true;
  return checkNames(state, purge, header, purge.group3);
}

void reportNotApplied(RunState& state, MessagePurge& purge, const std::string& line) {
  // The new file is incomplete: it must not take the message file's place.
  // Whatever else bears its name is not this run's to delete.
  purgeStep(state, purge, kLocationPurgeRun, [&] { dos::closeRecordFile(state.newFile); });
  purgeStep(state, purge, kLocationPurgeRun, [&] {
    std::string name = state.fileBase + ".new";
    if (state.newFileCreated && state.platform->exists(name)) state.platform->remove(name);
  });
  consoleLine(state, line);
  logLine(state, line);
  consoleLine(state, "");
  diagnoseOutcome(state, state.messageFileName, "purge not applied; the file was left as it was");
}

void reportPassFailure(RunState& state, MessagePurge& purge) {
  if (state.packInPlace) {
    const std::string line = "-- Purge stopped:  " + state.messageFileName + "  left part-packed --";
    consoleLine(state, line);
    logLine(state, line);
    consoleLine(state, "");
    diagnoseOutcome(state, state.messageFileName, "purge stopped; the file was left part-packed");
    return;
  }
  reportNotApplied(state, purge, "-- Purge not applied:  " + state.messageFileName + "  left as it was --");
}

// The exchange of the new file for the message file. When it stops part
// way, the message file is put back under its own name if it is left only
// under the backup name, and a line says what became of the purge. True when
// the purged file stands under the message file's name.
bool exchangeFiles(RunState& state, MessagePurge& purge) {
  int exchangeError = 0;
  const bool done = replaceWithNew(state, purge.group1, state.messageFileSpec, 1, state.fileBase, [&](int errorNumber) {
    purgeErrorTrap(state, purge, errorNumber, kLocationPurgeRun);
    if (exchangeError == 0) exchangeError = errorNumber;
  });
  if (done) {
    noteInterrupt(state, PurgedFileState::purged);
    return true;
  }
  const std::string backup = state.fileBase + ".old";
  const std::string newName = state.fileBase + ".new";
  ExchangeOutcome files;
  purgeStep(state, purge, kLocationPurgeRun,
            [&] { files = settleFailedExchange(state, state.messageFileSpec, state.fileBase); });
  // Only the deletion of the backup failed: the purge is in place.
  if (files.exchanged) return true;
  const std::string why = "-- Purge not applied (exchange error" + formatInteger(exchangeError) + "):  ";
  if (files.fileInPlace) {
    reportNotApplied(state, purge, why + state.messageFileName + "  left as it was --");
  } else {
    const std::string line = why + "the messages are in  " + backup + "  and  " + newName + " --";
    consoleLine(state, line);
    logLine(state, line);
    consoleLine(state, "");
    diagnoseOutcome(state, state.messageFileName,
                    "purge not applied; the messages are in " + state.platform->hostName(backup) + " and " +
                        state.platform->hostName(newName));
  }
  return false;
}

// The end of a pack in place: what it wrote is put on the disk before the
// summary tells of it. A failure is reported like a failed write.
bool settlePackedFile(RunState& state, MessagePurge& purge) {
  if (purgeStep(state, purge, kLocationPurgeRun, [&] { state.platform->sync(state.messageFile.handle); })) return true;
  reportPassFailure(state, purge);
  return false;
}

void showSummary(RunState& state, MessagePurge& purge) {
  const ControlCounts& c = purge.control;
  const std::string lines[] = {
      summaryLine(purge),
      "NODE Records:" + formatInteger(c.firstMessageRecord - 2) + " in file",
      "MAX  MSGS:" + formatInteger(c.maxMessages) + ", RECORDS:" + formatInteger(c.totalRecords),
  };
  for (const std::string& line : lines) {
    consoleLine(state, line);
    logLine(state, line);
  }
}

void purgePass(RunState& state, MessagePurge& purge) {
  const ControlCounts& c = purge.control;
  purge.skipDone = false;
  purge.passFailed = false;
  purge.copyBuffer.assign(static_cast<size_t>(kCopyBufferSlots) * kMessageRecordBytes, ' ');
  purge.bufferNext = 1;
  purge.outRecord = c.firstMessageRecord;

  // The pass reads no further than nextFreeRecord, nor past the end of the
  // file; a message whose count runs past that end counts as damaged.
  int64_t areaEnd = c.nextFreeRecord;
  purgeStep(state, purge, kLocationPurgeRun, [&] {
    int64_t fileRecords = static_cast<int64_t>((dos::fileBytes(state.messageFile) + kMessageRecordBytes - 1) /
                                               kMessageRecordBytes);
    areaEnd = std::min(areaEnd, fileRecords + 1);
  });
  purgeStep(state, purge, kLocationPurgeRun, [&] { purge.today = dateText(state.platform->now()); });

  std::string record;
  if (state.deleteDays == 0 && exclusionsEmpty(state.exclusions) && purge.group3.empty() && !purge.skipDone &&
      state.packInPlace) {
    // The unbroken run of active messages at the front stays where it is.
    while (purge.inRecord < areaEnd) {
      if (!readInput(state, purge, purge.inRecord, record)) break;
      std::optional<Header> fields;
      try {
        fields = decodeHeader(record);
      } catch (const dos::DosError&) {
        break;  // reported when the pass below reads the record again
      }
      if (fields->status != kActiveStatus || fields->number <= 0 || fields->recordCount <= 1 ||
          purge.inRecord + fields->recordCount > areaEnd)
        break;
      consoleLine(state, shownNumber(record) + " Retained...");
      ++purge.retainedCount;
      purge.inRecord += fields->recordCount;
    }
    purge.outRecord = purge.inRecord;
    purge.skipDone = true;
  }

  while (!purge.passFailed && purge.inRecord < areaEnd) {
    if (!readInput(state, purge, purge.inRecord, record)) break;
    Header fields;
    bool decoded = purgeStep(state, purge, kLocationPurgeRun, [&] { fields = decodeHeader(record); });
    if (!decoded || !fields.valid || purge.inRecord + fields.recordCount > areaEnd) {
      consoleLine(state, "");
      consoleLine(state, "Record " + formatInteger(purge.inRecord) + " Bad  &   Purged...");
      consoleLine(state, "");
      ++purge.inRecord;
      continue;
    }
    if (keepDecision(state, purge, record, fields))
      keepMessage(state, purge, record, fields);
    else
      dropMessage(state, purge, record, fields);
  }

  if (!purge.passFailed && purge.bufferNext > 1) {
    writeBuffer(state, purge);
    if (!purge.passFailed) consoleLine(state, "");
  }
  if (purge.passFailed) {
    reportPassFailure(state, purge);
    return;
  }
  if (state.packInPlace) consoleLine(state, "");
  consoleText(state, std::string(kWorking) + backStep(state, kWorking.size()));

  dos::RecordFile& out = outputFile(state, purge);
  const std::string blanks(kMessageRecordBytes, ' ');
  const int64_t lastBlank = state.packInPlace ? areaEnd - 1 : c.totalRecords;
  for (int64_t r = purge.outRecord; r <= lastBlank; ++r) {
    if (!passStep(state, purge, [&] { dos::writeRecord(out, r, blanks); })) break;
  }
  if (!purge.passFailed) {
    passStep(state, purge, [&] {
      std::string control = dos::readRecord(out, 1);
      putCount(control, kNextFreeRecordField, purge.outRecord);
      dos::writeRecord(out, 1, control);
      state.platform->flush(out.handle);
    });
  }
  if (purge.passFailed) {
    reportPassFailure(state, purge);
    return;
  }
  if (!(state.packInPlace ? settlePackedFile(state, purge) : exchangeFiles(state, purge))) return;
  showSummary(state, purge);
}

}  // namespace

std::string singleText(float value) { return (value >= 0 ? " " : "") + common::formatSingle(value); }

std::string summaryLine(const MessagePurge& purge) {
  const ControlCounts& c = purge.control;
  const int64_t usedRecords = purge.outRecord - c.firstMessageRecord;
  const float used = static_cast<float>(usedRecords);
  std::string line = "MSGS:" + formatInteger(purge.retainedCount) + " Act," +
                     formatInteger(c.maxMessages - purge.retainedCount) + " Avl," + formatInteger(purge.purgedCount) +
                     " Purged.  " + "MSG RECS:" + formatInteger(c.totalRecords - purge.outRecord + 1) + " Avl," +
                     singleText(used) + " Used";
  if (purge.retainedCount > 0) line += "," + singleText(used / static_cast<float>(purge.retainedCount)) + " RPM";
  return line;
}

void readControl(RunState& state, MessagePurge& purge) {
  purge.controlRecord = dos::readRecord(state.messageFile, 1);
  purge.control = readControlCounts(purge.controlRecord);
}

void purgeMessages(RunState& state, const std::string& group1, const std::string& group2,
                   const std::string& group3) {
  MessagePurge purge;
  purge.group1 = group1;
  purge.group2 = group2;
  purge.group3 = group3;
  auto run = [&](auto&& fn) { return purgeStep(state, purge, kLocationPurgeRun, fn); };

  run([&] { readControl(state, purge); });
  const ControlCounts& c = purge.control;
  purge.scanCapacity = static_cast<size_t>(std::max<int16_t>(c.maxMessages, 0));

  state.abortPurge = false;
  state.deleteDays = 0;
  state.packInPlace = false;
  run([&] { purge.specialChar = keywordValue(group2, "CHR$(", 3); });

  const std::string banner = "Purging  " + state.messageFileName + "  with  B-SWEEP v3.1  compiled  " +
                             std::string(kBuildDate);
  consoleLine(state, banner);
  if (!state.remoteOutput) statusLine(state, banner);
  consoleLine(state, "");

  if (c.firstMessageRecord < 2 || c.nextFreeRecord < c.firstMessageRecord) {
    // The pass would take the control record for a message and overwrite it;
    // or, with the area ending before it starts, store an empty area over
    // every message of the file.
    const std::string count = c.firstMessageRecord < 2 ? "first message record" + formatInteger(c.firstMessageRecord)
                                                       : "next free record" + formatInteger(c.nextFreeRecord);
    const std::string line =
        "-- Control record of  " + state.messageFileName + "  is damaged (" + count + "): purge not run --";
    consoleLine(state, line);
    logLine(state, line);
    consoleLine(state, "");
    diagnoseOutcome(state, state.messageFileName, "purge not run: the control record is damaged");
    return;
  }

  run([&] { state.abortPurge = hasKeyword(group1, "ABORT"); });
  run([&] { state.deleteDays = keywordValue(group1, "DELD", kMessageDaysWidth); });
  run([&] {
    for (std::string_view word : {"SCAN", "DELM", "DELE", "EXPM", "EXPN", "EXPR", "RCVR"})
      if (hasKeyword(group1, word)) purge.scanRequested = true;
  });
  run([&] {
    purge.expandMessages = hasKeyword(group1, "EXPM");
    purge.newMaxMessages = keywordValue(group1, "EXPM", 4);
  });
  run([&] {
    purge.expandRecords = hasKeyword(group1, "EXPR");
    purge.newTotalRecords = keywordValue(group1, "EXPR", 5);
  });
  run([&] { state.packInPlace = hasKeyword(group1, "PIP"); });
  run([&] { purge.recoverKilled = hasKeyword(group1, "RCVR"); });

  // Steps that write into the message file itself.
  if (state.packInPlace || purge.expandMessages || purge.expandRecords || purge.recoverKilled ||
      (hasKeyword(group1, "IN") && !state.abortPurge))
    noteInterrupt(state, PurgedFileState::changing);
  if (purge.scanRequested) scanReport(state, purge);
  if (purge.expandMessages) expandMessageLimit(state, purge);
  if (purge.expandRecords) expandRecordLimit(state, purge);
  if (purge.recoverKilled && purge.killedCount > 0) recoverKilled(state, purge);
  if (state.deleteDays > 0) checkClock(state);
  loadExclusions(state, purge, group2);
  if (!state.packInPlace)
    prepareRebuild(state, group1, state.messageFileSpec, c.firstMessageRecord, state.messageFileName);
  if (state.packInPlace) purge.outFile = 1;
  if (hasKeyword(group1, "IN") && !state.abortPurge) reinitNodes(state, purge);
  purge.inRecord = c.firstMessageRecord;
  purge.retainedCount = 0;
  if (state.abortPurge) return;
  if (!state.packInPlace && state.newFileError != 0) {
    reportNotApplied(state, purge,
                     "-- Purge not applied (new file error" + formatInteger(state.newFileError) + "):  " +
                         state.messageFileName + "  left as it was --");
    return;
  }
  purgePass(state, purge);
}

}  // namespace purge
