#include "purge/users/user_purge.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "common/console.h"
#include "common/numbers.h"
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
constexpr std::string_view kPurgedText = "      Purged... ";
constexpr std::string_view kExemptClass = " /Exempt     ";
constexpr std::string_view kLockedOutClass = " /Locked-out ";
constexpr uint8_t kRemoteBackStep = 8;
// The new file is written a window of slots at a time, each filled from
// reads of the users file in blocks: memory stays the same for any size.
constexpr int kWindowSlots = 4096;
constexpr int kBlockSlots = 2048;

// The state of one user purge.
struct UserPurge {
  int16_t minLogonSecurity = 0;
  int16_t exemptSecurity = 0;
  int slots = 0;          // N, the users file's slots
  size_t slotWidth = 0;   // width of N as decimal text with its sign position
  std::string today;      // "mm-dd-yyyy"
  std::string timeOfDay;  // "hh:mm", for the deleted-user markers
  // Slots of the new file that hold a kept user. The new file starts as N
  // blank slots and only the rehash fills it, so this tells which slots are
  // empty without reading them back.
  std::vector<bool> placed;
  // By slot of the users file: where the kept user goes in the new file
  // (0: not kept). The records are written once the pass is over.
  std::vector<int16_t> newSlotOf;
  int activeUsers = 0;
  int exemptUsers = 0;
  int lockedOutUsers = 0;
  int purgedUsers = 0;
  std::string logText;         // the line of the slot being visited
  std::string shownLine;       // the console line of a rehash, progress texts included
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

void appendRightAligned(std::string& line, const std::string& text, size_t width) {
  if (width > text.size()) line.append(width - text.size(), ' ');
  line += text;
}

// Empty, never used, or free for reuse: nothing to copy, write, show or count.
bool passedOver(std::string_view record) {
  static constexpr std::string_view kMarkerHead{"\0deleted user", 13};
  return leadingBlanks(record, kUserNameField.width) || leadingBlanks(record, kEmptySlotPrefix) ||
         record.substr(0, kNewUserText.size()) == kNewUserText || record.substr(0, kMarkerHead.size()) == kMarkerHead;
}

void markDeleted(RunState& state, UserPurge& purge, int slot) {
  // The marker's level sits one below the lowest that may log on; at the
  // very bottom of the range it stays there rather than wrap to the top.
  const auto level = static_cast<int16_t>(std::max<int>(purge.minLogonSecurity - 1, INT16_MIN));
  int error = attempt(
      state, [&] { dos::writeRecord(state.files.users.file, slot, deletedUserMarker(level, purge.timeOfDay)); });
  if (error != 0 && purge.packError == 0) purge.packError = error;
}

constexpr size_t kMaxSearchingText = 32;  // "searching", a blank, up to 10 digits, with room to spare

// "searching" and the slot as formatInteger shows it (slots count from 1, so
// its sign position is a blank), written at `to`, which has room for
// kMaxSearchingText bytes. Returns its length.
size_t searchingText(char* to, int slot) {
  constexpr std::string_view kSearching = "searching ";
  std::memcpy(to, kSearching.data(), kSearching.size());
  char* const end = std::to_chars(to + kSearching.size(), to + kMaxSearchingText, slot).ptr;
  return static_cast<size_t>(end - to);
}

// The searching texts of one rehash, each followed by the back-steps over
// it, gathered in a small buffer and added to the line a buffer at a time.
struct SearchTexts {
  char bytes[1024];
  size_t used = 0;

  void add(std::string& line, int slot, char back) {
    if (used + 2 * kMaxSearchingText > sizeof bytes) flush(line);
    const size_t length = searchingText(bytes + used, slot);
    std::memset(bytes + used + length, back, kMaxSearchingText);  // room for any length; `length` of them count
    used += 2 * length;
  }
  void flush(std::string& line) {
    line.append(bytes, used);
    used = 0;
  }
};

// What the searching texts of one rehash leave in the row, each written over
// the one before from the same column. A text's length follows from the
// digits of its slot, so only the last slot of each digit count can still
// show; the texts are written out once the search is over.
struct SearchOverlay {
  static constexpr int kMaxDigits = 10;
  int lastSlot[kMaxDigits + 1] = {};   // by digit count; 0: none
  int lastProbe[kMaxDigits + 1] = {};  // when it was searched
  int probes = 0;

