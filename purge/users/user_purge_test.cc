/*
 * Exercises the "USR:" Command end to end by running runBxSweep on a fake platform with a command
 * tail, after seeding a users file of fixed-size slots and a message file. Each test builds users
 * through TestUsersFile, calls writeFiles, then run, which checks the exit status against
 * expectedStatus and returns the remote lines after the start screen. Checks then compare those
 * lines, the log lines after its header, and the bytes of USERS, USERS.OLD, USERS.NEW and MSGS.
 * Failures are injected through fake.fault counters, which each test resets around its runs so
 * that a later run or case is not hit.
 */
#include "purge/users/user_purge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>

#include "platform/fake_platform.h"
#include "platform/files.h"
#include "purge/bx_sweep.h"
#include "purge/command.h"
#include "purge/messages/test_message_file.h"
#include "purge/users/test_users_file.h"

namespace purge {
namespace {

// run drops this many leading lines only when the output has at least that many, so a shorter
// output is compared whole.
constexpr int kStartScreenLines = 16;
const std::string kBanner = "Purging  USERS  with  X-SWEEP V1.1  compiled  03-04-1989";
// Ends in a bare carriage return, not CRLF, so run's split joins it to the text of the next line,
// as in kBuildingText + copied(...).
const std::string kBuildingText = "Bldg new USER file\r";  // overwritten in place, remote

// resize both pads and cuts, so every name sits in a field of this width, the one the expected
// screen and log lines use.
std::string padded(std::string text, size_t width = 31) {
  text.resize(width, ' ');
  return text;
}

// Runs "USR:" Commands through bx-sweep on the fake platform, on 12 December
// 2026 at 10:00, and reads the remote output, the log and the files.
class UserPurgeTest : public ::testing::Test {
 protected:
  dos::FakePlatform fake;
  // The exit status every run of the test must end with: 0 when all went
  // well, 1 when a Command failed or was not applied, 2 for the usage text.
  int expectedStatus = 0;
  // Twenty slots unless a test assigns a new TestUsersFile before calling writeFiles.
  TestUsersFile users{20};
  TestMessageFile messages;

  // The record dates are aged against this clock: with DELD90 a user last on 90 days before it is
  // kept and one on 91 days before is purged.
  void SetUp() override { fake.clock = {2026, 12, 12, 10, 0, 0, 0}; }

  // Keys go through normalise here and in the lookups below, so the same name given in either
  // place reaches one entry.
  void putFile(const std::string& name, const std::string& bytes) {
    fake.files[dos::FakePlatform::normalise(name)] = bytes;
  }
  bool hasFile(const std::string& name) { return fake.files.count(dos::FakePlatform::normalise(name)) != 0; }
  // operator[] inserts an empty entry for an absent name, so after file(name) a hasFile(name) on
  // the same name reports true.
  std::string file(const std::string& name) { return fake.files[dos::FakePlatform::normalise(name)]; }
  // Slots count from 1: slot n starts at (n - 1) * kUserRecordBytes, so slot 9 starts at 8 *
  // kUserRecordBytes.
  std::string slot(const std::string& name, int number) {
    return file(name).substr(static_cast<size_t>(number - 1) * kUserRecordBytes, kUserRecordBytes);
  }
  // Writes the fixture's current users, so a test that reassigns users must call this again; each
  // call also adds to messages before writing MSGS.
  void writeFiles() {
    putFile("USERS", users.bytes());
    messages.addMessage(2);
    putFile("MSGS", messages.bytes());
  }

