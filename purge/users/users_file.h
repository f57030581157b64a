// The host's users file: a hash table of 128-byte slots numbered from 1,
// without a header. A user's record stands in the slot that the hash of the
// name leads to; the hash, the probe order and the slot tests below are what
// the host uses too, so a user placed by one is found by the other.
//
// Users record (positions from 1; every other byte is carried unchanged):
//   pos  width  field
//   1     31    userName          left-justified, blank-padded, case kept
//   47     2    securityLevel     16-bit signed, low byte first
//   51     2    lastMessageRead   16-bit signed, low byte first
//   106    8    lastOnDate        mm-dd-yy, "-" at positions 108 and 111
//
// Deleted-user marker (a purged slot when packing in place):
//   pos      content
//   1        NUL
//   2-13     "deleted user"
//   14-46    blanks
//   47-48    security level: the purge's minimum logon security - 1
//   49-105   blanks
//   106-114  "01/01/80 "
//   115-119  time of the purge, hh:mm
//   120-128  blanks
//
// Hash of a name, stripped of blanks at both ends, length L, codes c(i),
// middle m = (L + 1) div 2, table of N slots:
//   home slot  = ((100 c(1) + 10 c(m) + c(L)) mod N) + 1
//   probe step = (10 c(2) + 7) mod N
// Each next probe is the slot plus the step, less N past N.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "purge/core/record.h"
#include "purge/core/run_state.h"

namespace purge {

// The users file's name for the record length.
inline constexpr size_t kUserRecordBytes = kRecordBytes;

inline constexpr Field kUserNameField{0, 31};
inline constexpr Field kSecurityLevelField{46, 2};
inline constexpr Field kLastMessageReadField{50, 2};
inline constexpr Field kLastOnDateField{105, 8};
inline constexpr size_t kDateDashOffsets[] = {107, 110};  // positions 108 and 111
inline constexpr Field kMarkerTextField{1, 12};
inline constexpr Field kMarkerDateField{105, 9};
inline constexpr Field kMarkerTimeField{114, 5};
inline constexpr std::string_view kDeletedUserText = "deleted user";
inline constexpr std::string_view kNewUserText = "NEWUSER";
// A slot of the rebuilt file, and for the user purge a slot, is empty when
// this many leading characters are blanks.
inline constexpr size_t kEmptySlotPrefix = 7;

static_assert(kLastOnDateField.offset + kLastOnDateField.width == 113);
static_assert(kMarkerTimeField.offset + kMarkerTimeField.width + 9 == kUserRecordBytes);

// 16-bit signed integers, low byte first.
int16_t readLittle16(std::string_view record, Field field);
void putLittle16(std::string& record, Field field, int16_t value);

int16_t securityLevel(std::string_view record);
int16_t lastMessageRead(std::string_view record);

// True when the first `count` characters are all blanks (a short record
// counts as blank past its end).
bool leadingBlanks(std::string_view record, size_t count);
// Free for reuse: first character NUL, or the first 7 characters "NEWUSER".
bool slotFree(std::string_view record);
// The date's dashes stand at positions 108 and 111.
bool lastOnDateValid(std::string_view record);

// The 128-byte deleted-user marker with the given security level and time
// ("hh:mm", cut or padded to 5 characters).
std::string deletedUserMarker(int16_t level, std::string_view timeOfDay);

// A name's home slot (1..N) and probe step (0..N-1). home is 0 when the name
// has no slot: an empty name, or a table of no slots. A name of one
// character has no second character for the step: the blank that follows it
// in its record stands in for it.
struct UserHash {
  int home = 0;
  int step = 0;
};

// Strips the name's blanks at both ends in place and hashes it for `slots`.
UserHash userHash(std::string& name, int slots);
// The same for a name already stripped (common::blanksStripped), without a copy.
UserHash nameHash(std::string_view strippedName, int slots);
// The slot after `slot` on a probe path.
inline int nextSlot(int slot, int step, int slots) {
  const int next = slot + step;
  return next > slots ? next - slots : next;
}

// A lookup's results besides found / not found.
struct UserLookup {
  std::string record;       // the users file's record buffer: the last record read
  int userSlot = 0;         // the user's slot; when not found, where a new user would go (0: none)
  int firstFree = 0;        // first free-for-reuse slot met on the probe path
  int reads = 0;            // records read by the last search
  bool readFailed = false;  // a record on the path could not be read: "not found" is not sure
};

// Strips the name in place and looks it up in the users file: found
// when a slot on its probe path begins with the name (so JOHN DOES matches
// JOHN DOE); not found at the first slot whose first L characters are
// blanks, or after N probes without one. An empty name, or a users file of
// no slots, is nobody. Read errors go to the driver's trap (63 passes
// silently) and the search goes on with the next slot.
bool findUser(RunState& state, std::string& name, UserLookup& lookup);

}  // namespace purge
