// bx-sweep on a live host: the files of a Command are locked while it runs,
// the new file is made afresh and put on the disk before it replaces the
// file, in-place writes are on the disk before the run tells of them, and a
// linked file is rebuilt beside its target with the file's identity.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "platform/fake_platform.h"
#include "purge/bx_sweep.h"
#include "purge/command.h"
#include "purge/core/rebuild.h"
#include "purge/messages/test_message_file.h"
#include "purge/test_diagnostics.h"
#include "purge/users/test_users_file.h"

namespace purge {
namespace {

std::string key(const std::string& dosSpec) { return dos::FakePlatform::normalise(dosSpec); }

class FileSafetyTest : public ::testing::Test {
 protected:
  dos::FakePlatform fake;

  // Also starts each case of a table afresh.
  void SetUp() override {
    fake = dos::FakePlatform{};
    fake.clock = {2026, 12, 12, 10, 0, 0, 0};
    TestMessageFile messages;
    messages.addMessage(2);
    messages.addMessage(3);
    messages.area[messages.headerIndex[0]][115] = static_cast<char>(kKilledStatus);  // purged by every run
    messages.addMessage(2);
    fake.files[key("MSGS")] = messages.bytes();
    TestUsersFile users{20};
    users.addUser({"OLD TIMER", 50, "09-12-26"});  // 91 days: purged
    users.addUser({"JANE ROE", 50, "12-01-26"});
    fake.files[key("USERS")] = users.bytes();
  }

  // The console lines of a run after its start screen; the run ends with
  // `status` (1: a Command failed or was not applied).
  std::vector<std::string> run(const std::string& tail, int status = 0) {
    fake.output.clear();
    EXPECT_EQ(runBxSweep(fake, {tail}), status) << tail;
    std::vector<std::string> lines;
    size_t at = 0;
    for (size_t end; (end = fake.output.find("\r\n", at)) != std::string::npos; at = end + 2)
      lines.push_back(fake.output.substr(at, end - at));
    lines.erase(lines.begin(), lines.begin() + std::min<size_t>(16, lines.size()));
    return lines;
  }
  static bool shows(const std::vector<std::string>& lines, const std::string& start) {
    // A line may follow a progress text that the remote CR ends.
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
      return line.rfind(start, 0) == 0 || line.find("\r" + start) != std::string::npos;
    });
  }
  // The platform calls that decide what survives a crash or another run.
  std::vector<std::string> safetyCalls() const {
    std::vector<std::string> calls;
    for (const std::string& entry : fake.log) {
      for (const char* kind : {"lock ", "unlock ", "identity ", "sync ", "syncfolder ", "rename ", "remove "})
        if (entry.rfind(kind, 0) == 0) calls.push_back(entry);
    }
    return calls;
  }
  size_t writesTo(const std::string& dosSpec) const {
    return static_cast<size_t>(std::count(fake.log.begin(), fake.log.end(), "write " + key(dosSpec)));
  }
};

TEST_F(FileSafetyTest, CopyModeExchangeIsOnTheDiskBeforeTheBackupGoes) {
  struct Case {
    const char* tail;
    std::vector<std::string> calls;
  } cases[] = {
      {"MSGS /MSG:K REMOTE",
       {"lock C:\\MSGS", "lock C:\\MSGS.NEW", "identity C:\\MSGS C:\\MSGS.NEW", "sync C:\\MSGS.NEW",
        "rename C:\\MSGS C:\\MSGS.OLD", "rename C:\\MSGS.NEW C:\\MSGS", "syncfolder C:\\", "remove C:\\MSGS.OLD",
        "syncfolder C:\\", "unlock C:\\MSGS", "unlock C:\\MSGS.NEW"}},
      // The user purge also locks the message file it updates, and syncs the count.
      {"USERS /USR:DELD90 K REMOTE/10/90 (MSGS)",
       {"lock C:\\USERS", "lock C:\\MSGS", "lock C:\\USERS.NEW", "identity C:\\USERS C:\\USERS.NEW",
        "sync C:\\USERS.NEW", "rename C:\\USERS C:\\USERS.OLD", "rename C:\\USERS.NEW C:\\USERS", "syncfolder C:\\",
        "remove C:\\USERS.OLD", "syncfolder C:\\", "sync C:\\MSGS", "unlock C:\\USERS", "unlock C:\\MSGS",
        "unlock C:\\USERS.NEW"}},
  };
  for (const Case& c : cases) {
    SetUp();
    fake.log.clear();
    std::vector<std::string> lines = run(c.tail);
    EXPECT_EQ(safetyCalls(), c.calls) << c.tail;
    EXPECT_TRUE(shows(lines, "MSGS:") || shows(lines, "users:")) << c.tail;  // the summary
    EXPECT_TRUE(fake.locks.empty()) << c.tail;
  }
}

