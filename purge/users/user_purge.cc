#include "purge/users/user_purge.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "common/byte_runs.h"
#include "common/console.h"
#include "common/numbers.h"
#include "common/text.h"
#include "platform/files.h"
#include "purge/core/calendar.h"
#include "purge/core/options.h"
#include "purge/core/output.h"
#include "purge/core/rebuild.h"
#include "purge/core/trap.h"
#include "purge/users/users_file.h"

namespace purge {

namespace {

using common::formatInteger;

constexpr std::string_view kCopiedText = " Copied...    ";
constexpr std::string_view kRetainedText = " Retained...    ";
constexpr std::string_view kExemptClass = " /Exempt     ";
constexpr std::string_view kLockedOutClass = " /Locked-out ";
constexpr uint8_t kRemoteBackStep = 8;
// The users file is read a block of slots at a time, straight into a buffer
// of the purge's own.
constexpr int kReadSlots = 2048;
// The new file is built in windows of slots held in memory. The first is
// filled while the pass places the users, from the block in hand; a file
// larger than one window gets the rest from one more reading of the users
// file per further window. Memory stays within a window and a block (2.25 MB)
// for any size, and the searching texts of remote output (SearchingTexts).
constexpr int kWindowSlots = 16384;
// Console text goes to the console a batch at a time.
constexpr size_t kBatchBytes = 64 * 1024;
constexpr size_t kMaxSearchingText = 32;  // "searching", a blank, up to 10 digits, with room to spare
// A slot's line: the slot and ": " (at most 12), the name, the action; then
// the class (at most 48: the days and the date of a purged user) or the
// placement.
constexpr size_t kMaxLeadText = 12 + 31 + 16 + 48;
constexpr size_t kMaxPlacementText = 96;

// Text gathered for the console: the lines of the pass, handed over a batch
// at a time (each line at once when the screen is drawn on a terminal, so it
// shows every line as it comes). The text is written in place, a probe's
// text at a time.
struct ConsoleBatch {
  std::vector<char> text;  // the console text; in remote output what is sent
  size_t used = 0;         // bytes of `text` in use
  std::string shown;       // remote output: what the local screen takes of it

