#include "purge/messages/message_purge.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "common/diagnostics.h"
#include "common/numbers.h"
#include "platform/files.h"
#include "purge/core/calendar.h"
#include "purge/core/options.h"
#include "purge/core/output.h"
#include "purge/core/rebuild.h"
#include "purge/core/trap.h"
#include "purge/messages/exclusions.h"
#include "purge/messages/name_checks.h"
#include "purge/messages/node_reinit.h"
#include "purge/messages/scan.h"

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

std::string shownNumber(std::string_view header) {
  return std::string(kMessageLineStart).append(fieldText(header, kShownNumberField));
}

// "Msg #", the header's shown number and the rest, in the pass's line buffer.
std::string_view messageLine(MessagePurge& purge, std::string_view header, std::string_view rest,
                             std::string_view more = {}) {
  purge.lineText.assign(kMessageLineStart).append(fieldText(header, kShownNumberField)).append(rest).append(more);
  return purge.lineText;
}

// Every read and write of the pass runs here: a failure is reported and ends
// the pass, because going on would copy a stale buffer or, when packing in
// place, blank records that still hold the only copy of moved messages.
template <class Fn>
bool passStep(RunState& state, MessagePurge& purge, Fn&& fn) {
  if (guarded(MessageTrap{state}, MessageTrap::run, std::forward<Fn>(fn))) return true;
  purge.passFailed = true;
  return false;
}

// Fills the input block from record `number` on, up to the end of the area;
// a record cut short by the end of the file is NUL-filled, as is a record
// wholly past it.
void loadInputBlock(RunState& state, MessagePurge& purge, int64_t number) {
  dos::RecordFile& file = state.files.messages.file;
  const int64_t wanted = std::clamp<int64_t>(purge.areaEnd - number, 1, kInputBlockRecords);
  const size_t bytes = static_cast<size_t>(wanted) * kMessageRecordBytes;
  purge.blockRecords = 0;
  purge.inputBlock.resize(static_cast<size_t>(kInputBlockRecords) * kMessageRecordBytes);
  const uint64_t offset = static_cast<uint64_t>(number - 1) * kMessageRecordBytes;
  const size_t got = dos::onFile(
      file.dosSpec, [&] { return state.platform->read(file.handle, offset, purge.inputBlock.data(), bytes); });
  const size_t held =
      std::max(kMessageRecordBytes, (got + kMessageRecordBytes - 1) / kMessageRecordBytes * kMessageRecordBytes);
  std::fill(purge.inputBlock.begin() + static_cast<std::ptrdiff_t>(got),
            purge.inputBlock.begin() + static_cast<std::ptrdiff_t>(held), '\0');
  purge.blockFirst = number;
  purge.blockRecords = static_cast<int64_t>(held / kMessageRecordBytes);
}

// Record `number` of the message file, valid until the next read. Packing in
// place writes the same file, so it reads each record from the file itself
// (into `spare`).
bool inputRecord(RunState& state, MessagePurge& purge, int64_t number, std::string& spare, std::string_view& record) {
  return passStep(state, purge, [&] {
    if (state.settings.packInPlace) {
      dos::readRecord(state.files.messages.file, number, spare);
      record = spare;
      return;
    }
    if (number < purge.blockFirst || number >= purge.blockFirst + purge.blockRecords)
      loadInputBlock(state, purge, number);
    record = std::string_view(purge.inputBlock)
                 .substr(static_cast<size_t>(number - purge.blockFirst) * kMessageRecordBytes, kMessageRecordBytes);
  });
}

// Reads record `number` of the message file into `record`.
bool readInput(RunState& state, MessagePurge& purge, int64_t number, std::string& record) {
  std::string_view bytes;
  if (!inputRecord(state, purge, number, record, bytes)) return false;
  if (bytes.data() != record.data()) {
    record.resize(kMessageRecordBytes);
    std::memcpy(record.data(), bytes.data(), kMessageRecordBytes);
  }
  return true;
}

// Stores `count` records from `bytes` as records `first` on, in one write;
// unlike writeRecord, with nothing made for the call.
void writeRecords(dos::RecordFile& file, int64_t first, const char* bytes, int64_t count) {
  dos::onFile(file.dosSpec, [&] {
    file.platform->write(file.handle, static_cast<uint64_t>(first - 1) * kMessageRecordBytes, bytes,
                         static_cast<size_t>(count) * kMessageRecordBytes);
  });
}