// Every write of a file is followed by a sync of it before its lock goes:
// pack in place, node records, limits, recovery, the marks and the count.
TEST_F(FileSafetyTest, EveryInPlaceWriteIsSyncedBeforeTheFileIsReleased) {
  for (const char* tail : {"MSGS /MSG:PIP REMOTE", "MSGS /MSG:PIP IN REMOTE", "MSGS /MSG:IN REMOTE",
                           "MSGS /MSG:EXPM0100 ABORT REMOTE", "MSGS /MSG:EXPR00200 ABORT REMOTE",
                           "MSGS /MSG:RCVR ABORT REMOTE", "USERS /USR:DELD90 PIP REMOTE/10/90 (MSGS)"}) {
    SetUp();
    fake.log.clear();
    run(tail);
    size_t written = 0;
    for (size_t i = 0; i < fake.log.size(); ++i) {
      if (fake.log[i] != "write " + key("MSGS") && fake.log[i] != "write " + key("USERS")) continue;
      ++written;
      const std::string name = fake.log[i].substr(6);
      auto sync = std::find(fake.log.begin() + static_cast<std::ptrdiff_t>(i), fake.log.end(), "sync " + name);
      auto unlock = std::find(fake.log.begin() + static_cast<std::ptrdiff_t>(i), fake.log.end(), "unlock " + name);
      ASSERT_LT(sync, unlock) << tail << ": " << fake.log[i] << " (entry " << i << ") not synced";
    }
    EXPECT_GT(written, 0u) << tail;
  }
}

TEST_F(FileSafetyTest, FailedSyncIsReportedLikeAFailedWriteAndNothingIsExchanged) {
  const std::string original = fake.files[key("MSGS")];
  fake.fault(dos::FakeCall::sync).failAt = 1;  // the new file's
  std::vector<std::string> lines = run("MSGS /MSG:K REMOTE", 1);
  EXPECT_TRUE(shows(lines, " -- Error 72 acurred in line  0"));
  EXPECT_TRUE(shows(lines, "-- Purge not applied (exchange error 72):  MSGS  left as it was --"));
  EXPECT_FALSE(shows(lines, "MSGS:"));
  EXPECT_EQ(fake.files[key("MSGS")], original);
  EXPECT_FALSE(fake.files.count(key("MSGS.NEW")) || fake.files.count(key("MSGS.OLD")));

  SetUp();
  fake.fault(dos::FakeCall::sync).failAt = 1;  // the packed file's, before the summary
  lines = run("MSGS /MSG:PIP REMOTE", 1);
  EXPECT_TRUE(shows(lines, "-- Purge stopped:  MSGS  left part-packed --"));
  EXPECT_FALSE(shows(lines, "MSGS:"));
}

// A Command one of whose files another process holds is not run: the screen
// shows that file's open failure, nothing is written, no lock stays.
TEST_F(FileSafetyTest, FileLockedElsewhereRefusesTheWholeCommand) {
  struct Case {
    const char* tail;
    const char* locked;
    const char* shown;
  } cases[] = {
      {"MSGS /MSG:K REMOTE", "MSGS", "The file  MSGS  not found"},
      {"MSGS /MSG:PIP REMOTE", "MSGS", "The file  MSGS  not found"},
      {"USERS /USR:DELD90 REMOTE/10/90", "USERS", "The file  USERS  not found"},
      {"MSGS /MSG:K REMOTE//NF(USERS)", "USERS", "User file compare .. Improper command format or file not found"},
      {"USERS /USR:DELD90 REMOTE/10/90 (MSGS)", "MSGS", "Msg file update .. Improper command format or file not found"},
  };
  for (const Case& c : cases) {
    SetUp();
    const auto before = fake.files;
    fake.log.clear();
    fake.lockedElsewhere = {key(c.locked)};
    std::vector<std::string> lines = run(c.tail, 1);
    ASSERT_GE(lines.size(), 2u) << c.tail;
    EXPECT_EQ(lines[0], "") << c.tail;
    EXPECT_EQ(lines[1], c.shown) << c.tail;
    EXPECT_FALSE(shows(lines, "Purging  ")) << c.tail;
    EXPECT_EQ(fake.files, before) << c.tail;
    EXPECT_EQ(
        std::count_if(fake.log.begin(), fake.log.end(), [](const std::string& e) { return e.rfind("write ", 0) == 0; }),
        0)
        << c.tail;
    EXPECT_TRUE(fake.locks.empty()) << c.tail;
  }
}