  // Decimal digits of a slot (from 1): log 10 from log 2, then one step up
  // when the slot reaches the next power of ten.
  static int digits(int slot) {
    static constexpr uint32_t kPowers[kMaxDigits] = {1,      10,      100,      1000,      10000,
                                                     100000, 1000000, 10000000, 100000000, 1000000000};
    const auto value = static_cast<uint32_t>(slot);
    const int guess = (std::bit_width(value) * 1233) >> 12;
    return guess + (value >= kPowers[guess] ? 1 : 0);
  }
  void add(int slot) {
    const int count = digits(slot);
    lastSlot[count] = slot;
    lastProbe[count] = ++probes;
  }
  // Writes what the row shows into `cells` (room for kMaxSearchingText) and
  // returns its width. The last text shows whole; past its end, the latest
  // of the longer ones; and so on.
  size_t write(char* cells) const {
    int shown[kMaxDigits + 1];
    int count = 0;
    int after = 0;  // digits covered so far
    for (;;) {
      int next = 0;
      for (int d = after + 1; d <= kMaxDigits; ++d)
        if (lastSlot[d] != 0 && (next == 0 || lastProbe[d] > lastProbe[next])) next = d;
      if (next == 0) break;
      shown[count++] = lastSlot[next];
      after = next;
    }
    // Oldest first, so each later text overwrites it.
    size_t width = 0;
    for (int i = count - 1; i >= 0; --i) width = std::max(width, searchingText(cells, shown[i]));
    return width;
  }
};

// True when the screen shows the same whether each searching text of a line
// goes out with its back-steps or only what they leave: screen output (remote
// output sends every byte), and the line's lead and the widest text stay
// inside the row the cursor is in, so no text wraps and every back-step only
// moves the cursor left.
bool searchTextsStayInRow(const RunState& state, std::string_view lead, size_t width) {
  if (state.output.remote) return false;
  for (char c : lead) {
    const auto code = static_cast<uint8_t>(c);
    if (code == '\r' || code == '\n' || code == common::kBackStep || code == '\a') return false;
  }
  return lead.size() + width < static_cast<size_t>(common::columnsLeftInRow(state.console));
}

// Places the kept user of slot `from` at the first empty slot of its probe
// path in the new file and shows the line that purge.logText begins; the
// placement text is added to logText. False when the user could not be
// placed, with rebuildFailure saying why.
bool rehash(RunState& state, UserPurge& purge, int from, const std::string& record) {
  std::string name = record.substr(kUserNameField.offset, kUserNameField.width);
  const UserHash hash = userHash(name, purge.slots);
  // The line goes to the console in one piece: the slot, then each slot
  // searched, stepped back over so that the next overwrites it, then the
  // placement. It is built in a buffer kept from line to line.
  std::string& line = purge.shownLine;
  line = purge.logText;
  const char back = progressBack(state);
  // Remote output sends each searching text; on the screen they may go out
  // as the row will show them.
  const bool screenOutput = !state.output.remote;
  SearchTexts texts;
  SearchOverlay overlay;
  int slot = hash.home;
  int searches = 0;
  bool found = false;
  // N probes reach every slot the path can reach; a path that misses the
  // empty slots (a step of 0, or one sharing a divisor with N) ends there.
  while (hash.home != 0 && searches < purge.slots) {
    ++searches;
    if (screenOutput)
      overlay.add(slot);
    else
      texts.add(line, slot, back);
    if (!purge.placed[static_cast<size_t>(slot)]) {
      found = true;
      break;
    }
    slot = nextSlot(slot, hash.step, purge.slots);
  }
  char shown[kMaxSearchingText];
  const size_t shownWidth = screenOutput ? overlay.write(shown) : 0;
  if (screenOutput && searchTextsStayInRow(state, line, shownWidth)) {
    // Most of a rebuild's output, sent as the row will show it.
    line.append(shown, shownWidth);
    line.append(shownWidth, back);
  } else if (screenOutput) {
    for (int i = 0, searched = hash.home; i < searches; ++i, searched = nextSlot(searched, hash.step, purge.slots))
      texts.add(line, searched, back);
  }
  texts.flush(line);
  if (!found) {
    line += "no free slot,";
    line += formatInteger(searches);
    line += " srch(s)";
    line += state.output.lineEnd;
    consoleText(state, line);
    purge.rebuildFailure = "no free slot for " + name;
    return false;
  }
  const size_t placementStart = line.size();
  line += "to pos# ";
  appendRightAligned(line, formatInteger(slot), purge.slotWidth);
  line += ", ";
  line += formatInteger(searches);
  line += " srch(s)";
  purge.logText.append(line, placementStart);
  line += state.output.lineEnd;
  consoleText(state, line);
  purge.placed[static_cast<size_t>(slot)] = true;
  purge.newSlotOf[static_cast<size_t>(from)] = static_cast<int16_t>(slot);
  return true;
}

// Copies every kept user's record, unchanged, into its slot of the new file.
// Returns what failed, empty when all was written.
std::string writeNewFile(RunState& state, const UserPurge& purge) {
  const int slots = purge.slots;
  const uint64_t recordBytes = kUserRecordBytes;
  auto offset = [&](int slot) { return static_cast<uint64_t>(slot - 1) * recordBytes; };
  std::string window;
  std::string block(static_cast<size_t>(std::min(slots, kBlockSlots)) * recordBytes, '\0');
  for (int first = 1; first <= slots; first += kWindowSlots) {
    const int last = std::min(slots, first + kWindowSlots - 1);
    auto inWindow = [&](int slot) { return slot >= first && slot <= last; };
    // A window that receives nobody is blank in the new file already.
    bool receives = false;
    for (int q = first; q <= last && !receives; ++q) receives = purge.placed[static_cast<size_t>(q)];
    if (!receives) continue;
    window.assign(static_cast<size_t>(last - first + 1) * recordBytes, ' ');
    for (int from = 1; from <= slots; from += kBlockSlots) {
      const int to = std::min(slots, from + kBlockSlots - 1);
      bool gives = false;
      for (int p = from; p <= to && !gives; ++p) gives = inWindow(purge.newSlotOf[static_cast<size_t>(p)]);
      if (!gives) continue;
      const size_t wanted = static_cast<size_t>(to - from + 1) * recordBytes;
      size_t got = 0;
      int error = attempt(state, [&] {
        got = state.platform->read(state.files.users.file.handle, offset(from), block.data(), wanted);
      });
      if (error != 0) return "users file error" + formatInteger(error);
      // Past the end of the file a record reads as NUL bytes.
      if (got < wanted) std::memset(block.data() + got, 0, wanted - got);
      for (int p = from; p <= to; ++p) {
        const int q = purge.newSlotOf[static_cast<size_t>(p)];
        if (inWindow(q))
          std::memcpy(window.data() + offset(q - first + 1), block.data() + offset(p - from + 1), recordBytes);
      }
    }
    int error = attempt(
        state, [&] { state.platform->write(state.files.newFile.handle, offset(first), window.data(), window.size()); });
    if (error != 0) return "new file error" + formatInteger(error);
  }
  int error = attempt(state, [&] { state.platform->flush(state.files.newFile.handle); });
  return error != 0 ? "new file error" + formatInteger(error) : std::string();
}

void visitSlot(RunState& state, UserPurge& purge, int slot, const std::string& record) {
  if (passedOver(record)) return;
  if (!lastOnDateValid(record)) {
    // No valid user: dropped without a word.
    if (state.settings.packInPlace) markDeleted(state, purge, slot);
    return;
  }
  bool kept = true;
  bool show = false;
  std::string classText;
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
    const std::string lastOn(fieldText(record, kLastOnDateField));
    int32_t days = 0;
    attempt(state, [&] { days = daysBetween(storedDateText(lastOn), purge.today); });
    if (days <= state.settings.deleteDays) {
      ++purge.activeUsers;
    } else {
      kept = false;
      classText = formatInteger(days) + " days since " + lastOn;
      show = true;
      ++purge.purgedUsers;
      if (state.settings.packInPlace) markDeleted(state, purge, slot);
    }
  }
  const std::string_view action = !kept ? kPurgedText : state.settings.packInPlace ? kRetainedText : kCopiedText;
  std::string& logText = purge.logText;
  char number[16];
  const auto digits = std::to_chars(number, number + sizeof number, slot);
  logText.assign(number, digits.ptr);
  logText += ": ";
  logText.append(record, 0, kUserNameField.width);
  logText += action;
  if (kept && !state.settings.packInPlace) {
    if (!rehash(state, purge, slot, record)) return;
  } else {
    logText += classText;
    if (state.settings.packInPlace && show) consoleLine(state, logText);
  }
  if (show) logLine(state, logText);
}

void slotPass(RunState& state, UserPurge& purge) {
  for (int slot = 1; slot <= purge.slots && purge.rebuildFailure.empty(); ++slot) {
    std::string record;
    int error = attempt(state, [&] { record = dos::readRecord(state.files.users.file, slot); });
    if (error != 0) {
      // Going on would lose this slot's user from a rebuilt file; in place
      // the slot simply stays as it is.
      if (!state.settings.packInPlace)
        purge.rebuildFailure = "users file error" + formatInteger(error);
      else if (purge.packError == 0)
        purge.packError = error;
      continue;
    }
    visitSlot(state, purge, slot, record);
  }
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
  });
  purge.placed.assign(static_cast<size_t>(purge.slots) + 1, false);
  purge.newSlotOf.assign(static_cast<size_t>(purge.slots) + 1, 0);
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