std::string_view slotBytes(const MessagePurge& purge, int slot) {
  return std::string_view(purge.copyBuffer)
      .substr(static_cast<size_t>(slot - 1) * kMessageRecordBytes, kMessageRecordBytes);
}

const std::string& blankRecord() {
  static const std::string blanks(kMessageRecordBytes, ' ');
  return blanks;
}

// ---- Packing in place.
//
// Kept messages move down over the gaps that purged ones leave. A kill may
// stop the program at any moment, even inside a write (the host can store a
// large write in part), so the writes are ordered and sized that the file
// always holds every kept message whole, in the area that the control record
// names:
//
// - No single write reaches a record whose content has not yet been written
//   to its new place (or staged, below).
// - A message whose new place overlaps its old one is first copied whole
//   into the free records past the area, and the control record's
//   nextFreeRecord takes that copy into the area while the message moves;
//   afterwards the control record and the free records get their bytes back.
//   Where the free records are too few, the message moves in pieces no
//   longer than the distance it moves.
// - A message written in more than one write gets its header last, so no
//   header leads to a part-written message; an old header is blanked before
//   any write reaches the records behind it, so no header leads to a
//   part-overwritten one.
// - After each batch the records between the packed messages and the next
//   record to read are blanked: a message stands twice only while its batch
//   is being written.

// Stores count records (record(k) gives the k-th) from record `first` on, and
// hands them to the host as one write.
template <class Record>
bool writeRun(RunState& state, MessagePurge& purge, int64_t first, int64_t count, Record&& record) {
  for (int64_t k = 0; k < count; ++k) {
    if (!passStep(state, purge, [&] { dos::writeRecord(state.files.messages.file, first + k, record(k)); }))
      return false;
  }
  return passStep(state, purge, [&] { state.platform->flush(state.files.messages.file.handle); });
}

bool writeBlanks(RunState& state, MessagePurge& purge, int64_t from, int64_t to) {
  return from >= to ||
         writeRun(state, purge, from, to - from, [](int64_t) -> std::string_view { return blankRecord(); });
}

bool writeOne(RunState& state, MessagePurge& purge, int64_t number, std::string_view bytes) {
  return writeRun(state, purge, number, 1, [&](int64_t) { return bytes; });
}

// Keeps the bytes of the first `count` free records past the area, so that
// a staged copy can stand there for a while.
bool keepStageRecords(RunState& state, MessagePurge& purge, int64_t count) {
  purge.stagedOriginals.clear();
  std::string record;
  for (int64_t k = 0; k < count; ++k) {
    if (!readInput(state, purge, purge.stageStart + k, record)) return false;
    purge.stagedOriginals += record;
  }
  return true;
}

// Writes record k of a staged copy. The free records are a help, not a
// need: when one cannot be written, they get their bytes back as far as
// they can, a warning goes to standard error, and packing goes on without a
// staged copy (false).
bool writeStaged(RunState& state, MessagePurge& purge, int64_t k, std::string_view bytes, bool last) {
  const Guarded written = guarded(SilentTrap{state}, SilentTrap::passedOver, [&] {
    dos::writeRecord(state.files.messages.file, purge.stageStart + k, bytes);
    if (last) state.platform->flush(state.files.messages.file.handle);
  });
  if (written) return true;
  const dos::DosError& error = *written.failure;
  common::reportWarning(*state.platform, "bx-sweep", state.platform->hostName(state.files.messages.name),
                        "free records past the messages cannot be written (" + common::errorReason(error) +
                            ", DOS error " + std::to_string(error.number) +
                            "); messages are packed without a staged copy");
  // What cannot be written keeps the bytes it had.
  guarded(SilentTrap{state}, SilentTrap::passedOver, [&] {
    const int64_t count = static_cast<int64_t>(purge.stagedOriginals.size() / kMessageRecordBytes);
    for (int64_t r = 0; r < count; ++r)
      dos::writeRecord(state.files.messages.file, purge.stageStart + r,
                       std::string_view(purge.stagedOriginals)
                           .substr(static_cast<size_t>(r) * kMessageRecordBytes, kMessageRecordBytes));
    state.platform->flush(state.files.messages.file.handle);
  });
  purge.stagedOriginals.clear();
  purge.stageRoom = 0;
  return false;
}