// Whatever bears the new file's name and is no plain file stays as it is, and
// the Command goes no further than the new file.
TEST_F(FileSafetyTest, StaleNewNameThatIsNoPlainFileIsLeftAlone) {
  const std::string refused = "-- Purge not applied (new file error 75):  MSGS  left as it was --";
  // A symbolic link to another file: that file is neither written nor deleted.
  fake.files[key("OTHER")] = "not a message file";
  fake.links[key("MSGS.NEW")] = "OTHER";
  const std::string original = fake.files[key("MSGS")];
  std::vector<std::string> lines = run("MSGS /MSG:K REMOTE", 1);
  EXPECT_TRUE(shows(lines, refused));
  EXPECT_EQ(fake.files[key("OTHER")], "not a message file");
  EXPECT_EQ(fake.links.count(key("MSGS.NEW")), 1u);
  EXPECT_EQ(fake.files[key("MSGS")], original);
  EXPECT_EQ(writesTo("OTHER") + writesTo("MSGS") + writesTo("MSGS.NEW"), 0u);

  // A FIFO or device.
  SetUp();
  fake.specialFiles = {key("MSGS.NEW")};
  lines = run("MSGS /MSG:K REMOTE", 1);
  EXPECT_TRUE(shows(lines, refused));
  EXPECT_EQ(fake.specialFiles.count(key("MSGS.NEW")), 1u);
  EXPECT_EQ(fake.files[key("MSGS")], original);

  // The users file the same way.
  SetUp();
  fake.specialFiles = {key("USERS.NEW")};
  lines = run("USERS /USR:DELD90 REMOTE/10/90", 1);
  EXPECT_TRUE(shows(lines, "-- Purge not applied (new file error 75):  USERS  left as it was --"));
  EXPECT_EQ(fake.specialFiles.count(key("USERS.NEW")), 1u);
}

TEST_F(FileSafetyTest, LinkedFileIsRebuiltBesideItsTargetAndShownByItsGivenName) {
  const std::string original = fake.files[key("MSGS")];
  fake.files.erase(key("MSGS"));
  fake.files[key("C:\\BBS.D\\MSGS.DAT")] = original;
  fake.links[key("MSGS")] = "C:\\BBS.D\\MSGS.DAT";
  std::vector<std::string> lines = run("MSGS /MSG: REMOTE");
  EXPECT_EQ(lines.at(0), "Purging  MSGS  with  B-SWEEP v3.1  compiled  03-04-1989");
  EXPECT_TRUE(shows(lines, "MSGS:"));
  EXPECT_EQ(fake.files[key("C:\\BBS.D\\MSGS.OLD")], original);
  EXPECT_NE(fake.files[key("C:\\BBS.D\\MSGS.DAT")], original);  // purged
  EXPECT_EQ(fake.links[key("MSGS")], "C:\\BBS.D\\MSGS.DAT");    // the link leads to it still
  for (const char* stray : {"MSGS", "MSGS.OLD", "MSGS.NEW", "C:\\BBS.OLD", "C:\\BBS.D\\MSGS.NEW"})
    EXPECT_EQ(fake.files.count(key(stray)), 0u) << stray;
}

TEST(RebuildBaseTest, ALinkedFileHasItsBackupBesideItsTarget) {
  struct Case {
    const char* given;
    const char* target;
    const char* base;
  } cases[] = {
      {"MSGS", "MSGS", "MSGS"},
      {"C:\\BBS.1\\MSGS", "C:\\BBS.1\\MSGS", "C:\\BBS"},  // no link: the first "." anywhere, as ever
      {"MSGS", "C:\\TMP.X\\DATA\\MSGS.DAT", "C:\\TMP.X\\DATA\\MSGS"},
      {"MSGS", "D:MSGS.DAT", "D:MSGS"},
      {"MSGS", "C:/A.B/M", "C:/A.B/M"},
  };
  for (const Case& c : cases) EXPECT_EQ(rebuildBase(c.given, c.target), c.base) << c.given << " -> " << c.target;
  EXPECT_TRUE(rebuildNamesItself("C:\\A.B\\M.OLD", rebuildBase("M", "C:\\A.B\\M.OLD")));
}

TEST_F(FileSafetyTest, FileWithOtherHardLinksIsRebuiltWithOneWarning) {
  fake.linkCounts[key("MSGS")] = 3;
  std::vector<std::string> lines = run("MSGS /MSG: REMOTE");
  EXPECT_TRUE(shows(lines, "MSGS:"));
  EXPECT_EQ(failuresAndWarnings(fake.diagnostics),
            (std::vector<std::string>{"bx-sweep: warning: C:\\MSGS: has 3 hard links; the others keep the data as it "
                                      "was before this purge"}));
  // Packing in place changes the file under every name: nothing to warn of.
  SetUp();
  fake.linkCounts[key("MSGS")] = 3;
  run("MSGS /MSG:PIP REMOTE");
  EXPECT_TRUE(failuresAndWarnings(fake.diagnostics).empty());
}

}  // namespace
}  // namespace purge