  // The remote lines of the run after the start screen.
  std::vector<std::string> run(const std::string& tail) {
    // Splits the tail on whitespace into separate arguments, as a command line would give them.
    std::istringstream words(tail);
    std::vector<std::string> arguments;
    for (std::string word; words >> word;) arguments.push_back(word);
    // Cleared so the returned lines come from this run only.
    fake.output.clear();
    EXPECT_EQ(runBxSweep(fake, arguments), expectedStatus);
    std::vector<std::string> lines;
    const std::string& output = fake.output;
    size_t at = 0;
    // Splits only on CRLF, so a bare carriage return stays inside a line and overwritten progress
    // texts appear joined to what followed them.
    for (size_t end; (end = output.find("\r\n", at)) != std::string::npos; at = end + 2)
      lines.push_back(output.substr(at, end - at));
    // A tail without CRLF is kept with a visible marker, so a missing line end fails the
    // comparison instead of vanishing.
    if (at < output.size()) lines.push_back(output.substr(at) + "<no line end>");
    if (lines.size() >= kStartScreenLines) lines.erase(lines.begin(), lines.begin() + kStartScreenLines);
    return lines;
  }
  // The log's lines after its three header lines.
  std::vector<std::string> logLines() {
    std::vector<std::string> lines;
    std::istringstream log(file("b-sweep.log"));
    // getline splits on the line feed; dropping the last character removes the carriage return of
    // each CRLF line.
    for (std::string line; std::getline(log, line);) lines.push_back(line.substr(0, line.size() - 1));
    lines.erase(lines.begin(), lines.begin() + 3);
    return lines;
  }
};

// The screen lists each copied user with its search, while the log lists purged, exempt and
// locked-out users but not active ones; slots 1, 2 and 10 appear in neither.
TEST_F(UserPurgeTest, RebuildKeepsExemptLockedOutAndActiveUsersAndRehashesThem) {
  users.putNewUser(1);
  users.putDeleted(2);
  EXPECT_EQ(users.addUser({"OLD TIMER", 50, "09-12-26"}), 3);   // 91 days
  // A level equal to the minimum logon security counts as locked out, so LOU is kept despite the
  // old date.
  EXPECT_EQ(users.addUser({"LOU LOCKED", 10, "01-01-80"}), 9);  // level = minimum
  users.putInvalid(10, "BAD DATE");
  // Level 11 is above the minimum and 99 below the exempt level, so both are aged normally and
  // purged.
  users.putUser(11, {"NEARLY LOCKED", 11, "01-02-26"});
  users.putUser(12, {"NEARLY EXEMPT", 99, "01-02-26"});
  EXPECT_EQ(users.addUser({"ANN EXEMPT", 100, "01-01-80"}), 15);  // level = exempt
  EXPECT_EQ(users.addUser({"ACE ACTIVE", 50, "09-13-26"}), 20);   // exactly 90 days
  EXPECT_EQ(users.addUser({"JANE ROE", 50, "12-01-26"}), 17);     // home slot 20 too
  writeFiles();
  const std::string original = users.bytes();

  // group1 is DELD90 REMOTE LOG, group2 the minimum 10, group3 the exempt level 100 with MSGS as
  // the message file.
  std::vector<std::string> lines = run("USERS /USR:DELD90 REMOTE LOG/10/100 (MSGS)");
  auto copied = [](std::string line) { return line + " Copied...    "; };
  std::vector<std::string> expected = {
      kBanner,
      "",
      kBuildingText + copied("9: " + padded("LOU LOCKED")) + "searching 9to pos#   9,  1 srch(s)",
      copied("15: " + padded("ANN EXEMPT")) + "searching 15to pos#  15,  1 srch(s)",
      // JANE ROE comes first and takes slot 20; ACE ACTIVE goes one step on.
      copied("17: " + padded("JANE ROE")) + "searching 20to pos#  20,  1 srch(s)",
      copied("20: " + padded("ACE ACTIVE")) + "searching 20searching 17to pos#  17,  2 srch(s)",
      "",
      "users: 2 Active,  1 Exempt,  1 Locked-Out,  3 Purged,  15 Avl",
      "",
  };
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(logLines(), (std::vector<std::string>{
                            "3: " + padded("OLD TIMER") + "      Purged...  91 days since 09-12-26",
                            "9: " + padded("LOU LOCKED") + " Copied...    to pos#   9,  1 srch(s)",
                            "11: " + padded("NEARLY LOCKED") + "      Purged...  344 days since 01-02-26",
                            "12: " + padded("NEARLY EXEMPT") + "      Purged...  344 days since 01-02-26",
                            "15: " + padded("ANN EXEMPT") + " Copied...    to pos#  15,  1 srch(s)",
                            "users: 2 Active,  1 Exempt,  1 Locked-Out,  3 Purged,  15 Avl",
                            " ",
                        }));

  // The kept users, byte for byte, where the hash puts them; the rest blank.
  EXPECT_EQ(slot("USERS", 9), users.at(9));
  EXPECT_EQ(slot("USERS", 15), users.at(15));
  // Slots are copied in ascending order, so JANE from slot 17 claims home slot 20 first and ACE
  // from slot 20 probes on to 17.
  EXPECT_EQ(slot("USERS", 20), users.at(17));
  EXPECT_EQ(slot("USERS", 17), users.at(20));
  // The new user, the deleted record and the invalid record are not carried over, so their slots
  // are blank like the purged ones.
  for (int n : {1, 2, 3, 10, 11, 12}) EXPECT_EQ(slot("USERS", n), std::string(kUserRecordBytes, ' ')) << n;
  // The rebuilt file keeps the slot count; without K the old file survives as USERS.OLD and
  // USERS.NEW is gone after the exchange.
  EXPECT_EQ(file("USERS").size(), original.size());
  EXPECT_EQ(file("USERS.OLD"), original);
  EXPECT_FALSE(hasFile("USERS.NEW"));
  // Four users kept, plus one, over positions 57-58 only.
  EXPECT_EQ(file("MSGS").substr(56, 5), " 5ccc");
}

// Packing in place overwrites only the leavers, here slots 3 and 10, and leaves every other record
// exactly as it was, active ACE included.
TEST_F(UserPurgeTest, PackInPlaceMarksTheLeaversAndKeepsTheSameUsers) {
  users.putNewUser(1);
  users.addUser({"OLD TIMER", 50, "09-12-26"});
  users.addUser({"LOU LOCKED", 10, "01-01-80"});
  users.putInvalid(10, "BAD DATE");
  users.addUser({"ANN EXEMPT", 100, "01-01-80"});
  users.addUser({"ACE ACTIVE", 50, "09-13-26"});
  writeFiles();
  const TestUsersFile before = users;

  // No message file is named in group3, and PIP with K leaves no USERS.OLD or USERS.NEW behind.
  std::vector<std::string> lines = run("USERS /USR:DELD90 PIP REMOTE LOG K/10/100");
  std::vector<std::string> expected = {
      kBanner,
      "",
      "3: " + padded("OLD TIMER") + "      Purged...  91 days since 09-12-26",
      "9: " + padded("LOU LOCKED") + " Retained...     /Locked-out ",
      "15: " + padded("ANN EXEMPT") + " Retained...     /Exempt     ",
      "",
      "users: 1 Active,  1 Exempt,  1 Locked-Out,  1 Purged,  16 Avl",
      "",
  };
  EXPECT_EQ(lines, expected);
  // The log carries the same lines as the screen, minus its empty lines, ending in a single blank
  // line.
  EXPECT_EQ(logLines(), (std::vector<std::string>{expected[2], expected[3], expected[4], expected[6], " "}));
  // The marker's time text matches the fake clock set in SetUp.
  const std::string marker = deletedUserMarker(9, "10:00");
  for (int n = 1; n <= 20; ++n) {
    bool leaver = n == 3 || n == 10;
    EXPECT_EQ(slot("USERS", n), leaver ? marker : before.records[static_cast<size_t>(n - 1)]) << n;
  }
  EXPECT_FALSE(hasFile("USERS.OLD"));
  EXPECT_FALSE(hasFile("USERS.NEW"));
  // No message file named: its control record keeps its count.
  EXPECT_EQ(file("MSGS").substr(56, 5), "ccccc");
}

TEST_F(UserPurgeTest, LargeRebuildFindsEveryKeptUserAgain) {
  // 10,000 slots: the new file is written in several windows, each filled
  // from several blocks of the users file.
  users = TestUsersFile(10000);
  std::map<std::string, std::string> kept;
  for (int k = 1; k <= 3000; ++k) {
    // Names of one length: none begins with another.
    const std::string name = "CALLER NUMBER " + std::to_string(10000 + k);
    // Every third caller is older than 90 days and is purged, so 2000 of the 3000 are kept.
    const bool old = k % 3 == 0;
    const int at = users.addUser({name, 50, old ? "01-02-26" : "12-01-26", static_cast<int16_t>(k)});
    if (!old) kept[name] = users.at(at);
  }
  writeFiles();
  // K leaves no USERS.OLD, so afterwards only the rebuilt USERS is checked.
  run("USERS /USR:DELD90 K/10/100");
  ASSERT_EQ(file("USERS").size(), 10000 * kUserRecordBytes);

  // Looks each kept name up through findUser on a fresh RunState over the rebuilt file, so
  // placements must follow the same probe path findUser walks.
  RunState lookups;
  lookups.platform = &fake;
  common::consoleOpen(lookups.console, fake, common::ScreenKind::lines, common::kRemoteBottom);
  lookups.files.users.file = dos::openRecordFile(fake, "USERS", kRecordBytes);
  lookups.files.usersRecordCount = 10000;
  UserLookup lookup;
  for (const auto& [name, record] : kept) {
    // findUser takes a non-const string, so each name is passed as a copy.
    std::string copy = name;
    ASSERT_TRUE(findUser(lookups, copy, lookup)) << name;
    EXPECT_EQ(lookup.record, record) << name;
  }
  // k = 3 is a multiple of 3, so this caller was purged and must not be found.
  std::string gone = "CALLER NUMBER 10003";
  EXPECT_FALSE(findUser(lookups, gone, lookup));
  // Closed before reading the bytes back so the check sees the file as the run left it.
  dos::closeRecordFile(lookups.files.users.file);
  common::consoleClose(lookups.console);
  const std::string rebuilt = file("USERS");
  // Counting non-blank slots shows each kept user was written once and nothing else was.
  size_t filled = 0;
  for (size_t at = 0; at < rebuilt.size(); at += kUserRecordBytes)
    filled += rebuilt.compare(at, kUserRecordBytes, std::string(kUserRecordBytes, ' ')) != 0;
  EXPECT_EQ(filled, kept.size());
}

TEST_F(UserPurgeTest, ScreenOutputStepsBackOverTheSearch) {
  users.addUser({"JANE ROE", 50, "12-01-26"});
  // ACE in slot 1 is copied first and takes home slot 20, so JANE from slot 20 needs a second
  // probe, landing on 17.
  users.putUser(1, {"ACE ACTIVE", 50, "12-01-26"});
  writeFiles();
  run("USERS /USR:DELD90/10/100");
  // The transcript shows each line as the screen ends up: the placement
  // text has overwritten the search texts.
  EXPECT_NE(fake.output.find("20: " + padded("JANE ROE") + " Copied...    to pos#  17,  2 srch(s)\n"),
            std::string::npos)
      << fake.output;
  EXPECT_EQ(fake.output.find("searching"), std::string::npos);
}

TEST_F(UserPurgeTest, RefusedRunsLeaveTheFilesAsTheyWere) {
  // The checks that follow show that no refused run creates, renames or changes any file.
  expectedStatus = 1;  // a Command failed or was not applied
  users.addUser({"OLD TIMER", 50, "09-12-26"});
  writeFiles();
  const std::vector<std::string> refusal = {"", "NO ACT.DAYS.B4.DELETING SPECIFIED or",
                                            "MINIMUM.LOGON.SECURITY not less then SECURITY LEVEL EXEMPT FROM PURGING"};
  struct Case {
    const char* tail;
    std::vector<std::string> before;  // lines between the banner block and the refusal
  } cases[] = {
      {"USERS /USR:REMOTE LOG/10/100", {kBuildingText}},
      {"USERS /USR:DELD REMOTE LOG/10/100", {kBuildingText}},
      {"USERS /USR:DELD90 REMOTE LOG/10/10", {kBuildingText}},
      {"USERS /USR:DELD90 PIP REMOTE LOG/100/10", {}},
      {"USERS /USR:DELD90 REMOTE LOG/10/100 (NOMSGS)",
       {"", "Msg file update .. Improper command format or file not found", kBuildingText}},
  };
  for (const Case& c : cases) {
    // Erased so logLines sees only this case's log and its three header lines.
    fake.files.erase(dos::FakePlatform::normalise("b-sweep.log"));
    std::vector<std::string> lines = run(c.tail);
    std::vector<std::string> expected = c.before;
    // Only the NOMSGS case has three lines before the refusal.
    if (expected.size() == 3) {
      // The missing message file is reported before the purge starts.
      expected = {expected[0], expected[1], kBanner, "", expected[2]};
    } else {
      expected.insert(expected.begin(), {kBanner, ""});
    }
    // The refusal's empty line lands after the carriage return of kBuildingText, so it joins that
    // line instead of standing alone.
    if (!c.before.empty() && c.before.back() == kBuildingText) {
      expected.back() += refusal[0];  // the empty line follows the overwritten progress text
      expected.insert(expected.end(), refusal.begin() + 1, refusal.end());
    } else {
      expected.insert(expected.end(), refusal.begin(), refusal.end());
    }
    // A reported error brings the usage text at the end of the run.
    if (lines.size() > expected.size() && lines[expected.size()] == usageText()[0]) lines.resize(expected.size());
    EXPECT_EQ(lines, expected) << c.tail;
    EXPECT_EQ(logLines(), (std::vector<std::string>{refusal[0], refusal[1], refusal[2], " "})) << c.tail;
    EXPECT_EQ(file("USERS"), users.bytes()) << c.tail;
    EXPECT_FALSE(hasFile("USERS.NEW")) << c.tail;
    EXPECT_FALSE(hasFile("USERS.OLD")) << c.tail;
    EXPECT_FALSE(hasFile("NOMSGS")) << c.tail;
  }
}

TEST_F(UserPurgeTest, DaysAreReadFromThreeCharacters) {
  users.addUser({"HUNDRED DAYS", 50, "09-03-26"});
  users.addUser({"HUNDRED ONE", 50, "09-02-26"});
  writeFiles();
  // Only three characters of DELD1000 are read, giving 100 days: the user at 101 days is purged
  // and the one at 100 is kept.
  std::vector<std::string> lines = run("USERS /USR:DELD1000 PIP REMOTE/10/100");
  ASSERT_GE(lines.size(), 4u);
  EXPECT_NE(lines[2].find("HUNDRED ONE"), std::string::npos);
  EXPECT_NE(lines[2].find(" 101 days since 09-02-26"), std::string::npos);
  EXPECT_EQ(lines[4], "users: 1 Active,  0 Exempt,  0 Locked-Out,  1 Purged,  18 Avl");
}

TEST_F(UserPurgeTest, WrongClockSwitchesThePurgeOff) {
  expectedStatus = 1;  // a Command failed or was not applied
  // The clock lies before the users' last-logon dates, which brings the warning and the refusal
  // with no change to USERS.
  fake.clock = {1989, 3, 3, 10, 0, 0, 0};
  users.addUser({"OLD TIMER", 50, "09-12-26"});
  writeFiles();
  std::vector<std::string> lines = run("USERS /USR:DELD90 PIP REMOTE/10/100");
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[2], " ---  WARNING.... The System Clock Contains the Wrong Date      ---");
  EXPECT_EQ(lines.back(), "MINIMUM.LOGON.SECURITY not less then SECURITY LEVEL EXEMPT FROM PURGING");
  EXPECT_EQ(file("USERS"), users.bytes());
}

TEST_F(UserPurgeTest, UserWithoutAPlaceAbandonsTheRebuild) {
  expectedStatus = 1;  // a Command failed or was not applied
  // In 7 slots AF and HF both start at slot 4 with a step of 0: the second
  // one's path never leaves slot 4.
  users = TestUsersFile(7);
  users.putUser(4, {"AF", 50, "12-01-26"});
  users.putUser(5, {"HF", 50, "12-01-26"});
  writeFiles();
  const std::string messageFile = file("MSGS");
  std::vector<std::string> lines = run("USERS /USR:DELD90 REMOTE LOG/10/100 (MSGS)");
  std::string searches;
  // Every probe returns to slot 4, so all seven searches name it before the rebuild gives up.
  for (int probe = 0; probe < 7; ++probe) searches += "searching 4";
  std::vector<std::string> expected = {
      kBanner,
      "",
      kBuildingText + "4: " + padded("AF") + " Copied...    searching 4to pos#  4,  1 srch(s)",
      "5: " + padded("HF") + " Copied...    " + searches + "no free slot, 7 srch(s)",
      "",
      "-- Purge not applied (no free slot for HF):  USERS  left as it was --",
      "",
  };
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(logLines(), (std::vector<std::string>{expected[5], " "}));
  EXPECT_EQ(file("USERS"), users.bytes());
  EXPECT_FALSE(hasFile("USERS.NEW"));
  EXPECT_FALSE(hasFile("USERS.OLD"));
  // The message file's count is untouched when the rebuild is not applied.
  EXPECT_EQ(file("MSGS"), messageFile);
}

TEST_F(UserPurgeTest, FailedWritesOfTheNewFileLeaveTheUsersFile) {
  expectedStatus = 1;  // a Command failed or was not applied
  users.addUser({"JANE ROE", 50, "12-01-26"});
  users.addUser({"OLD TIMER", 50, "09-12-26"});
  writeFiles();
  struct Case {
    int failWriteAt;  // the new file takes 20 blank records, then the kept users
    const char* line;
  } cases[] = {
      {3, "-- Purge not applied (new file error 61):  USERS  left as it was --"},
      {21, "-- Purge not applied (new file error 61):  USERS  left as it was --"},
  };
  for (const Case& c : cases) {
    // Rewritten for each case so its bytes do not depend on the case before.
    putFile("MSGS", messages.bytes());
    const std::string messageFile = file("MSGS");
    // calls is reset so failAt counts the writes of this run only.
    fake.fault(dos::FakeCall::write).calls = 0;
    fake.fault(dos::FakeCall::write).failAt = c.failWriteAt;
    std::vector<std::string> lines = run("USERS /USR:DELD90 REMOTE/10/100 (MSGS)");
    // Cleared at once so the helpers and the next case write without failing.
    fake.fault(dos::FakeCall::write).failAt = 0;
    EXPECT_NE(std::find(lines.begin(), lines.end(), c.line), lines.end()) << c.failWriteAt;
    // The summary line is not printed when the new file could not be written.
    EXPECT_EQ(std::find(lines.begin(), lines.end(), "users: 1 Active,  0 Exempt,  0 Locked-Out,  1 Purged,  18 Avl"),
              lines.end());
    EXPECT_EQ(file("USERS"), users.bytes()) << c.failWriteAt;
    EXPECT_FALSE(hasFile("USERS.NEW")) << c.failWriteAt;
    EXPECT_FALSE(hasFile("USERS.OLD")) << c.failWriteAt;
    EXPECT_EQ(file("MSGS"), messageFile) << c.failWriteAt;
  }
}

TEST_F(UserPurgeTest, FailedExchangeLeavesTheUsersFileUnderItsName) {
  expectedStatus = 1;  // a Command failed or was not applied
  users.addUser({"JANE ROE", 50, "12-01-26"});
  users.addUser({"OLD TIMER", 50, "09-12-26"});
  writeFiles();
  const std::string messageFile = file("MSGS");
  // A failure on either rename leaves USERS holding its original bytes and neither USERS.NEW nor
  // USERS.OLD.
  for (int failRenameAt : {1, 2}) {
    fake.fault(dos::FakeCall::rename).calls = 0;
    fake.fault(dos::FakeCall::rename).failAt = failRenameAt;
    std::vector<std::string> lines = run("USERS /USR:DELD90 REMOTE/10/100 (MSGS)");
    fake.fault(dos::FakeCall::rename).failAt = 0;
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(lines.end() - 3, lines.end()),
              (std::vector<std::string>{"", "-- Purge not applied (exchange error 70):  USERS  left as it was --", ""}))
        << failRenameAt;
    EXPECT_EQ(file("MSGS"), messageFile) << failRenameAt;
    EXPECT_EQ(file("USERS"), users.bytes()) << failRenameAt;
    EXPECT_FALSE(hasFile("USERS.NEW")) << failRenameAt;
    EXPECT_FALSE(hasFile("USERS.OLD")) << failRenameAt;
  }
}