// The control record's nextFreeRecord takes the staged copy of `count`
// records into the area.
bool takeStagedIntoArea(RunState& state, MessagePurge& purge, int64_t count) {
  if (!passStep(state, purge, [&] { purge.areaControl = dos::readRecord(state.files.messages.file, 1); })) return false;
  std::string control = purge.areaControl;
  putCount(control, kNextFreeRecordField, purge.stageStart + count);
  return writeOne(state, purge, 1, control);
}

// The staged copy leaves the area, and its records get their bytes back.
bool endStaging(RunState& state, MessagePurge& purge) {
  if (!writeOne(state, purge, 1, purge.areaControl)) return false;
  const int64_t count = static_cast<int64_t>(purge.stagedOriginals.size() / kMessageRecordBytes);
  if (!writeRun(state, purge, purge.stageStart, count, [&](int64_t k) {
        return std::string_view(purge.stagedOriginals)
            .substr(static_cast<size_t>(k) * kMessageRecordBytes, kMessageRecordBytes);
      }))
    return false;
  purge.stagedOriginals.clear();
  return true;
}

// Before a message longer than the buffer streams through it: when its new
// place overlaps its old one and the free records hold it, a whole copy of
// it is staged there first. While it stands whole elsewhere (staged, or at
// its old place when the new one lies wholly below), its header waits for
// its last piece; without either, nothing keeps it whole, and its header
// goes with its first piece.
bool prepareStream(RunState& state, MessagePurge& purge, const std::string& header, int64_t count) {
  purge.streamHeader = header;
  purge.streamDest = purge.outRecord;
  purge.streamStaged = false;
  const int64_t shift = purge.inRecord - purge.outRecord;
  purge.streamHoldsHeader = shift >= count;
  if (shift <= 0 || shift >= count || purge.stageRoom < count) return true;
  if (!keepStageRecords(state, purge, count)) return false;
  // Through a piece of copyBuffer's size at a time, read before written, so
  // that each piece goes to the host in one write.
  std::string piece, record;
  for (int64_t k = 0; k < count; k += kCopyBufferSlots) {
    const int64_t n = std::min<int64_t>(kCopyBufferSlots, count - k);
    piece.clear();
    for (int64_t j = 0; j < n; ++j) {
      if (!readInput(state, purge, purge.inRecord + k + j, record)) return false;
      record.resize(kMessageRecordBytes, '\0');
      piece += record;
    }
    for (int64_t j = 0; j < n; ++j) {
      const std::string_view bytes =
          std::string_view(piece).substr(static_cast<size_t>(j) * kMessageRecordBytes, kMessageRecordBytes);
      if (!writeStaged(state, purge, k + j, bytes, j == n - 1)) return true;
    }
  }
  if (!takeStagedIntoArea(state, purge, count)) return false;
  purge.streamStaged = true;
  purge.streamHoldsHeader = true;
  return true;
}

// A piece of a message longer than the buffer goes to its new place: in one
// write when a copy is staged or the message does not overlap its old
// place, else in pieces no longer than the distance it moves. After its
// last piece its header, then the staged copy goes, or its old header.
bool moveStreamedPiece(RunState& state, MessagePurge& purge, const MessagePurge::BufferedMessage& piece) {
  const int64_t dest = purge.outRecord;
  const int64_t shift = piece.source - dest;
  const bool holdsHeader = purge.streamHoldsHeader && piece.source == piece.header;
  auto record = [&](int64_t k) -> std::string_view {
    return holdsHeader && k == 0 ? std::string_view(blankRecord())
                                 : slotBytes(purge, piece.firstSlot + static_cast<int>(k));
  };
  const int64_t step = purge.streamStaged || shift <= 0 || shift >= piece.slots ? piece.slots : shift;
  for (int64_t done = 0; done < piece.slots; done += step) {
    const int64_t n = std::min<int64_t>(step, piece.slots - done);
    if (!writeRun(state, purge, dest + done, n, [&](int64_t k) { return record(done + k); })) return false;
  }
  purge.outRecord += piece.slots;
  if (!piece.last) return true;
  if (purge.streamHoldsHeader && !writeOne(state, purge, purge.streamDest, purge.streamHeader)) return false;
  if (purge.streamStaged) {
    purge.streamStaged = false;
    return endStaging(state, purge);
  }
  return piece.header < purge.outRecord || writeOne(state, purge, piece.header, blankRecord());
}

