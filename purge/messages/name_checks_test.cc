#include "purge/messages/name_checks.h"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/fake_platform.h"
#include "platform/files.h"
#include "purge/bx_sweep.h"
#include "purge/messages/test_message_file.h"
#include "purge/users/test_users_file.h"

namespace purge {
namespace {

std::string header(int number, const std::string& sender, const std::string& addressee, char mark = ' ') {
  TestMessageFile file;
  file.addMessage(2, "12-12-26", number, mark);
  std::string record = file.area[0];
  std::string from = sender, to = addressee;
  from.resize(kSenderField.width, ' ');
  to.resize(kAddresseeField.width, ' ');
  record.replace(kSenderField.offset, kSenderField.width, from);
  record.replace(kAddresseeField.offset, kAddresseeField.width, to);
  return record;
}

// checkNames on single headers against a users file of 50 slots.
class NameChecksTest : public ::testing::Test {
 protected:
  dos::FakePlatform fake;
  RunState state;
  MessagePurge purge;
  TestUsersFile users{50};

  void SetUp() override {
    state.platform = &fake;
    state.output.remote = true;
    state.output.lineEnd = "\r\n";
    common::consoleOpen(state.console, fake, common::ScreenKind::lines, common::kRemoteBottom);
    users.addUser({"JOHN SMITH", 50, "12-01-26", 130});
    users.addUser({"MARY JONES", 50, "12-01-26", 100});
    fake.files[dos::FakePlatform::normalise("USERS")] = users.bytes();
    state.files.users.file = dos::openRecordFile(fake, "USERS", kRecordBytes);
    state.files.usersRecordCount = static_cast<int16_t>(users.slots());
  }
  void TearDown() override { common::consoleClose(state.console); }