TEST_F(UserPurgeTest, FailedMarkerWriteIsReported) {
  expectedStatus = 1;  // a Command failed or was not applied
  users.addUser({"JANE ROE", 50, "12-01-26"});
  users.addUser({"OLD TIMER", 50, "09-12-26"});
  writeFiles();
  // The first write is the marker for OLD TIMER, so the users file ends with no slot changed.
  fake.fault(dos::FakeCall::write).failAt = 1;
  std::vector<std::string> lines = run("USERS /USR:DELD90 PIP REMOTE/10/100");
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "-- Pack in place incomplete (error 61):  USERS  has slots left unwritten --"),
            lines.end());
  EXPECT_EQ(file("USERS"), users.bytes());
}

TEST_F(UserPurgeTest, EmptyUsersFileAndOneLetterName) {
  // With no slots the rebuild still runs: all counts are zero, USERS stays empty, and MSGS gets 0
  // kept plus one, that is 1.
  users = TestUsersFile(0);
  writeFiles();
  std::vector<std::string> lines = run("USERS /USR:DELD90 REMOTE/10/100 (MSGS)");
  EXPECT_EQ(lines, (std::vector<std::string>{kBanner, "", kBuildingText,
                                             "users: 0 Active,  0 Exempt,  0 Locked-Out, "
                                             " 0 Purged,  0 Avl",
                                             ""}));
  EXPECT_EQ(file("USERS"), "");
  EXPECT_EQ(file("MSGS").substr(56, 5), " 1ccc");

  // "X" has no second character: its step comes from the blank after it,
  // 327 mod 10 = 7, so it lands on 9 + 7 - 10 = 6 behind a user on its home slot.
  users = TestUsersFile(10);
  users.putUser(1, {"PAT DOWN", 50, "12-01-26"});  // home slot 9
  users.putUser(9, {"X", 50, "12-01-26"});
  // Rewrites both files with the ten-slot users file; MSGS gets one more addition from messages.
  writeFiles();
  lines = run("USERS /USR:DELD90 REMOTE K/10/100");
  ASSERT_GE(lines.size(), 4u);
  // lines[2] holds kBuildingText joined to PAT DOWN's copied line, so X's line is the next one.
  EXPECT_EQ(lines[3], "9: " + padded("X") + " Copied...    searching 9searching 6to pos#   6,  2 srch(s)");
  EXPECT_EQ(slot("USERS", 6), users.at(9));
  EXPECT_FALSE(hasFile("USERS.OLD"));  // K
}

}  // namespace
}  // namespace purge