// Whole messages from buffered[first] on go to their new places.
bool moveMessages(RunState& state, MessagePurge& purge, size_t first) {
  const std::vector<MessagePurge::BufferedMessage>& list = purge.buffered;
  const int firstSlot = list[first].firstSlot;
  const int64_t slots = purge.bufferNext - firstSlot;
  const int64_t base = purge.outRecord;
  auto destOf = [&](int slot) { return base + (slot - firstSlot); };
  auto slotRecord = [&](int64_t k) { return slotBytes(purge, firstSlot + static_cast<int>(k)); };

  // The first record that moves, and so is not yet anywhere else.
  auto firstMoving = [&](int fromSlot) {
    for (size_t i = first; i < list.size(); ++i) {
      const MessagePurge::BufferedMessage& m = list[i];
      if (m.firstSlot + m.slots <= fromSlot) continue;
      const int slot = std::max(fromSlot, m.firstSlot);
      const int64_t source = m.source + (slot - m.firstSlot);
      if (source > destOf(slot)) return source;
    }
    return INT64_MAX;
  };

  if (destOf(firstSlot) + slots <= firstMoving(firstSlot)) {
    // The batch lies wholly below its old records: one write.
    if (!writeRun(state, purge, base, slots, slotRecord)) return false;
    purge.outRecord += slots;
    return true;
  }
  bool staged = false;
  if (purge.stageRoom >= slots) {
    if (!keepStageRecords(state, purge, slots)) return false;
    staged = true;
    for (int64_t k = 0; k < slots && staged; ++k) staged = writeStaged(state, purge, k, slotRecord(k), k == slots - 1);
  }
  if (staged) {
    // A whole copy of the batch stands in the area while the old records are
    // blanked and the batch is written at its new place in one write.
    if (!takeStagedIntoArea(state, purge, slots)) return false;
    if (!writeBlanks(state, purge, base, purge.inRecord)) return false;
    purge.blankedUpTo = std::max(purge.blankedUpTo, purge.inRecord);
    if (!writeRun(state, purge, base, slots, slotRecord)) return false;
    purge.outRecord += slots;
    return endStaging(state, purge);
  }

  // No room for a copy: runs that end below the first record not yet moved.
  int slot = firstSlot;
  while (slot < purge.bufferNext) {
    const int64_t limit = firstMoving(slot);
    int end = slot + 1;
    while (end < purge.bufferNext && destOf(end) < limit) ++end;
    // A message that this run does not finish, and that stays whole at its
    // old place meanwhile, gets its header when it is finished.
    auto holdsHeader = [&](const MessagePurge::BufferedMessage& m) {
      return m.source - destOf(m.firstSlot) >= m.slots;
    };
    auto record = [&](int64_t k) -> std::string_view {
      const int at = slot + static_cast<int>(k);
      for (size_t i = first; i < list.size(); ++i)
        if (list[i].firstSlot == at && at + list[i].slots > end && holdsHeader(list[i])) return blankRecord();
      return slotBytes(purge, at);
    };
    if (!writeRun(state, purge, destOf(slot), end - slot, record)) return false;
    for (size_t i = first; i < list.size(); ++i) {
      const MessagePurge::BufferedMessage& m = list[i];
      const int lastSlot = m.firstSlot + m.slots - 1;
      if (lastSlot < slot || lastSlot >= end) continue;
      if (m.firstSlot < slot && holdsHeader(m) &&
          !writeOne(state, purge, destOf(m.firstSlot), slotBytes(purge, m.firstSlot)))
        return false;
      if (m.header > destOf(end - 1) && !writeOne(state, purge, m.header, blankRecord())) return false;
    }
    slot = end;
  }
  purge.outRecord += slots;
  return true;
}

// The batch goes to its place in the file itself; then the records between
// the packed messages and the next record to read are blanked.
bool moveBatch(RunState& state, MessagePurge& purge) {
  size_t first = 0;
  if (!purge.buffered.empty() && purge.buffered.front().streamed) {
    if (!moveStreamedPiece(state, purge, purge.buffered.front())) return false;
    first = 1;
  }
  if (first < purge.buffered.size() && !moveMessages(state, purge, first)) return false;
  const int64_t from = std::max(purge.outRecord, purge.blankedUpTo);
  if (!writeBlanks(state, purge, from, purge.inRecord)) return false;
  purge.blankedUpTo = std::max(purge.blankedUpTo, purge.inRecord);
  return true;
}