  bool empty() const { return used == 0 && shown.empty(); }
  std::string_view textView() const { return {text.data(), used}; }
};

// The state of one user purge.
struct UserPurge {
  int16_t minLogonSecurity = 0;
  int16_t exemptSecurity = 0;
  int slots = 0;          // N, the users file's slots
  size_t slotWidth = 0;   // width of N as decimal text with its sign position
  std::string today;      // "mm-dd-yyyy"
  std::string timeOfDay;  // "hh:mm", for the deleted-user markers
  // Slots of the new file that hold a kept user, a bit each (4 KB for the
  // largest file: the probes stay in the fastest cache). The new file starts
  // as N blank slots and only the rehash fills it, so this tells which
  // slots are empty without reading them back.
  std::vector<uint64_t> placed;
  bool isPlaced(int slot) const {
    return (placed[static_cast<size_t>(slot) >> 6] >> (static_cast<unsigned>(slot) & 63) & 1) != 0;
  }
  void place(int slot) { placed[static_cast<size_t>(slot) >> 6] |= uint64_t{1} << (static_cast<unsigned>(slot) & 63); }
  // By slot of the users file: where the kept user goes in the new file
  // (0: not kept).
  std::vector<int16_t> newSlotOf;
  std::string block;   // slots of the users file as read
  std::string window;  // the new file's first window, slots 1..windowSlots
  int windowSlots = 0;
  int32_t todayCount = 0;  // today as the day arithmetic counts it
  int activeUsers = 0;
  int exemptUsers = 0;
  int lockedOutUsers = 0;
  int purgedUsers = 0;
  ConsoleBatch batch;          // the rehash lines not yet on the console
  std::string rebuildFailure;  // why the rebuild cannot be applied; empty while it can
  int packError = 0;           // first error of a pack in place: a slot left unwritten
};

// Every error of the user purge goes to the silent trap, which passes it
// over; the steps that must know read its number (0: completed).
template <class Fn>
int attempt(RunState& state, Fn&& fn) {
  return guarded(SilentTrap{state}, SilentTrap::rebuild, std::forward<Fn>(fn)).error();
}

int keptUsers(const UserPurge& purge) { return purge.activeUsers + purge.exemptUsers + purge.lockedOutUsers; }

// The code that steps the cursor back over a progress text: code 29 on the
// screen, code 8 through the console device.
char progressBack(const RunState& state) {
  return static_cast<char>(state.output.remote ? kRemoteBackStep : common::kBackStep);
}

uint64_t slotOffset(int slot) { return static_cast<uint64_t>(slot - 1) * kUserRecordBytes; }

// Empty, never used, or free for reuse: nothing to copy, write, show or count.
// (A record whose first 31 characters are blanks has its first 7 blank too.)
bool passedOver(std::string_view record) {
  static constexpr std::string_view kMarkerHead{"\0deleted user", 13};
  return leadingBlanks(record, kEmptySlotPrefix) || record.substr(0, kNewUserText.size()) == kNewUserText ||
         record.substr(0, kMarkerHead.size()) == kMarkerHead;
}

void markDeleted(RunState& state, UserPurge& purge, int slot) {
  // The marker's level sits one below the lowest that may log on; at the
  // very bottom of the range it stays there rather than wrap to the top.
  const auto level = static_cast<int16_t>(std::max<int>(purge.minLogonSecurity - 1, INT16_MIN));
  int error = attempt(
      state, [&] { dos::writeRecord(state.files.users.file, slot, deletedUserMarker(level, purge.timeOfDay)); });
  if (error != 0 && purge.packError == 0) purge.packError = error;
}

using common::decimalDigits;

// Digits of a number from 0, written at `to`; returns the end.
char* putDigits(char* to, int value) { return common::putDecimalDigits(to, static_cast<uint32_t>(value)); }

// A number as formatInteger shows a non-negative one: its sign position, a
// blank, then its digits.
char* putNumber(char* to, int value) {
  *to++ = ' ';
  return putDigits(to, value);
}

// "searching" and the slot as formatInteger shows it (slots count from 1, so
// its sign position is a blank), written at `to`, which has room for
// kMaxSearchingText bytes. Returns its length.
size_t searchingText(char* to, int slot) {
  constexpr std::string_view kSearching = "searching ";
  std::memcpy(to, kSearching.data(), kSearching.size());
  return static_cast<size_t>(putDigits(to + kSearching.size(), slot) - to);
}

// The searching text of every slot, made once for remote output, where each
// probe sends its text: the slot's digits, 8 bytes a slot (at most 256 KB),
// their count in the last.
struct SearchingTexts {
  static constexpr std::string_view kSearching = "searching ";
  static constexpr size_t kRoom = 10 + 8;  // what put writes
  std::vector<uint64_t> bySlot;

