/*
 * Tests for the rebuild steps on the fake platform: name handling, the free-space decision,
 * building the new file, and the exchange. The fixture stores a test message file's bytes in the
 * fake's file table and opens them as 128-byte records. It sets remote output with CR LF line
 * ends, so every console line is checked as it would be sent. Fault counters on the fake persist
 * across loop iterations, so each case resets them before arming a failing call.
 */
#include "purge/core/rebuild.h"

#include <gtest/gtest.h>

#include "platform/fake_platform.h"
#include "purge/messages/test_message_file.h"

namespace purge {
namespace {

// fileBase cuts at the first "." anywhere, so ".MSG" gives the empty base and "MSGS." gives
// "MSGS".
TEST(RebuildTest, FileBase) {
  struct Case {
    const char* dosSpec;
    const char* base;
  } cases[] = {
      {"MSGS", "MSGS"},
      {"C:MESSAGES.DAT", "C:MESSAGES"},
      {"C:\\BBS.1\\MSGS", "C:\\BBS"},  // the first "." counts, also in a folder name
      {"MSGS.", "MSGS"},
      {".MSG", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(fileBase(c.dosSpec), c.base) << c.dosSpec;
}

// "MSGS.OLDER" is not its own backup, because base "MSGS" plus ".old" differs from the whole name;
// "C:\\BBS.OLD\\MSGS" has base "C:\\BBS", so neither derived name matches it.
TEST(RebuildTest, BackupOrNewNameThatIsTheFileItself) {
  for (const char* dosSpec : {"MSGS.OLD", "msgs.old", "C:\\BBS\\MSGS.New", "X.NEW"})
    EXPECT_TRUE(rebuildNamesItself(dosSpec)) << dosSpec;
  for (const char* dosSpec : {"MSGS", "MSGS.DAT", "MSGS.OLDER", "C:\\BBS.OLD\\MSGS"})
    EXPECT_FALSE(rebuildNamesItself(dosSpec)) << dosSpec;
}

// Each case is whole 128-byte records plus one more: 12800 is 100 records, giving 12928; 12850
// also rounds down to 100 records, giving 12928; 0 gives one record.
TEST(RebuildTest, SpaceNeededIsTheWholeRecordsPlusOne) {
  EXPECT_EQ(bytesNeededForCopy(12800), 12928u);
  EXPECT_EQ(bytesNeededForCopy(12850), 12928u);
  EXPECT_EQ(bytesNeededForCopy(0), 128u);
}

// A message file open as file 1 on the fake platform, ready for a rebuild.
class PrepareRebuildTest : public ::testing::Test {
 protected:
  dos::FakePlatform fake;
  RunState state;
  TestMessageFile messages;

  void SetUp() override {
    state.platform = &fake;
    state.output.remote = true;
    state.output.lineEnd = "\r\n";
    common::consoleOpen(state.console, fake, common::ScreenKind::lines, 24);
  }
  void TearDown() override { common::consoleClose(state.console); }

  // The byte count set here is what prepareRebuild compares with the drive's free space.
  void openMessages(const std::string& dosSpec, const std::string& bytes) {
    fake.files[dos::FakePlatform::normalise(dosSpec)] = bytes;
    state.files.messages.file = dos::openRecordFile(fake, dosSpec, 128);
    state.files.messages.bytes = static_cast<int64_t>(bytes.size());
  }
  // prepareRebuild for a Command with this group1.
  void prepare(const std::string& group1, std::string_view dosSpec, int64_t firstMessageRecord) {
    state.command.group1 = group1;
    prepareRebuild(state, dosSpec, firstMessageRecord);
  }
  // operator[] inserts an empty entry for an absent name, so checks for absence go through hasFile
  // instead.
  std::string& file(const std::string& dosSpec) { return fake.files[dos::FakePlatform::normalise(dosSpec)]; }
  bool hasFile(const std::string& dosSpec) { return fake.files.count(dos::FakePlatform::normalise(dosSpec)) != 0; }
};

// 100 records need 12928 bytes, and free space of exactly 12928 passes the <= test. The new file
// then holds only the records before the first message record; here those are the first three.
TEST_F(PrepareRebuildTest, ExactlyEnoughRoomBuildsTheNewFile) {
  messages.addMessage(40);
  messages.freeRecords = 100 - 1 - messages.nodes - 40;  // 100 records, 12,800 bytes
  std::string bytes = messages.bytes();
  ASSERT_EQ(bytes.size(), 12800u);
  openMessages("C:MSGS", bytes);
  fake.files["C:\\MSGS.OLD"] = "an old backup";
  fake.freeBytesByDrive['C'] = 12928;
  prepare("MSG:", "C:MSGS", messages.firstMessageRecord());
  EXPECT_FALSE(state.settings.packInPlace);
  EXPECT_FALSE(state.settings.abortPurge);
  EXPECT_EQ(state.files.fileBase, "C:MSGS");
  EXPECT_FALSE(hasFile("C:MSGS.OLD"));
  EXPECT_EQ(fake.output, "Bldg new MSG file\r");
  dos::closeRecordFile(state.files.newFile);
  EXPECT_EQ(file("C:MSGS.NEW"), bytes.substr(0, 128 * 3));  // control and node records
}

// The stale file is 50 records of 'z'. Afterwards only the three copied records remain, which
// shows it was deleted and not written over in place.
TEST_F(PrepareRebuildTest, StaleNewFileIsEmptiedFirst) {
  messages.addMessage(3);
  openMessages("MSGS", messages.bytes());
  fake.files["C:\\MSGS.NEW"] = std::string(128 * 50, 'z');
  prepare("MSG:", "MSGS", messages.firstMessageRecord());
  dos::closeRecordFile(state.files.newFile);
  EXPECT_EQ(file("MSGS.NEW"), messages.bytes().substr(0, 128 * 3));
}

// 12927 is one byte under the 12928 needed. The rebuild falls back to packing in place and creates
// no .NEW file. The file is named without a drive, and the test expects the fake to answer with
// drive C.
TEST_F(PrepareRebuildTest, OneByteShortFallsBackToPackingInPlace) {
  messages.addMessage(40);
  messages.freeRecords = 100 - 1 - messages.nodes - 40;
  openMessages("MSGS", messages.bytes());
  fake.freeBytesByDrive['C'] = 12927;
  prepare("MSG:", "MSGS", messages.firstMessageRecord());
  EXPECT_TRUE(state.settings.packInPlace);
  EXPECT_EQ(fake.output, "Repacking  MSGS  with  PACK in PLACE  mode\r\n\r\n");
  EXPECT_FALSE(hasFile("MSGS.NEW"));
}

// The message shows the file length (12800), not the bytes needed. The double space before it
// comes from formatInteger's sign position. The old backup is gone even though the purge aborts.
TEST_F(PrepareRebuildTest, ShortOfRoomWithNoAborts) {
  messages.addMessage(40);
  messages.freeRecords = 100 - 1 - messages.nodes - 40;
  openMessages("C:\\BBS\\MSGS.DAT", messages.bytes());
  fake.files["C:\\BBS\\MSGS.OLD"] = "an old backup";
  fake.freeBytesByDrive['C'] = 100;
  prepare("MSG:NO", "C:\\BBS\\MSGS.DAT", messages.firstMessageRecord());
  EXPECT_TRUE(state.settings.abortPurge);
  EXPECT_FALSE(state.settings.packInPlace);
  EXPECT_EQ(
      fake.output,
      "ABORTING PURGE ...  12800 Bytes free disk space are required to create the file  C:\\BBS\\MSGS.NEW\r\n\r\n");
  EXPECT_FALSE(hasFile("C:\\BBS\\MSGS.OLD"));  // deleted before the space was known
}

// freeDiskBytes upper-cases the drive letter, so "d:" finds drive D; an unknown drive yields 0.
TEST_F(PrepareRebuildTest, LowerCaseDriveNamesTheSameDrive) {
  messages.addMessage(3);
  fake.freeBytesByDrive['D'] = 1'000'000;
  fake.freeBytesByDrive['C'] = 0;
  openMessages("d:MSGS", messages.bytes());
  EXPECT_EQ(freeDiskBytes(state, "d:MSGS"), 1'000'000u);
  EXPECT_EQ(freeDiskBytes(state, "Q:MSGS"), 0u);  // no such drive
}

// The refusal comes before the backup deletion and the build, so the file keeps its bytes and no
// .NEW appears.
TEST_F(PrepareRebuildTest, RefusesWhenTheBackupWouldBeTheFileItself) {
  messages.addMessage(3);
  openMessages("MSGS.OLD", messages.bytes());
  prepare("MSG:", "MSGS.OLD", messages.firstMessageRecord());
  EXPECT_TRUE(state.settings.abortPurge);
  EXPECT_EQ(file("MSGS.OLD"), messages.bytes());
  EXPECT_FALSE(hasFile("MSGS.NEW"));
  EXPECT_EQ(fake.output,
            "ABORTING PURGE ... the file  MSGS.OLD  has the name of its own backup (.old) or new file (.new); "
            "rename it before purging\r\n\r\n");
}

// The second write fails with disk full. The error is recorded in newFileError, and the usage flag
// stays unset.
TEST_F(PrepareRebuildTest, FailedBuildIsRecorded) {
  messages.addMessage(3);
  openMessages("MSGS", messages.bytes());
  fake.fault(dos::FakeCall::write).failAt = 2;
  prepare("MSG:", "MSGS", messages.firstMessageRecord());
  EXPECT_EQ(state.files.newFileError, dos::kDiskFull);
  EXPECT_FALSE(state.flags.showUsage);  // passed over without a message
}

// With "USR:" instead of "MSG:", the users file is rebuilt as usersRecordCount records of spaces:
// 3 × 128 = 384.
TEST_F(PrepareRebuildTest, UsersFileStartsAsBlankSlots) {
  fake.files["C:\\USERS"] = std::string(128 * 3, 'u');
  state.files.users.file = dos::openRecordFile(fake, "USERS", 128);
  state.files.users.bytes = 384;
  state.files.usersRecordCount = 3;
  prepare("USR:", "USERS", 0);
  dos::closeRecordFile(state.files.newFile);
  EXPECT_EQ(file("USERS.NEW"), std::string(384, ' '));
  EXPECT_EQ(fake.output, "Bldg new USER file\r");
}

// exchange sets up "old" in MSGS and "new" in MSGS.NEW, both open, then runs replaceWithNew with
// base "MSGS"; any nonzero error is collected in errors.
class ReplaceWithNewTest : public PrepareRebuildTest {
 protected:
  std::vector<int> errors;
  bool exchange(const std::string& group1) {
    openMessages("MSGS", "old");
    fake.files["C:\\MSGS.NEW"] = "new";
    state.files.newFile = dos::openRecordFile(fake, "MSGS.NEW", 128);
    state.command.group1 = group1;
    const int error = replaceWithNew(state, state.files.messages.file, "MSGS", "MSGS");
    if (error != 0) errors.push_back(error);
    return error == 0;
  }
};

// Both files are closed by the exchange, which the test sees as zero handles.
TEST_F(ReplaceWithNewTest, KeepsTheBackupUnlessK) {
  EXPECT_TRUE(exchange("MSG:"));
  EXPECT_EQ(file("MSGS"), "new");
  EXPECT_EQ(file("MSGS.OLD"), "old");
  EXPECT_FALSE(hasFile("MSGS.NEW"));
  EXPECT_EQ(state.files.messages.file.handle, 0);
  EXPECT_EQ(state.files.newFile.handle, 0);
}

TEST_F(ReplaceWithNewTest, KDeletesTheBackup) {
  EXPECT_TRUE(exchange("MSG:K"));
  EXPECT_EQ(file("MSGS"), "new");
  EXPECT_FALSE(hasFile("MSGS.OLD"));
}

// When the first rename fails, MSGS still holds the old data. When the second fails, the old data
// sits in MSGS.OLD. In both cases remove is never called, because the chain stops before K's
// deletion.
TEST_F(ReplaceWithNewTest, StopsAtAFailedRenameSoTheOnlyCopyIsNeverDeleted) {
  for (int failing : {1, 2}) {
    SCOPED_TRACE(failing);
    fake.files.clear();
    errors.clear();
    fake.fault(dos::FakeCall::rename).calls = 0;
    fake.fault(dos::FakeCall::remove).calls = 0;
    fake.fault(dos::FakeCall::rename).failAt = failing;
    EXPECT_FALSE(exchange("MSG:K"));
    EXPECT_EQ(errors, std::vector<int>{dos::kPermissionDenied});
    EXPECT_EQ(fake.fault(dos::FakeCall::remove).calls, 0);
    EXPECT_EQ(file(failing == 1 ? "MSGS" : "MSGS.OLD"), "old");
    EXPECT_EQ(file("MSGS.NEW"), "new");
  }
}

// When the deletion fails, .NEW is already gone, so the outcome counts as exchanged and MSGS holds
// the new data. When the second rename fails, settling renames MSGS.OLD back to MSGS. That later
// rename goes through, because it is not the failing call.
TEST_F(ReplaceWithNewTest, SettlingAFailedExchangePutsTheBackupBackUnderAFreeName) {
  struct Case {
    const char* what;
    int failingRename;  // 0: only the backup's deletion fails
    bool exchanged;
    const char* inPlace;  // what MSGS holds afterwards
  } cases[] = {
      {"the first rename failed", 1, false, "old"},
      {"the second rename failed", 2, false, "old"},
      {"the deletion failed", 0, true, "new"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fake.files.clear();
    fake.fault(dos::FakeCall::rename).calls = 0;
    fake.fault(dos::FakeCall::remove).calls = 0;
    fake.fault(dos::FakeCall::rename).failAt = c.failingRename;
    fake.fault(dos::FakeCall::remove).failAt = c.failingRename == 0 ? 1 : 0;
    EXPECT_FALSE(exchange("MSG:K"));
    const ExchangeOutcome outcome = settleFailedExchange(state, "MSGS", "MSGS");
    EXPECT_EQ(outcome.exchanged, c.exchanged);
    EXPECT_EQ(outcome.fileInPlace, !c.exchanged);
    EXPECT_EQ(file("MSGS"), c.inPlace);
    EXPECT_EQ(hasFile("MSGS.NEW"), !c.exchanged);
  }
}

}  // namespace
}  // namespace purge