void writeBuffer(RunState& state, MessagePurge& purge) {
  consoleText(state, std::string(kWritingBuffer) + backStep(state, kWritingBuffer.size()));
  if (state.settings.packInPlace) {
    if (!moveBatch(state, purge)) return;
  } else {
    dos::RecordFile& out = *purge.outFile;
    // Record by record: the file layer gathers them into one write.
    for (int slot = 1; slot < purge.bufferNext; ++slot) {
      if (!passStep(state, purge, [&] { writeRecords(out, purge.outRecord, slotBytes(purge, slot).data(), 1); }))
        return;
      ++purge.outRecord;
    }
    // Written through before the pass reads on: a failed write surfaces here,
    // not after later writes have gone on past it.
    if (!passStep(state, purge, [&] { state.platform->flush(out.handle); })) return;
  }
  purge.bufferNext = 1;
  purge.buffered.clear();
  const std::string wipe(kWritingBuffer.size(), ' ');
  consoleText(state, wipe + backStep(state, wipe.size()));
}

// Puts record `source` of the message whose header is record `header` into
// the next free slot, NUL-filled when short.
void putInBuffer(MessagePurge& purge, std::string_view record, int64_t source, int64_t header, bool streamed) {
  if (purge.buffered.empty() || purge.buffered.back().header != header)
    purge.buffered.push_back({purge.bufferNext, 0, source, header, streamed, false});
  ++purge.buffered.back().slots;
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
  consoleLine(state, messageLine(purge, header, state.settings.packInPlace ? " Retained..." : " Copied..."));
  const int64_t count = fields.recordCount;
  const bool fitsFreeSlots = kCopyBufferSlots + 1 - purge.bufferNext >= count;
  if (!fitsFreeSlots && (count <= kCopyBufferSlots || purge.bufferNext > 1)) writeBuffer(state, purge);
  if (purge.passFailed) return;
  const bool streamed = count > kCopyBufferSlots;
  if (state.settings.packInPlace && streamed && !prepareStream(state, purge, header, count)) return;
  std::string_view record = header;
  for (int64_t k = 0; k < count && !purge.passFailed; ++k) {
    if (purge.bufferNext > kCopyBufferSlots) {
      writeBuffer(state, purge);
      if (purge.passFailed) break;
    }
    if (k > 0 && !inputRecord(state, purge, purge.inRecord + k, purge.textRecord, record)) break;
    putInBuffer(purge, record, purge.inRecord + k, purge.inRecord, streamed);
  }
  if (purge.passFailed) return;
  purge.buffered.back().last = true;
  ++purge.retainedCount;
  purge.inRecord += count;
}

void dropMessage(RunState& state, MessagePurge& purge, const std::string& header, const Header& fields) {
  const std::string_view line = messageLine(purge, header, kMessagePurgedText, purge.purgeReason);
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
  if (state.settings.deleteDays > 0) {
    int32_t age = daysBetween(messageDate(header), purge.today);
    if (purge.ageReasonDays != state.settings.deleteDays) {
      purge.ageReason = "   msg is over" + formatInteger(state.settings.deleteDays) + " days old";
      purge.ageReasonDays = state.settings.deleteDays;
    }
    purge.purgeReason = purge.ageReason;
    if (state.settings.deleteDays < age) return false;
  }
  if (state.command.group3.empty()) return true;
  return checkNames(state, purge, header, state.command.group3);
}

// The message file as the rebuild's exchange and reports need it.
RebuiltFile messagesRebuilt(RunState& state) { return {state.files.messages, "messages", false}; }

void reportNotApplied(RunState& state, const std::string& line) {
  purge::reportNotApplied(state, MessageTrap{state}, MessageTrap::run, messagesRebuilt(state), line);
}

