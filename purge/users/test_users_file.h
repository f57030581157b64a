// A users file built in memory for the unit tests: a script of slots
// (addUser, putUser, putNewUser, putDeleted, putInvalid) turned into bytes.
#pragma once

#include <string>
#include <vector>

#include "purge/users/users_file.h"

namespace purge {

struct TestUser {
  std::string name;
  int16_t level = 50;
  std::string lastOn = "12-01-26";  // mm-dd-yy
  int16_t lastRead = 0;
};

struct TestUsersFile {
  explicit TestUsersFile(int slots) : records(static_cast<size_t>(slots), std::string(kUserRecordBytes, ' ')) {}

  std::vector<std::string> records;  // slot 1 first

  int slots() const { return static_cast<int>(records.size()); }
  std::string& at(int slot) { return records[static_cast<size_t>(slot - 1)]; }

  static std::string userRecord(const TestUser& user) {
    std::string record(kUserRecordBytes, ' ');
    record.replace(0, user.name.size(), user.name);
    record.replace(31, 15, "PASSWORD\x01\x02\xfe\xff...");
    putLittle16(record, kSecurityLevelField, user.level);
    record[48] = '\x07';
    record[49] = '\x00';
    putLittle16(record, kLastMessageReadField, user.lastRead);
    record.replace(60, 20, "CITY, STATE         ");
    record.replace(kLastOnDateField.offset, user.lastOn.size(), user.lastOn);
    record.replace(113, 15, "19:45  \x80\x81 extra");
    return record;
  }

  // Puts the user in slot `slot`, whatever the hash says.
  void putUser(int slot, const TestUser& user) { at(slot) = userRecord(user); }

  // Places the user as the host does: the first slot on the name's probe
  // path whose first 7 characters are blanks. Returns the slot.
  int addUser(const TestUser& user) {
    std::string name = user.name;
    UserHash hash = userHash(name, slots());
    int slot = hash.home;
    while (!leadingBlanks(at(slot), kEmptySlotPrefix)) slot = nextSlot(slot, hash.step, slots());
    putUser(slot, user);
    return slot;
  }

  void putNewUser(int slot) { at(slot) = std::string("NEWUSER") + std::string(kUserRecordBytes - 7, ' '); }
  void putDeleted(int slot) { at(slot) = deletedUserMarker(-1, "08:00"); }
  // A record whose date lacks its dashes: no valid user.
  void putInvalid(int slot, const std::string& name) {
    putUser(slot, TestUser{name});
    at(slot).replace(kLastOnDateField.offset, 8, "12/01/26");
  }

  std::string bytes() const {
    std::string file;
    for (const std::string& record : records) file += record;
    return file;
  }
};

}  // namespace purge
