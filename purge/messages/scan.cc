#include "purge/messages/scan.h"

#include <algorithm>
#include <cmath>

#include "common/numbers.h"
#include "platform/files.h"
#include "purge/core/output.h"
#include "purge/core/trap.h"

namespace purge {

namespace {

using common::formatInteger;

void showAndLog(RunState& state, const std::string& line) {
  consoleLine(state, line);
  logLine(state, line);
}

// Reads record 1 of the message file again (the limits may have changed); false when
// it could not be read, so that no stale buffer is written back.
bool rereadControl(RunState& state, MessagePurge& purge) {
  return guarded(MessageTrap{state}, MessageTrap::run, [&] { readControl(state, purge); });
}

// Writes a record of the message file and makes sure it reached the disk, so that a
// failure is reported by the step that caused it, not by a later one.
void writeThrough(RunState& state, int64_t number, std::string_view bytes) {
  dos::writeRecord(state.files.messages.file, number, bytes);
  state.platform->flush(state.files.messages.file.handle);
}

// The same for the last write of a step: the file is on the disk before the
// step tells of it.
void writeDurably(RunState& state, int64_t number, std::string_view bytes) {
  dos::writeRecord(state.files.messages.file, number, bytes);
  state.platform->sync(state.files.messages.file.handle);
}

}  // namespace

std::string scanLine(const MessagePurge& purge) {
  const ControlCounts& c = purge.control;
  const float used = static_cast<float>(purge.inRecord - c.firstMessageRecord);
  std::string line =
      "MSGS:" + formatInteger(purge.activeCount) + " Act," + formatInteger(int64_t{c.maxMessages} - purge.tableCount) +
      " Avl," + formatInteger(purge.killedCount) + " Killed.  " +
      "MSG RECS:" + formatInteger(c.totalRecords - purge.inRecord + 1) + " Avl," + singleText(used) + " Used";
  if (purge.activeCount > 0) line += "," + singleText(used / static_cast<float>(purge.activeCount)) + " RPM";
  return line;
}

void scanReport(RunState& state, MessagePurge& purge) {
  const ControlCounts& c = purge.control;
  purge.scanTable.clear();
  purge.tableCount = purge.activeCount = purge.killedCount = 0;
  purge.inRecord = c.firstMessageRecord;

  // Every valid message goes into the table, also past maxMessages: the
  // counts then cover them all and a recovery reaches every killed one.
  std::string record;
  while (purge.inRecord < c.nextFreeRecord) {
    // A record that cannot be read ends the walk; the report covers what
    // was found before it.
    if (!guarded(MessageTrap{state}, MessageTrap::run,
                 [&] { record = dos::readRecord(state.files.messages.file, purge.inRecord); }))
      break;
    bool valid = false;
    ScanEntry entry;
    int16_t recordCount = 0;
    // A number too large for 16 bits is reported and the record stepped over.
    guarded(MessageTrap{state}, MessageTrap::run, [&] {
      if (!headerValid(record)) return;
      entry = ScanEntry{headerNumber(record), static_cast<int16_t>(purge.inRecord), headerStatus(record)};
      recordCount = headerRecordCount(record);
      valid = true;
    });
    if (!valid) {
      ++purge.inRecord;
      continue;
    }
    purge.scanTable.push_back(entry);
    purge.inRecord += recordCount;
  }
  purge.tableCount = static_cast<int>(purge.scanTable.size());
  for (const ScanEntry& entry : purge.scanTable) {
    if (entry.msgStatus == kActiveStatus) ++purge.activeCount;
    if (entry.msgStatus == kKilledStatus) ++purge.killedCount;
  }

  consoleLine(state, "");
  showAndLog(state, scanLine(purge));
  showAndLog(state, "NODE Records:" + formatInteger(c.firstMessageRecord - 2) + " in file");
  showAndLog(state, "MAX  MSGS:" + formatInteger(c.maxMessages) + ", RECORDS:" + formatInteger(c.totalRecords));
  if (c.maxMessages < purge.activeCount) {
    consoleLine(state, "");
    showAndLog(state, "*** WARNING -- Active Msgs Excede Maximum Allowed ***");
    consoleLine(state, "");
  }
  purge.inRecord = c.firstMessageRecord;
}

void expandMessageLimit(RunState& state, MessagePurge& purge) {
  if (!rereadControl(state, purge)) return;
  // Room for messages of five records on average, counted in single precision.
  const ControlCounts& c = purge.control;
  const float area = static_cast<float>(c.totalRecords - c.firstMessageRecord + 1);
  const auto cap = static_cast<int16_t>(std::floor(area / 5.0f));
  const int16_t limit = std::min(purge.newMaxMessages, cap);
  std::string control = purge.controlRecord;
  putCount(control, kMaxMessagesField, limit);
  if (!guarded(MessageTrap{state}, MessageTrap::run, [&] { writeDurably(state, 1, control); })) return;
  purge.controlRecord = control;
  purge.control.maxMessages = limit;
  showAndLog(state, "Message File now expanded to" + formatInteger(limit) + " msgs");
}

void expandRecordLimit(RunState& state, MessagePurge& purge) {
  if (!rereadControl(state, purge)) return;
  const ControlCounts& c = purge.control;
  // Every added record is a copy of the control record. The copies start
  // after the message area even when the control record puts totalRecords
  // inside it, so that no message is overwritten.
  const int64_t firstAdded = std::max<int64_t>(c.totalRecords, c.nextFreeRecord - 1) + 1;
  int64_t total = purge.newTotalRecords;
  const bool grown = guarded(MessageTrap{state}, MessageTrap::run, [&] {
    for (int64_t r = firstAdded; r <= purge.newTotalRecords; ++r)
      dos::writeRecord(state.files.messages.file, r, purge.controlRecord);
    state.platform->flush(state.files.messages.file.handle);
  });
  if (!grown) {
    // The file ends where the disk gave out: the limit says what is there.
    int64_t reached = 0;
    guarded(MessageTrap{state}, MessageTrap::run,
            [&] { reached = static_cast<int64_t>(dos::fileBytes(state.files.messages.file) / kMessageRecordBytes); });
    if (reached <= c.totalRecords) return;
    total = std::min(total, reached);
  }
  // A smaller value lowers the limit; the file is not shortened.
  std::string control = purge.controlRecord;
  putCount(control, kTotalRecordsField, total);
  if (!guarded(MessageTrap{state}, MessageTrap::run, [&] { writeDurably(state, 1, control); })) return;
  purge.controlRecord = control;
  purge.control.totalRecords = static_cast<int16_t>(total);
  showAndLog(state, "Message File now expanded to" + formatInteger(total) + " records");
}

void recoverKilled(RunState& state, MessagePurge& purge) {
  for (const ScanEntry& entry : purge.scanTable) {
    if (entry.msgStatus != kKilledStatus) continue;
    std::string header;
    // A header that cannot be read is not written back: the buffer would
    // hold another record.
    if (!guarded(MessageTrap{state}, MessageTrap::run,
                 [&] { header = dos::readRecord(state.files.messages.file, entry.headerRecord); }))
      continue;
    header[kStatusField.offset] = static_cast<char>(kActiveStatus);
    if (!guarded(MessageTrap{state}, MessageTrap::run, [&] { writeThrough(state, entry.headerRecord, header); }))
      continue;
    showAndLog(state, "Msg #" + formatInteger(entry.msgNumber) + " recovered");
  }
  // The recovered headers are on the disk before the purge goes on.
  guarded(MessageTrap{state}, MessageTrap::run, [&] { state.platform->sync(state.files.messages.file.handle); });
  consoleLine(state, "");
  scanReport(state, purge);
}

}  // namespace purge