void reportPassFailure(RunState& state) {
  if (state.settings.packInPlace) {
    const std::string line = "-- Purge stopped:  " + state.files.messages.name + "  left part-packed --";
    consoleLine(state, line);
    logLine(state, line);
    consoleLine(state, "");
    diagnoseOutcome(state, state.files.messages.name, "purge stopped; the file was left part-packed");
    return;
  }
  reportNotApplied(state, "-- Purge not applied:  " + state.files.messages.name + "  left as it was --");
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
  purge.passFailed = false;
  purge.copyBuffer.assign(static_cast<size_t>(kCopyBufferSlots) * kMessageRecordBytes, ' ');
  purge.bufferNext = 1;
  purge.outRecord = c.firstMessageRecord;

  // The pass reads no further than nextFreeRecord, nor past the end of the
  // file; a message whose count runs past that end counts as damaged.
  int64_t areaEnd = c.nextFreeRecord;
  guarded(MessageTrap{state}, MessageTrap::run, [&] {
    int64_t fileRecords = static_cast<int64_t>((dos::fileBytes(state.files.messages.file) + kMessageRecordBytes - 1) /
                                               kMessageRecordBytes);
    areaEnd = std::min(areaEnd, fileRecords + 1);
  });
  guarded(MessageTrap{state}, MessageTrap::run, [&] { purge.today = dateText(state.platform->now()); });
  purge.buffered.clear();
  purge.blockRecords = 0;
  purge.areaEnd = areaEnd;
  purge.blankedUpTo = 0;
  purge.stageStart = areaEnd;
  purge.stageRoom = 0;
  purge.streamStaged = false;
  if (state.settings.packInPlace && areaEnd == c.nextFreeRecord) {
    // Free records that a staged copy may stand in: whole ones, up to the
    // records the file is laid out for.
    guarded(MessageTrap{state}, MessageTrap::run, [&] {
      const int64_t wholeRecords =
          static_cast<int64_t>(dos::fileBytes(state.files.messages.file) / kMessageRecordBytes);
      purge.stageRoom = std::max<int64_t>(0, std::min<int64_t>(wholeRecords, c.totalRecords) - areaEnd + 1);
    });
  }

  std::string record;
  if (state.settings.deleteDays == 0 && exclusionsEmpty(state.exclusions) && state.command.group3.empty() &&
      state.settings.packInPlace) {
    // The unbroken run of active messages at the front stays where it is.
    while (purge.inRecord < areaEnd) {
      if (!readInput(state, purge, purge.inRecord, record)) break;
      std::optional<Header> fields;
      // A failure is reported when the pass below reads the record again.
      if (!guarded(SilentTrap{state}, SilentTrap::passedOver, [&] { fields = decodeHeader(record); })) break;
      if (fields->status != kActiveStatus || fields->number <= 0 || fields->recordCount <= 1 ||
          purge.inRecord + fields->recordCount > areaEnd)
        break;
      consoleLine(state, shownNumber(record) + " Retained...");
      ++purge.retainedCount;
      purge.inRecord += fields->recordCount;
    }
    purge.outRecord = purge.inRecord;
  }

  while (!purge.passFailed && purge.inRecord < areaEnd) {
    if (!readInput(state, purge, purge.inRecord, record)) break;
    Header fields;
    bool decoded = guarded(MessageTrap{state}, MessageTrap::run, [&] { fields = decodeHeader(record); });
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
    reportPassFailure(state);
    return;
  }
  if (state.settings.packInPlace) consoleLine(state, "");
  consoleText(state, std::string(kWorking) + backStep(state, kWorking.size()));

  dos::RecordFile& out = *purge.outFile;
  const int64_t lastBlank = state.settings.packInPlace ? areaEnd - 1 : c.totalRecords;
  // Packing in place has blanked the records behind the last batch already.
  const int64_t firstBlank =
      state.settings.packInPlace ? std::max(purge.outRecord, purge.blankedUpTo) : purge.outRecord;
  // The input block is done with: it holds the blanks, written a block at a time.
  purge.blockRecords = 0;
  purge.inputBlock.assign(static_cast<size_t>(kInputBlockRecords) * kMessageRecordBytes, ' ');
  for (int64_t r = firstBlank; r <= lastBlank; r += kInputBlockRecords) {
    const int64_t records = std::min(kInputBlockRecords, lastBlank - r + 1);
    if (!passStep(state, purge, [&] { writeRecords(out, r, purge.inputBlock.data(), records); })) break;
  }
  if (!purge.passFailed) {
    passStep(state, purge, [&] {
      std::string control = dos::readRecord(out, 1);
      putCount(control, kNextFreeRecordField, purge.outRecord);
      dos::writeRecord(out, 1, control);
      // The packed file is on the disk before the pass says it is done.
      if (state.settings.packInPlace)
        state.platform->sync(out.handle);
      else
        state.platform->flush(out.handle);
    });
  }
  if (purge.passFailed) {
    reportPassFailure(state);
    return;
  }
  if (!state.settings.packInPlace &&
      !exchangeForNew(state, MessageTrap{state}, MessageTrap::run, messagesRebuilt(state)))
    return;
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
  purge.controlRecord = dos::readRecord(state.files.messages.file, 1);
  purge.control = readControlCounts(purge.controlRecord);
}

