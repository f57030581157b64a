/*
 * Checks the hash against worked numbers, the marker's byte layout and the little-endian fields.
 * It also runs findUser against users files built by TestUsersFile and served by the fake
 * platform, checking both how many records each search reads and which slot it offers a new user.
 */
#include "purge/users/users_file.h"

#include <gtest/gtest.h>

#include "platform/fake_platform.h"
#include "platform/files.h"
#include "purge/users/test_users_file.h"

namespace purge {
namespace {

// 250 + 797 = 1047 is past 1000, so the next slot is 47. Adding 797 again gives 844, then 1641 -
// 1000 = 641.
TEST(UserHashTest, JohnDoeInAThousandSlots) {
  std::string name = "JOHN DOE";
  UserHash hash = userHash(name, 1000);
  EXPECT_EQ(hash.home, 250);
  EXPECT_EQ(hash.step, 797);
  std::vector<int> path{hash.home};
  while (path.size() < 4) path.push_back(nextSlot(path.back(), hash.step, 1000));
  EXPECT_EQ(path, (std::vector<int>{250, 47, 844, 641}));
}

// JOHN DOE in 7 slots: 8249 mod 7 = 3, so home 4, and 797 mod 7 = 6. X: 8800 + 880 + 88 = 9768
// gives home 769, and its step is 10×32 + 7 = 327. For the two high codes 255 and 254: 25500 +
// 2550 + 254 = 28304, so home 28305.
TEST(UserHashTest, MiddleCharacterAndShortNames) {
  struct Case {
    std::string name;
    int slots;
    int home;
    int step;
  } cases[] = {
      {"ABC", 1000, 228, 667},           // odd length: the middle one (B)
      {"ABCD", 1000, 229, 667},          // even length: the left of the two middle ones (B)
      {"ABCDE", 1000, 240, 667},         // C
      {"  JOHN DOE  ", 1000, 250, 797},  // blanks at both ends do not count
      {"JOHN DOE", 7, 4, 6},
      {"\xff\xfe", 32767, 28305, 2547},  // codes above 127 count as 128 to 255
      {"X", 1000, 769, 327},             // one character: a blank stands in for the second
      {"", 1000, 0, 0},                  // an empty name has no slot
      {"   ", 1000, 0, 0},
      {"JOHN DOE", 0, 0, 0},  // nor has a table of no slots
  };
  // Each case hashes its own copy, since userHash strips the string it is given.
  for (Case& c : cases) {
    std::string name = c.name;
    UserHash hash = userHash(name, c.slots);
    EXPECT_EQ(hash.home, c.home) << c.name;
    EXPECT_EQ(hash.step, c.step) << c.name;
  }
}

TEST(UserHashTest, StripsTheCallersName) {
  std::string name = "   MARY JONES ";
  userHash(name, 100);
  EXPECT_EQ(name, "MARY JONES");
}

TEST(DeletedUserMarkerTest, Layout) {
  std::string marker = deletedUserMarker(9, "14:05");
  // The layout is NUL, 12 letters, 33 blanks up to offset 45, and level 9 low byte first. Then
  // come 57 blanks up to offset 104, the date and time, and 9 blanks, for 128 bytes in all.
  std::string expected = std::string(1, '\0') + "deleted user" + std::string(33, ' ') + "\x09" + std::string(1, '\0') +
                         std::string(57, ' ') + "01/01/80 14:05" + std::string(9, ' ');
  EXPECT_EQ(marker, expected);
  EXPECT_EQ(securityLevel(deletedUserMarker(-1, "00:00")), -1);
  // The marker's leading NUL is what makes its slot free for reuse.
  EXPECT_TRUE(slotFree(marker));
}

TEST(UsersRecordTest, LittleEndianFields) {
  std::string record = TestUsersFile::userRecord({"JOHN DOE", -2, "03-04-89", 1234});
  // -2 is 0xFFFE and 1234 is 0x04D2, each stored low byte first.
  EXPECT_EQ(record.substr(46, 2), std::string("\xfe\xff"));
  EXPECT_EQ(record.substr(50, 2), std::string("\xd2\x04"));
  EXPECT_EQ(securityLevel(record), -2);
  EXPECT_EQ(lastMessageRead(record), 1234);
  EXPECT_TRUE(lastOnDateValid(record));
  // Offset 110 holds the second dash.
  record[110] = '/';
  EXPECT_FALSE(lastOnDateValid(record));
}

// Looks names up in a users file held by the fake platform.
class FindUserTest : public ::testing::Test {
 protected:
  dos::FakePlatform fake;
  RunState state;
  TestUsersFile users{1000};
  UserLookup lookup;

