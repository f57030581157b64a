/*
 * Reads and writes fixed fields of users-file records, builds the deleted-user marker, and turns a
 * name into a home slot and a probe step. findUser combines these: it walks a name's probe path
 * with dos::readRecord and sorts each slot it reads as the user's, empty, or free for reuse.
 * Records written by the host are found only while the hash and slot tests stay exactly as they
 * are. userHash strips its argument in place, so findUser's caller is left holding the stripped
 * name.
 */
#include "purge/users/users_file.h"

#include "common/text.h"
#include "platform/files.h"
#include "purge/core/trap.h"

namespace purge {

namespace {

// Positions count from 1, and the cast keeps codes above 127 as 128 to 255 instead of negative
// values.
int code(std::string_view name, size_t position) { return static_cast<unsigned char>(name[position - 1]); }

}  // namespace

int16_t readLittle16(std::string_view record, Field field) {
  std::string_view bytes = fieldText(record, field);
  // A field with fewer than two bytes reads each missing byte as 0, so a lone FE gives 254, while
  // FE FF gives -2.
  unsigned low = bytes.size() > 0 ? static_cast<unsigned char>(bytes[0]) : 0;
  unsigned high = bytes.size() > 1 ? static_cast<unsigned char>(bytes[1]) : 0;
  return static_cast<int16_t>(static_cast<uint16_t>(low | high << 8));
}

void putLittle16(std::string& record, Field field, int16_t value) {
  // A record too short for the field is first padded with blanks, so the two stores never run past
  // its end.
  if (record.size() < field.offset + 2) record.resize(field.offset + 2, ' ');
  const auto bits = static_cast<uint16_t>(value);
  record[field.offset] = static_cast<char>(bits & 0xFF);
  record[field.offset + 1] = static_cast<char>(bits >> 8);
}

int16_t securityLevel(std::string_view record) { return readLittle16(record, kSecurityLevelField); }

int16_t lastMessageRead(std::string_view record) { return readLittle16(record, kLastMessageReadField); }

bool leadingBlanks(std::string_view record, size_t count) {
  std::string_view head = record.substr(0, count);
  return head.find_first_not_of(' ') == std::string_view::npos;
}

bool slotFree(std::string_view record) {
  return (!record.empty() && record[0] == '\0') || record.substr(0, kNewUserText.size()) == kNewUserText;
}

bool lastOnDateValid(std::string_view record) {
  for (size_t offset : kDateDashOffsets)
    if (offset >= record.size() || record[offset] != '-') return false;
  return true;
}

std::string deletedUserMarker(int16_t level, std::string_view timeOfDay) {
  std::string marker(kUserRecordBytes, ' ');
  marker[0] = '\0';
  marker.replace(kMarkerTextField.offset, kMarkerTextField.width, kDeletedUserText);
  putLittle16(marker, kSecurityLevelField, level);
  marker.replace(kMarkerDateField.offset, kMarkerDateField.width, "01/01/80 ");
  std::string time(timeOfDay.substr(0, kMarkerTimeField.width));
  time.resize(kMarkerTimeField.width, ' ');
  marker.replace(kMarkerTimeField.offset, kMarkerTimeField.width, time);
  return marker;
}

UserHash userHash(std::string& name, int slots) {
  name = common::stripBlanks(name);
  return nameHash(name, slots);
}

UserHash nameHash(std::string_view name, int slots) {
  const size_t length = name.size();
  if (slots < 1 || length == 0) return {};
  const size_t middle = (length + 1) / 2;
  // Character codes are at most 255: every sum fits 16 bits, as on the host.
  const int second = length >= 2 ? code(name, 2) : ' ';
  UserHash hash;
  // JOHN DOE has L 8 and middle 4 ('N'). The home is 100×74 + 10×78 + 69 = 8249, mod 1000 is 249,
  // so slot 250. The step is (790 + 7) mod 1000 = 797.
  hash.home = (100 * code(name, 1) + 10 * code(name, middle) + code(name, length)) % slots + 1;
  hash.step = (10 * second + 7) % slots;
  return hash;
}

bool findUser(RunState& state, std::string& name, UserLookup& lookup) {
  lookup.userSlot = 0;
  lookup.firstFree = 0;
  lookup.reads = 0;
  lookup.readFailed = false;
  const int slots = state.files.usersRecordCount;
  UserHash hash;
  guarded(DriverTrap{state}, DriverTrap::driver, [&] { hash = userHash(name, slots); });
  // No slot means no read at all, and lookup.reads stays 0.
  if (hash.home == 0) return false;
  const size_t length = name.size();

  // A path that never meets an empty slot (a full table, a step of 0, a step
  // sharing a divisor with N) would go round for ever: N probes visit every
  // slot the path can reach.
  int slot = hash.home;
  for (int probe = 0; probe < slots; ++probe, slot = nextSlot(slot, hash.step, slots)) {
    ++lookup.reads;
    // The read runs under the driver's trap, and a false result is taken as a failed read.
    bool read = guarded(DriverTrap{state}, DriverTrap::userLookupRead,
                        [&] { lookup.record = dos::readRecord(state.files.users.file, slot); });
    // After a failed read the buffer still holds an earlier record, which
    // says nothing about this slot.
    if (!read) {
      lookup.readFailed = true;
      // continue still moves slot on through the loop's step, so an unreadable slot uses up one of
      // the N probes.
      continue;
    }
    std::string_view head = std::string_view(lookup.record).substr(0, length);
    // Only the first L characters are compared, so a longer stored name that begins with this one
    // matches. A record shorter than L never matches.
    if (head == name) {
      lookup.userSlot = slot;
      return true;
    }
    if (leadingBlanks(lookup.record, length)) {
      // A free slot met earlier on the path is offered before the empty slot that ends it.
      lookup.userSlot = lookup.firstFree != 0 ? lookup.firstFree : slot;
      return false;
    }
    if (lookup.firstFree == 0 && slotFree(lookup.record)) lookup.firstFree = slot;
  }
  // After N probes without meeting a blank slot, the result is the first free slot met, or 0 when
  // there was none.
  lookup.userSlot = lookup.firstFree;
  return false;
}

}  // namespace purge