void purgeMessages(RunState& state) {
  const std::string& group1 = state.command.group1;
  const std::string& group2 = state.command.group2;
  MessagePurge purge;
  state.settings.exclusionsDisabled = false;
  auto run = [&](auto&& fn) { return guarded(MessageTrap{state}, MessageTrap::run, fn); };

  run([&] { readControl(state, purge); });
  const ControlCounts& c = purge.control;

  state.settings.abortPurge = false;
  state.settings.deleteDays = 0;
  state.settings.packInPlace = false;
  run([&] { purge.specialChar = keywordValue(group2, "CHR$(", 3); });

  const std::string banner =
      "Purging  " + state.files.messages.name + "  with  B-SWEEP v3.1  compiled  " + std::string(kBuildDate);
  consoleLine(state, banner);
  if (!state.output.remote) statusLine(state, banner);
  consoleLine(state, "");

  if (c.firstMessageRecord < 2 || c.nextFreeRecord < c.firstMessageRecord) {
    // The pass would take the control record for a message and overwrite it;
    // or, with the area ending before it starts, store an empty area over
    // every message of the file.
    const std::string count = c.firstMessageRecord < 2 ? "first message record" + formatInteger(c.firstMessageRecord)
                                                       : "next free record" + formatInteger(c.nextFreeRecord);
    const std::string line =
        "-- Control record of  " + state.files.messages.name + "  is damaged (" + count + "): purge not run --";
    consoleLine(state, line);
    logLine(state, line);
    consoleLine(state, "");
    diagnoseOutcome(state, state.files.messages.name, "purge not run: the control record is damaged");
    return;
  }

  run([&] { state.settings.abortPurge = hasKeyword(group1, "ABORT"); });
  run([&] { state.settings.deleteDays = keywordValue(group1, "DELD", kMessageDaysWidth); });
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
  run([&] { state.settings.packInPlace = hasKeyword(group1, "PIP"); });
  run([&] { purge.recoverKilled = hasKeyword(group1, "RCVR"); });

  // Steps that write into the message file itself.
  if (state.settings.packInPlace || purge.expandMessages || purge.expandRecords || purge.recoverKilled ||
      (hasKeyword(group1, "IN") && !state.settings.abortPurge))
    noteInterrupt(state, PurgedFileState::changing);
  if (purge.scanRequested) scanReport(state, purge);
  if (purge.expandMessages) expandMessageLimit(state, purge);
  if (purge.expandRecords) expandRecordLimit(state, purge);
  if (purge.recoverKilled && purge.killedCount > 0) recoverKilled(state, purge);
  if (state.settings.deleteDays > 0) checkClock(state);
  loadExclusions(state, group2);
  if (!state.settings.packInPlace)
    prepareRebuild(state, state.files.messages.dosSpec, c.firstMessageRecord, state.files.messages.name);
  purge.outFile = state.settings.packInPlace ? &state.files.messages.file : &state.files.newFile;
  if (hasKeyword(group1, "IN") && !state.settings.abortPurge) reinitNodes(state, purge);
  purge.inRecord = c.firstMessageRecord;
  purge.retainedCount = 0;
  if (state.settings.abortPurge) return;
  if (!state.settings.packInPlace && state.files.newFileError != 0) {
    reportNotApplied(state, "-- Purge not applied (new file error" + formatInteger(state.files.newFileError) +
                                "):  " + state.files.messages.name + "  left as it was --");
    return;
  }
  purgePass(state, purge);
}

}  // namespace purge