  // "keep", or the reason the message is purged with.
  std::string check(const std::string& group3, const std::string& record) {
    purge.purgeReason.clear();
    return checkNames(state, purge, record, group3) ? "keep" : purge.purgeReason;
  }
};

TEST_F(NameChecksTest, Decisions) {
  struct Case {
    const char* group3;
    int number;
    const char* sender;
    const char* addressee;
    char mark;
    const char* expected;
  } cases[] = {
      // Senders must be users; SYSOP counts as one.
      {"NF(USERS)", 120, "JOHN SMITH", "MARY JONES", ' ', "keep"},
      {"NF(USERS)", 120, "NOBODY", "MARY JONES", ' ', "   SNR . NOBODY"},
      {"NF(USERS)", 120, "SYSOP", "NOBODY", ' ', "keep"},
      {"NF(USERS)", 120, "SYSOPS", "MARY JONES", ' ', "   SNR . SYSOPS"},
      {"NF(USERS)", 120, "  JOHN SMITH", "ALL", '*', "keep"},
      {"NF(USERS)", 120, "", "MARY JONES", ' ', "   SNR . "},  // no sender is no user
      {"NF(USERS)", 120, "john smith", "MARY JONES", ' ', "   SNR . john smith"},
      // Addressees must be users; ALL and SYSOP are kept without a lookup.
      {"NT(USERS)", 120, "NOBODY", "MARY JONES", ' ', "keep"},
      {"NT(USERS)", 120, "JOHN SMITH", "NOBODY", ' ', "   RNR . NOBODY"},
      {"NT(USERS)", 120, "JOHN SMITH", "ALL", ' ', "keep"},
      {"NT(USERS)", 120, "JOHN SMITH", "SYSOP", ' ', "keep"},
      {"NT(USERS)", 120, "JOHN SMITH", "ALLEN", ' ', "   RNR . ALLEN"},
      {"NT(USERS)", 120, "JOHN SMITH", "JOHN SMITH", '*', "keep"},  // no O: marks do not count
      // Marked messages already read by their addressee.
      {"O(USERS)", 120, "NOBODY", "JOHN SMITH", '*', "   RRM . JOHN SMITH LMR # 130"},
      {"O(USERS)", 100, "NOBODY", "MARY JONES", '*', "   RRM . MARY JONES LMR # 100"},
      {"O(USERS)", 101, "NOBODY", "MARY JONES", '*', "keep"},
      {"O(USERS)", 120, "NOBODY", "JOHN SMITH", ' ', "keep"},
      {"O(USERS)", 120, "NOBODY", "ALL", '*', "keep"},
      // "O" alone: an addressee who is no user has nothing read; kept.
      {"O(USERS)", 120, "JOHN SMITH", "NOBODY", '*', "keep"},
      {"O(USERS)", 120, "JOHN SMITH", "NOBODY", ' ', "keep"},
      // The O of a file name brings the read check, and the addressee check
      // with it, since group3 does not begin with O.
      {"NF(OLDUSERS)", 120, "JOHN SMITH", "JOHN SMITH", '*', "   RRM . JOHN SMITH LMR # 130"},
      {"NF(OLDUSERS)", 120, "JOHN SMITH", "NOBODY", ' ', "   RNR . NOBODY"},
      {"NF(ACCOUNTS)", 120, "JOHN SMITH", "NOBODY", '*', "   RNR . NOBODY"},  // holds NT and O
      {"O(NTUSERS)", 120, "JOHN SMITH", "NOBODY", ' ', "   RNR . NOBODY"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(check(c.group3, header(c.number, c.sender, c.addressee, c.mark)), c.expected)
        << c.group3 << " " << c.sender << " -> " << c.addressee;
}

// A disk error on the probe path leaves "no such user" unproved: the
// message stays, where a clean lookup of the same name purges it.
TEST_F(NameChecksTest, ReadErrorInLookupKeepsTheMessage) {
  EXPECT_EQ(check("NF(USERS)", header(7, "NOBODY HERE", "JOHN SMITH")), "   SNR . NOBODY HERE");
  fake.fault(dos::FakeCall::read).failAt = fake.fault(dos::FakeCall::read).calls + 1;
  EXPECT_EQ(check("NF(USERS)", header(7, "NOBODY HERE", "JOHN SMITH")), "keep");
  EXPECT_EQ(check("NT(USERS)", header(8, "JOHN SMITH", "NOBODY HERE")), "   RNR . NOBODY HERE");
  fake.fault(dos::FakeCall::read).failAt = fake.fault(dos::FakeCall::read).calls + 1;
  EXPECT_EQ(check("NT(USERS)", header(8, "JOHN SMITH", "NOBODY HERE")), "keep");
}

TEST_F(NameChecksTest, EmptyUsersFileHasNoUsers) {
  dos::closeRecordFile(state.files.users.file);
  fake.files[dos::FakePlatform::normalise("USERS")] = "";
  state.files.users.file = dos::openRecordFile(fake, "USERS", kRecordBytes);
  state.files.usersRecordCount = 0;
  EXPECT_EQ(check("NF(USERS)", header(5, "JOHN SMITH", "ALL")), "   SNR . JOHN SMITH");
  EXPECT_EQ(check("NF(USERS)", header(5, "SYSOP", "ALL")), "keep");
  EXPECT_EQ(check("O(USERS)", header(5, "SYSOP", "JOHN SMITH", '*')), "keep");
}

// The name checks inside a message purge run.
TEST(NameChecksRunTest, PurgedMessagesShowTheirReason) {
  dos::FakePlatform fake;
  fake.clock = {2026, 12, 12, 10, 0, 0, 0};
  TestUsersFile users(50);
  users.addUser({"JOHN SMITH", 50, "12-01-26", 130});
  users.addUser({"MARY JONES", 50, "12-01-26", 100});
  fake.files[dos::FakePlatform::normalise("USERS")] = users.bytes();
  TestMessageFile messages;
  messages.addMessage(2, "12-12-26", 120, '*');  // JOHN SMITH to MARY JONES: 100 < 120, kept
  messages.addMessage(3, "12-12-26", 121);
  messages.area[messages.headerIndex[1]].replace(kAddresseeField.offset, 10, "PAT DOWN  ");
  messages.addMessage(2, "12-12-26", 90, '*');  // MARY JONES read it
  fake.files[dos::FakePlatform::normalise("MSGS")] = messages.bytes();

  runBxSweep(fake, {"MSGS", "/MSG:REMOTE", "LOG//NT,O(USERS)"});
  const std::string& out = fake.output;
  EXPECT_NE(out.find("\rMsg #* 120 Copied...\r\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\r\nMsg #  121          Purged...   RNR . PAT DOWN\r\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\r\nMsg #*  90          Purged...   RRM . MARY JONES LMR # 100\r\n"), std::string::npos) << out;
  const std::string log = fake.files[dos::FakePlatform::normalise("b-sweep.log")];
  EXPECT_NE(log.find("\r\nMsg #  121          Purged...   RNR . PAT DOWN\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("\r\nMsg #*  90          Purged...   RRM . MARY JONES LMR # 100\r\n"), std::string::npos) << log;
}

}  // namespace
}  // namespace purge