  void SetUp() override {
    state.platform = &fake;
    state.output.remote = true;
    state.output.lineEnd = "\r\n";
    common::consoleOpen(state.console, fake, common::ScreenKind::lines, common::kRemoteBottom);
  }
  void TearDown() override {
    dos::closeRecordFile(state.files.users.file);
    common::consoleClose(state.console);
  }
  void openUsers() {
    // The fake file gets a copy of users' bytes when it is opened, so changes made to users
    // afterwards are not seen until the file is closed and opened again.
    fake.files[dos::FakePlatform::normalise("USERS")] = users.bytes();
    state.files.users.file = dos::openRecordFile(fake, "USERS", kRecordBytes);
    state.files.usersRecordCount = static_cast<int16_t>(users.slots());
  }
  bool find(std::string name) {
    // The file is opened only while no handle is held, so tests that change users close it first.
    if (state.files.users.file.handle == 0) openUsers();
    return findUser(state, name, lookup);
  }
};

TEST_F(FindUserTest, UserInTheHomeSlotTakesOneRead) {
  users.putUser(250, {"JOHN DOE", 20, "12-01-26", 130});
  std::string name = "  JOHN DOE   ";
  openUsers();
  ASSERT_TRUE(findUser(state, name, lookup));
  EXPECT_EQ(name, "JOHN DOE");
  EXPECT_EQ(lookup.userSlot, 250);
  // JOHN DOE's home slot is 250, so a single read is enough.
  EXPECT_EQ(lookup.reads, 1);
  EXPECT_EQ(lastMessageRead(lookup.record), 130);
}

TEST_F(FindUserTest, FollowsTheProbePath) {
  users.putUser(250, {"JANE ROE"});
  users.putUser(47, {"OTTO NORMAL"});
  users.putUser(844, {"JOHN DOE", 30});
  ASSERT_TRUE(find("JOHN DOE"));
  EXPECT_EQ(lookup.userSlot, 844);
  // The reads follow the path 250, 47, 844 from the first hash test.
  EXPECT_EQ(lookup.reads, 3);
  EXPECT_EQ(securityLevel(lookup.record), 30);
}

TEST_F(FindUserTest, StoredNameThatBeginsWithTheNameMatches) {
  users.putUser(250, {"JOHN DOES"});
  EXPECT_TRUE(find("JOHN DOE"));
  EXPECT_FALSE(find("john doe"));  // case counts
}

// The deleted marker at 250 is free but not blank, so the search goes on until the empty slot 844.
TEST_F(FindUserTest, NotFoundOffersTheFirstFreeSlotBeforeTheEmptyOne) {
  users.putDeleted(250);
  users.putUser(47, {"OTTO NORMAL"});
  EXPECT_FALSE(find("JOHN DOE"));
  EXPECT_EQ(lookup.userSlot, 250);
  EXPECT_EQ(lookup.reads, 3);  // 250, 47, and the empty 844
}

TEST_F(FindUserTest, NotFoundOffersANewUserSlotOrElseTheEmptyOne) {
  users.putUser(250, {"JANE ROE"});
  users.putNewUser(47);
  EXPECT_FALSE(find("JOHN DOE"));
  EXPECT_EQ(lookup.userSlot, 47);
  users.putUser(47, {"OTTO NORMAL"});
  dos::closeRecordFile(state.files.users.file);
  openUsers();
  // With 47 taken, no free slot comes before the empty 844.
  EXPECT_FALSE(find("JOHN DOE"));
  EXPECT_EQ(lookup.userSlot, 844);
}

TEST_F(FindUserTest, PathWithoutAnEmptySlotEndsAfterNProbes) {
  // 10 x "F" + 7 = 707 is a multiple of 7: the step is 0, the path stays on
  // one slot. In a full table no path meets an empty slot.
  users = TestUsersFile(7);
  // AF's home is 7220 mod 7 = 3, plus 1, which is slot 4, the slot holding ZZ.
  users.putUser(4, {"ZZ"});
  EXPECT_FALSE(find("AF"));
  EXPECT_EQ(lookup.reads, 7);
  EXPECT_EQ(lookup.userSlot, 0);

  users = TestUsersFile(5);
  for (int slot = 1; slot <= 5; ++slot) users.putUser(slot, {"USER " + std::to_string(slot)});
  users.putDeleted(3);
  dos::closeRecordFile(state.files.users.file);
  // In 5 slots, JOHN DOE starts at 5 with step 2, giving the path 5, 2, 4, 1, 3. The deleted slot
  // is the fifth read, and it is the slot offered.
  EXPECT_FALSE(find("JOHN DOE"));
  EXPECT_EQ(lookup.reads, 5);
  EXPECT_EQ(lookup.userSlot, 3);
}

TEST_F(FindUserTest, EmptyFileAndEmptyNameFindNobody) {
  users = TestUsersFile(0);
  // Zero slots give home 0, so nothing is read.
  EXPECT_FALSE(find("JOHN DOE"));
  EXPECT_EQ(lookup.reads, 0);
  dos::closeRecordFile(state.files.users.file);
  users = TestUsersFile(10);
  users.putUser(1, {"A"});
  // Once stripped, the blanks leave an empty name.
  EXPECT_FALSE(find("     "));
  EXPECT_EQ(lookup.reads, 0);
  EXPECT_EQ(fake.output, "");  // nothing to report
}

}  // namespace
}  // namespace purge