  void make(int slots) {
    bySlot.resize(static_cast<size_t>(slots) + 1);
    for (int slot = 1; slot <= slots; ++slot) {
      char bytes[16] = {};
      const auto count = static_cast<size_t>(putDigits(bytes, slot) - bytes);
      std::fill(bytes + std::min<size_t>(count, 7), bytes + 8, '\0');
      bytes[7] = static_cast<char>(count);
      std::memcpy(&bySlot[static_cast<size_t>(slot)], bytes, sizeof(uint64_t));
    }
  }
  // Writes the text at `to` (kRoom bytes of room) and returns its length.
  size_t put(char* to, int slot) const {
    const uint64_t entry = bySlot[static_cast<size_t>(slot)];
    std::memcpy(to, kSearching.data(), kSearching.size());
    std::memcpy(to + kSearching.size(), &entry, sizeof entry);
    return kSearching.size() + static_cast<uint8_t>(to[kSearching.size() + 7]);
  }
};

// What the searching texts of one rehash leave in the row, each written over
// the one before from the same column: the last text shows whole; past its
// end, the latest of the longer ones; and so on. A text's length follows
// from the digits of its slot, so walking the probe path back from its last
// slot finds them: each slot with more digits than all after it shows.
// Writes the row's cells into `cells` (room for kMaxSearchingText) and
// returns their width.
size_t searchOverlay(char* cells, int lastProbed, int probes, int step, int slots) {
  const int maxDigits = decimalDigits(static_cast<uint32_t>(slots));
  int shown[11];
  int count = 0;
  int covered = 0;  // digits of the texts found so far
  for (int i = 0, slot = lastProbed; i < probes && covered < maxDigits; ++i) {
    const int digits = decimalDigits(static_cast<uint32_t>(slot));
    if (digits > covered) {
      shown[count++] = slot;
      covered = digits;
    }
    slot = slot - step < 1 ? slot - step + slots : slot - step;  // the probe before
  }
  // Oldest first, so each later text overwrites it.
  size_t width = 0;
  for (int i = count - 1; i >= 0; --i) width = std::max(width, searchingText(cells, shown[i]));
  return width;
}

// Hands the gathered text to the console.
void flushBatch(RunState& state, ConsoleBatch& batch) {
  if (batch.empty()) return;
  consoleBatch(state, batch.textView(), batch.shown);
  batch.used = 0;
  batch.shown.clear();
}

// Room for `bytes` more at the end of the batch's text: the batch goes to
// the console first when it is full. Returns where they go; the caller
// then says where what it wrote ends (textWritten).
[[gnu::noinline]] void makeRoom(RunState& state, ConsoleBatch& batch, size_t bytes) {
  flushBatch(state, batch);
  if (bytes > batch.text.size()) batch.text.resize(bytes);
}
inline char* textRoom(RunState& state, ConsoleBatch& batch, size_t bytes) {
  if (batch.used + bytes > batch.text.size()) [[unlikely]]
    makeRoom(state, batch, bytes);
  return batch.text.data() + batch.used;
}
void textWritten(ConsoleBatch& batch, const char* end) { batch.used = static_cast<size_t>(end - batch.text.data()); }

void appendText(RunState& state, ConsoleBatch& batch, std::string_view bytes) {
  char* to = textRoom(state, batch, bytes.size());
  std::memcpy(to, bytes.data(), bytes.size());
  textWritten(batch, to + bytes.size());
}

// How many characters the console can write from the cursor before it wraps
// when the next line starts: a line in the batch ends with the line end, so
// the line after it starts a row.
int columnsLeftAtLineStart(const RunState& state, const ConsoleBatch& batch) {
  return batch.empty() ? common::columnsLeftInRow(state.console) : common::kScreenColumns;
}

// Bytes that ordinary output on the screen does not simply write as a cell.
constexpr std::array<bool, 256> kScreenControls = [] {
  std::array<bool, 256> controls{};
  for (uint8_t code :
       {common::byte_runs::kCarriageReturn, common::byte_runs::kLineFeed, common::kBackStep, common::byte_runs::kBell})
    controls[code] = true;
  return controls;
}();

// True when the lead of a line holds no byte that moves the cursor other
// than one column on or rings the bell: in remote output, none that the
// console device treats apart; on the screen, none that ordinary output does.
bool leadIsPlain(const RunState& state, std::string_view lead) {
  const char* const end = lead.data() + lead.size();
  if (state.output.remote)
    return common::byte_runs::ordinaryRunEnd<true>(lead.data(), end, common::byte_runs::kRemoteControls) == end;
  return common::byte_runs::ordinaryRunEnd<false>(lead.data(), end, kScreenControls) == end;
}

// Places the kept user of slot `from` at the first empty slot of its probe
// path in the new file and shows the line that `lead` begins; the placement
// text is written at placementAt (room for kMaxPlacementText), its length in
// placementLength. False when the user could not be placed, with
// rebuildFailure saying why.
//
// The line goes to the console as the slot, then each slot searched,
// stepped back over so that the next overwrites it, then the placement.
// Remote output sends each searching text; when they stay inside the row,
// the local screen is given only what they leave, the widest of them
// blanked. On the screen they go out as the row will show them when they
// stay inside it: nobody sees them between two lines.
bool rehash(RunState& state, UserPurge& purge, int from, std::string_view record, const SearchingTexts& searching,
            std::string_view lead, char* placementAt, size_t& placementLength) {
  const std::string_view name = common::blanksStripped(record.substr(kUserNameField.offset, kUserNameField.width));
  const UserHash hash = nameHash(name, purge.slots);
  ConsoleBatch& batch = purge.batch;
  const bool remote = state.output.remote;
  const char back = progressBack(state);
  const int columnsLeft = columnsLeftAtLineStart(state, batch);
  // The widest searching text any slot can have: "searching " and N's digits.
  const size_t widestPossible = 10 + static_cast<size_t>(decimalDigits(static_cast<uint32_t>(purge.slots)));
  const bool plainLead = leadIsPlain(state, lead);
  // Remote: each probe sends its text, and the screen only takes what the
  // widest leaves, when no text can reach the end of the row.
  const bool remoteInRow = remote && plainLead && lead.size() + widestPossible < static_cast<size_t>(columnsLeft);

  appendText(state, batch, lead);
  if (remote) batch.shown.append(lead);
  size_t widest = 0;
  int slot = hash.home;
  int lastProbed = 0;
  int searches = 0;
  bool found = false;
  // N probes reach every slot the path can reach; a path that misses the
  // empty slots (a step of 0, or one sharing a divisor with N) ends there.
  while (hash.home != 0 && searches < purge.slots) {
    ++searches;
    if (remoteInRow) {
      char* to = textRoom(state, batch, SearchingTexts::kRoom);
      const size_t length = searching.put(to, slot);
      widest = std::max(widest, length);
      textWritten(batch, to + length);
    } else if (remote) {
      // Text and backspaces, to the screen as well.
      char* to = textRoom(state, batch, 2 * kMaxSearchingText);
      const size_t length = searchingText(to, slot);
      std::memset(to + length, back, length);
      textWritten(batch, to + 2 * length);
      batch.shown.append(to, 2 * length);
    }
    lastProbed = slot;
    if (!purge.isPlaced(slot)) {
      found = true;
      break;
    }
    slot = nextSlot(slot, hash.step, purge.slots);
  }
  if (remoteInRow && widest > 0) {
    // What the texts leave: blanks from where each began, the cursor there.
    batch.shown.append(widest, ' ');
    batch.shown.append(widest, back);
  } else if (!remote) {
    char shown[kMaxSearchingText];
    const size_t width = searches > 0 ? searchOverlay(shown, lastProbed, searches, hash.step, purge.slots) : 0;
    if (plainLead && lead.size() + width < static_cast<size_t>(columnsLeft)) {
      char* to = textRoom(state, batch, 2 * width);
      std::memcpy(to, shown, width);
      std::memset(to + width, back, width);
      textWritten(batch, to + 2 * width);
    } else {
      for (int i = 0, searched = hash.home; i < searches; ++i, searched = nextSlot(searched, hash.step, purge.slots)) {
        char* to = textRoom(state, batch, 2 * kMaxSearchingText);
        const size_t length = searchingText(to, searched);
        std::memset(to + length, back, length);
        textWritten(batch, to + 2 * length);
      }
    }
  }
  char* const tail = placementAt;
  char* end = tail;
  if (!found) {
    constexpr std::string_view kNoFreeSlot = "no free slot,";
    end = std::copy(kNoFreeSlot.begin(), kNoFreeSlot.end(), end);
  } else {
    constexpr std::string_view kToPosition = "to pos# ";
    end = std::copy(kToPosition.begin(), kToPosition.end(), end);
    char number[16];
    const size_t digits = static_cast<size_t>(putNumber(number, slot) - number);
    if (purge.slotWidth > digits) end = std::fill_n(end, purge.slotWidth - digits, ' ');
    end = std::copy(number, number + digits, end);
    *end++ = ',';
    *end++ = ' ';
  }
  end = putNumber(end, searches);
  constexpr std::string_view kSearches = " srch(s)";
  end = std::copy(kSearches.begin(), kSearches.end(), end);
  const std::string_view placement(tail, static_cast<size_t>(end - tail));
  const std::string& lineEnd = state.output.lineEnd;
  appendText(state, batch, placement);
  appendText(state, batch, lineEnd);
  if (remote) batch.shown.append(placement).append(lineEnd);
  if (outputIsTerminal(state.console) || batch.used >= kBatchBytes) flushBatch(state, batch);
  if (!found) {
    flushBatch(state, batch);
    purge.rebuildFailure = "no free slot for " + std::string(name);
    return false;
  }
  placementLength = placement.size();
  purge.place(slot);
  purge.newSlotOf[static_cast<size_t>(from)] = static_cast<int16_t>(slot);
  if (slot <= purge.windowSlots) std::memcpy(purge.window.data() + slotOffset(slot), record.data(), kUserRecordBytes);
  return true;
}

// Copies every kept user's record, unchanged, into its slot of the new file:
// the first window as the pass filled it, then each further window that
// receives a user, filled from one more reading of the users file.
// Returns what failed, empty when all was written.
std::string writeNewFile(RunState& state, UserPurge& purge) {
  const int slots = purge.slots;
  auto receives = [&](int first, int last) {
    for (int q = first; q <= last; ++q)
      if (purge.isPlaced(q)) return true;
    return false;
  };
  // A window that receives nobody is blank in the new file already.
  if (purge.windowSlots > 0 && receives(1, purge.windowSlots)) {
    int error = attempt(
        state, [&] { state.platform->write(state.files.newFile.handle, 0, purge.window.data(), purge.window.size()); });
    if (error != 0) return "new file error" + formatInteger(error);
  }
  for (int first = purge.windowSlots + 1; first <= slots; first += purge.windowSlots) {
    const int last = std::min(slots, first + purge.windowSlots - 1);
    if (!receives(first, last)) continue;
    auto inWindow = [&](int slot) { return slot >= first && slot <= last; };
    const size_t windowBytes = static_cast<size_t>(last - first + 1) * kUserRecordBytes;
    std::fill_n(purge.window.begin(), windowBytes, ' ');
    for (int from = 1; from <= slots; from += kReadSlots) {
      const int to = std::min(slots, from + kReadSlots - 1);
      bool gives = false;
      for (int p = from; p <= to && !gives; ++p) gives = inWindow(purge.newSlotOf[static_cast<size_t>(p)]);
      if (!gives) continue;
      const size_t wanted = static_cast<size_t>(to - from + 1) * kUserRecordBytes;
      size_t got = 0;
      int error = attempt(state, [&] {
        got = state.platform->read(state.files.users.file.handle, slotOffset(from), purge.block.data(), wanted);
      });
      if (error != 0) return "users file error" + formatInteger(error);
      // Past the end of the file a record reads as NUL bytes.
      if (got < wanted) std::memset(purge.block.data() + got, 0, wanted - got);
      for (int p = from; p <= to; ++p) {
        const int q = purge.newSlotOf[static_cast<size_t>(p)];
        if (inWindow(q))
          std::memcpy(purge.window.data() + slotOffset(q - first + 1), purge.block.data() + slotOffset(p - from + 1),
                      kUserRecordBytes);
      }
    }
    int error = attempt(state, [&] {
      state.platform->write(state.files.newFile.handle, slotOffset(first), purge.window.data(), windowBytes);
    });
    if (error != 0) return "new file error" + formatInteger(error);
  }
  int error = attempt(state, [&] { state.platform->flush(state.files.newFile.handle); });
  return error != 0 ? "new file error" + formatInteger(error) : std::string();
}

// Days from the stored last-on date to today, as daysBetween counts them; a
// date that cannot be read reports a failure and counts 0.
int32_t daysSinceLastOn(RunState& state, const UserPurge& purge, std::string_view lastOn) {
  int32_t days = 0;
  attempt(state, [&] { days = purge.todayCount - storedDayCount(lastOn); });
  return days;
}

void visitSlot(RunState& state, UserPurge& purge, int slot, std::string_view record, const SearchingTexts& searching) {
  if (passedOver(record)) return;
  if (!lastOnDateValid(record)) {
    // No valid user: dropped without a word.
    if (state.settings.packInPlace) markDeleted(state, purge, slot);
    return;
  }
  bool kept = true;
  bool show = false;
  std::string_view classText;
  char daysText[48];  // days as formatInteger shows them, " days since ", the date
  const int16_t level = securityLevel(record);
  if (level >= purge.exemptSecurity) {
    classText = kExemptClass;
    show = true;
    ++purge.exemptUsers;
  } else if (level <= purge.minLogonSecurity) {
    classText = kLockedOutClass;
    show = true;
    ++purge.lockedOutUsers;
  } else {
    const std::string_view lastOn = fieldText(record, kLastOnDateField);
    const int32_t days = daysSinceLastOn(state, purge, lastOn);
    if (days <= state.settings.deleteDays) {
      ++purge.activeUsers;
    } else {
      kept = false;
      show = true;
      ++purge.purgedUsers;
      if (state.settings.packInPlace) markDeleted(state, purge, slot);
      char* end = putNumber(daysText, days);  // above deleteDays, so positive
      constexpr std::string_view kDaysSince = " days since ";
      end = std::copy(kDaysSince.begin(), kDaysSince.end(), end);
      end = std::copy(lastOn.begin(), lastOn.end(), end);
      classText = std::string_view(daysText, static_cast<size_t>(end - daysText));
    }
  }
  const std::string_view action = !kept ? kUserPurgedText : state.settings.packInPlace ? kRetainedText : kCopiedText;
  // The slot's line: the slot, the name, the action, then the class or the
  // placement.
  char line[kMaxLeadText + kMaxPlacementText];
  char* end = putDigits(line, slot);
  *end++ = ':';
  *end++ = ' ';
  end = std::copy_n(record.data(), kUserNameField.width, end);
  end = std::copy(action.begin(), action.end(), end);
  if (kept && !state.settings.packInPlace) {
    size_t placement = 0;
    if (!rehash(state, purge, slot, record, searching, std::string_view(line, static_cast<size_t>(end - line)), end,
                placement))
      return;
    end += placement;
  } else {
    end = std::copy(classText.begin(), classText.end(), end);
    if (state.settings.packInPlace && show) consoleLine(state, std::string_view(line, static_cast<size_t>(end - line)));
  }
  if (show) logLine(state, std::string_view(line, static_cast<size_t>(end - line)));
}

void slotPass(RunState& state, UserPurge& purge) {
  SearchingTexts searching;
  if (state.output.remote && !state.settings.packInPlace) searching.make(purge.slots);
  purge.block.resize(static_cast<size_t>(std::min(purge.slots, kReadSlots)) * kUserRecordBytes);
  for (int first = 1; first <= purge.slots && purge.rebuildFailure.empty(); first += kReadSlots) {
    const int count = std::min(kReadSlots, purge.slots - first + 1);
    const size_t wanted = static_cast<size_t>(count) * kUserRecordBytes;
    size_t got = 0;
    int error = attempt(state, [&] {
      got = state.platform->read(state.files.users.file.handle, slotOffset(first), purge.block.data(), wanted);
    });
    if (error != 0) {
      // Going on would lose these slots' users from a rebuilt file; in
      // place the slots simply stay as they are.
      if (!state.settings.packInPlace)
        purge.rebuildFailure = "users file error" + formatInteger(error);
      else if (purge.packError == 0)
        purge.packError = error;
      continue;
    }
    // Past the end of the file a record reads as NUL bytes.
    if (got < wanted) std::memset(purge.block.data() + got, 0, wanted - got);
    for (int i = 0; i < count && purge.rebuildFailure.empty(); ++i) {
      const std::string_view record(purge.block.data() + static_cast<size_t>(i) * kUserRecordBytes, kUserRecordBytes);
      visitSlot(state, purge, first + i, record, searching);
    }
  }
  flushBatch(state, purge.batch);
}

// The users file as the rebuild's exchange and reports need it.
RebuiltFile usersRebuilt(RunState& state) { return {state.files.users, "users", true}; }

void reportLine(RunState& state, const std::string& line) {
  consoleLine(state, "");
  consoleLine(state, line);
  logLine(state, line);
}

void reportNotApplied(RunState& state, const std::string& why) {
  purge::reportNotApplied(state, SilentTrap{state}, SilentTrap::rebuild, usersRebuilt(state),
                          "-- Purge not applied (" + why + "):  " + state.files.users.name + "  left as it was --");
}

void updateMessageCount(RunState& state, const UserPurge& purge) {
  // Without a message file (group3 held only the exempt level) there is
  // nothing to count into: no failure.
  if (state.command.group3.empty() || state.files.messages.file.handle == 0) return;
  attempt(state, [&] {
    const int count = keptUsers(purge) + 1;
    // The host keeps the count as a 16-bit number.
    if (count > INT16_MAX) dos::raise(dos::kOverflow, "user count");
    std::string control = dos::readRecord(state.files.messages.file, 1);
    putUserCount(control, count);
    dos::writeRecord(state.files.messages.file, 1, control);
    state.platform->sync(state.files.messages.file.handle);
    dos::closeRecordFile(state.files.messages.file);
  });
}

void showSummary(RunState& state, const UserPurge& purge) {
  const int available = purge.slots * 95 / 100 - keptUsers(purge);
  const std::string line = "users:" + formatInteger(purge.activeUsers) + " Active, " +
                           formatInteger(purge.exemptUsers) + " Exempt, " + formatInteger(purge.lockedOutUsers) +
                           " Locked-Out, " + formatInteger(purge.purgedUsers) + " Purged, " + formatInteger(available) +
                           " Avl";
  consoleLine(state, "");
  consoleLine(state, line);
  logLine(state, line);
  consoleLine(state, "");
}

}  // namespace

void purgeUsers(RunState& state) {
  const Command& command = state.command;
  UserPurge purge;
  state.settings.abortPurge = false;
  state.flags.commandFailed = false;
  state.settings.packInPlace = false;
  state.settings.deleteDays = 0;
  attempt(state, [&] { state.settings.deleteDays = keywordValue(command.group1, "DELD", kUserDaysWidth); });
  attempt(state, [&] { purge.minLogonSecurity = common::readInteger(command.group2); });
  attempt(state, [&] { purge.exemptSecurity = common::readInteger(command.group3); });
  state.settings.packInPlace = hasKeyword(command.group1, "PIP");
  purge.slots = std::max<int>(state.files.usersRecordCount, 0);
  purge.slotWidth = formatInteger(purge.slots).size();

  const std::string banner = "Purging  " + state.files.users.name + "  with  " + std::string(kUserPurgeProgram) +
                             "  compiled  " + std::string(kBuildDate);
  consoleLine(state, banner);
  if (!state.output.remote) statusLine(state, banner);
  consoleLine(state, "");

  if (state.settings.deleteDays > 0) checkClock(state);
  if (state.settings.packInPlace) noteInterrupt(state, PurgedFileState::changing);
  state.files.newFileCreated = false;
  if (!state.settings.packInPlace) prepareRebuild(state, state.files.users.dosSpec, 0, state.files.users.name);

  if (state.settings.deleteDays <= 0 || purge.exemptSecurity <= purge.minLogonSecurity || state.settings.abortPurge) {
    for (std::string_view line : {std::string_view{}, std::string_view{"NO ACT.DAYS.B4.DELETING SPECIFIED or"},
                                  std::string_view{"MINIMUM.LOGON.SECURITY not less then SECURITY LEVEL EXEMPT "
                                                   "FROM PURGING"}}) {
      consoleLine(state, line);
      logLine(state, line);
    }
    // (A purge that preparing the rebuild gave up has been told already.)
    if (!state.settings.abortPurge)
      diagnoseOutcome(state, state.files.users.name,
                      "purge refused: no days to purge by, or the minimum logon security level is not below "
                      "the exempt level");
    // The users file stays as it is; so does the folder, but for the backup
    // that preparing the rebuild has already deleted.
    discardNewFile(state, SilentTrap{state}, SilentTrap::rebuild);
    return;
  }
  if (!state.settings.packInPlace && state.files.newFileError != 0) {
    reportNotApplied(state, "new file error" + formatInteger(state.files.newFileError));
    return;
  }

  attempt(state, [&] {
    const dos::DateTime now = state.platform->now();
    purge.today = dateText(now);
    char clock[16];
    std::snprintf(clock, sizeof clock, "%02d:%02d", now.hour, now.minute);
    purge.timeOfDay = clock;
    purge.todayCount = dayCount(purge.today);
  });
  purge.placed.assign(static_cast<size_t>(purge.slots) / 64 + 1, 0);
  purge.newSlotOf.assign(static_cast<size_t>(purge.slots) + 1, 0);
  if (!state.settings.packInPlace) {
    purge.windowSlots = std::min(purge.slots, kWindowSlots);
    purge.window.assign(static_cast<size_t>(purge.windowSlots) * kUserRecordBytes, ' ');
    purge.batch.text.resize(kBatchBytes + 1024);
    if (state.output.remote) purge.batch.shown.reserve(kBatchBytes / 2);
  }
  slotPass(state, purge);

  if (state.settings.packInPlace) {
    // Markers may still wait in the platform's buffers: a full disk shows
    // at the latest here, and the marks are on the disk before the summary.
    int flushError = attempt(state, [&] { state.platform->sync(state.files.users.file.handle); });
    if (purge.packError == 0) purge.packError = flushError;
    if (purge.packError != 0) {
      reportLine(state, "-- Pack in place incomplete (error" + formatInteger(purge.packError) +
                            "):  " + state.files.users.name + "  has slots left unwritten --");
      diagnoseOutcome(state, state.files.users.name, "pack in place incomplete; slots were left unwritten");
    }
  } else {
    if (purge.rebuildFailure.empty()) purge.rebuildFailure = writeNewFile(state, purge);
    if (!purge.rebuildFailure.empty()) {
      reportNotApplied(state, purge.rebuildFailure);
      return;
    }
    // The message file learns the new count only once the rebuilt users
    // file is in place.
    if (!exchangeForNew(state, SilentTrap{state}, SilentTrap::rebuild, usersRebuilt(state))) return;
  }
  updateMessageCount(state, purge);
  showSummary(state, purge);
}

}  // namespace purge
