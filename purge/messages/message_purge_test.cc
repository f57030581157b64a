/*
 * Tests purgeMessages from end to end on the fake platform. Each test builds a message file with
 * TestMessageFile and stores it under the message file's name, then runs a command line through
 * runBxSweep. It checks the console lines after the purge banner, the file's bytes, backups, the
 * log and counted writes. SetUp fixes the clock at 12-12-2026, so message ages are fixed numbers
 * of days. Faults set with fake.fault make the nth call of a kind fail, and that is how the error
 * paths are reached in copy mode and in packing in place (PIP).
 */
#include "purge/messages/message_purge.h"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/fake_platform.h"
#include "purge/bx_sweep.h"
#include "purge/messages/test_message_file.h"

namespace purge {
namespace {

// One buffer write prints the progress text, then a carriage return, 29 spaces and another
// carriage return to blank it. Since no CRLF follows, two buffer writes in a row join into one
// split line.
const std::string kWipe = "    Writing Buffer to disk...\r" + std::string(29, ' ') + "\r";

// Purges a message file built by a script on the fake platform, on 12-12-2026.
class MessagePurgeTest : public ::testing::Test {
 protected:
  dos::FakePlatform fake;
  TestMessageFile messages;
  // The message file's bytes as last stored before a run; "left as it was" checks compare the file
  // against it.
  std::string original;

  // Day counts in the tests are taken from this date; for example 11-01-26 is 41 days earlier.
  void SetUp() override { fake.clock = dos::DateTime{2026, 12, 12, 10, 0, 0, 0}; }

  // Runs "MSGS /MSG:<options> REMOTE" and returns the console lines after the
  // purge banner and its empty line.
  std::vector<std::string> purge(const std::string& options, const std::string& name = "MSGS") {
    // This is taken again on every call, so tests that purge twice compare against the latest
    // build.
    original = messages.bytes();
    fake.files[dos::FakePlatform::normalise(name)] = original;
    return run(name + " /MSG:" + options + " REMOTE");
  }
  // Splits the tail on whitespace into the arguments runBxSweep receives.
  std::vector<std::string> run(const std::string& tail) {
    std::istringstream words(tail);
    std::vector<std::string> arguments;
    for (std::string word; words >> word;) arguments.push_back(word);
    // Cleared so that only this run's text is split into lines.
    fake.output.clear();
    runBxSweep(fake, arguments);
    std::vector<std::string> lines;
    size_t at = 0;
    // Only CRLF ends a line, so a lone "\r" stays inside it; that is why expected lines hold "\r"
    // wherever a progress text is overwritten.
    for (size_t end; (end = fake.output.find("\r\n", at)) != std::string::npos; at = end + 2)
      lines.push_back(fake.output.substr(at, end - at));
    // Text after the last CRLF, such as a trailing kWipe, is kept as a final line.
    if (at < fake.output.size()) lines.push_back(fake.output.substr(at));
    // rfind at position 0 is a starts-with test for the banner.
    auto banner = std::find_if(lines.begin(), lines.end(),
                               [](const std::string& line) { return line.rfind("Purging  ", 0) == 0; });
    EXPECT_NE(banner, lines.end()) << fake.output;
    // Without a banner the test has already failed with the full output, and all lines are
    // returned for further checks.
    if (banner == lines.end()) return lines;
    // Skips the banner and the empty line after it.
    return std::vector<std::string>(banner + 2, lines.end());
  }

  // Returns a reference through operator[], which creates an empty entry if the file is missing;
  // existence checks therefore use hasFile.
  std::string& file(const std::string& name = "MSGS") { return fake.files[dos::FakePlatform::normalise(name)]; }
  bool hasFile(const std::string& name) { return fake.files.count(dos::FakePlatform::normalise(name)) != 0; }
  // Records are 1-based and 128 bytes long, so record(1) is the control record.
  std::string record(int n, const std::string& name = "MSGS") {
    return file(name).substr(static_cast<size_t>(n - 1) * 128, 128);
  }
  // The message area as a purge should leave it: the listed messages, in order.
  std::string survivors(std::initializer_list<size_t> kept) {
    // Indices count only addMessage calls, in the order they were made; addDamagedRecord takes
    // none.
    std::string bytes;
    for (size_t i : kept) bytes += messages.messageBytes(i);
    return bytes;
  }
  std::string area(size_t records, const std::string& name = "MSGS") {
    // The area starts at firstMessageRecord; here it is record 4, since 23 total records minus 20
    // in the area leaves 3 before it.
    return file(name).substr(static_cast<size_t>(messages.firstMessageRecord() - 1) * 128, records * 128);
  }
  int nextFree(const std::string& name = "MSGS") { return readCountField(record(1, name), kNextFreeRecordField); }
  int writesTo(const std::string& name) {
    // Each write call to the file logs one "write NAME" entry, so this counts writes, not records.
    return static_cast<int>(
        std::count(fake.log.begin(), fake.log.end(), "write " + dos::FakePlatform::normalise(name)));
  }
};

TEST_F(MessagePurgeTest, CopyModePurgesKilledOldAndDamaged) {
  // The messages take records 4–6, 7–8 (killed) and 9–12 (41 days old); the damaged record is 13
  // and the 1999 message follows it.
  messages.addMessage(3);
  messages.killMessage(messages.addMessage(2));
  messages.addMessage(4, "11-01-26");  // 41 days old
  messages.addDamagedRecord();
  messages.addMessage(5, "12-31-99", 0, '*');
  std::vector<std::string> lines = purge("DELD30 LOG");
  // The message of 1999 is far older than 30 days: after 1999 ages count right.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "Bldg new MSG file\rMsg #    1 Copied...",
                       "Msg #    2          Purged...   msg has been killed",
                       "Msg #    3          Purged...   msg is over 30 days old",
                       "",
                       "Record  13 Bad  &   Purged...",
                       "",
                       "Msg #*   4          Purged...   msg is over 30 days old",
                       kWipe,
                       "Working ...\rMSGS: 1 Act, 99 Avl, 3 Purged.  MSG RECS: 17 Avl, 3 Used, 3 RPM",
                       "NODE Records: 2 in file",
                       "MAX  MSGS: 100, RECORDS: 23",
                   }));
  // Only message 0 survives. 3 used records over 1 active gives 3 RPM, and 17 + 3 area records
  // plus 3 before make 23.
  EXPECT_EQ(area(3), survivors({0}));
  EXPECT_EQ(nextFree(), messages.firstMessageRecord() + 3);
  EXPECT_EQ(file().size(), original.size());
  // Everything past record 6 (the three leading records and the three survivors) is blank, while
  // the file keeps its size.
  EXPECT_EQ(file().substr(128 * 6), std::string(original.size() - 128 * 6, ' '));
  // Copy mode leaves the original bytes as MSGS.OLD, with no MSGS.NEW left over.
  EXPECT_EQ(file("MSGS.OLD"), original);
  EXPECT_FALSE(hasFile("MSGS.NEW"));
  EXPECT_NE(file("B-SWEEP.LOG")
                .find("Msg #    2          Purged...   msg has been killed\r\n"
                      "Msg #    3          Purged...   msg is over 30 days old\r\n"
                      "Msg #*   4          Purged...   msg is over 30 days old\r\n"
                      "MSGS: 1 Act, 99 Avl, 3 Purged."),
            std::string::npos);
}

TEST_F(MessagePurgeTest, CopyAndPackInPlaceLeaveTheSameFile) {
  messages.addMessage(3);
  messages.killMessage(messages.addMessage(2));
  messages.addMessage(4, "11-01-26");
  messages.addDamagedRecord();
  messages.addMessage(5);
  messages.addMessage(2);
  purge("DELD30");
  const std::string copied = file();
  // Clearing the files also drops the backup, so the second run starts from the same file alone.
  fake.files.clear();
  // Packing in place must give the same bytes as copying, and it leaves no backup.
  purge("DELD30 PIP");
  EXPECT_EQ(file(), copied);
  EXPECT_EQ(area(10), survivors({0, 3, 4}));
  EXPECT_FALSE(hasFile("MSGS.OLD"));
}

// Copying reads the message file in blocks of kInputBlockRecords records:
// messages across the blocks' edges come through whole, and the file is the
// one that packing in place, reading record by record, leaves.
TEST_F(MessagePurgeTest, MessagesAcrossInputBlocksComeThroughWhole) {
  std::string kept;
  // Messages of 2 to 12 records; every fourth one, from i = 1, is killed, and kept collects the
  // survivors' bytes in order.
  for (int i = 0; i < 700; ++i) {
    const size_t m = messages.addMessage(2 + i % 11);
    if (i % 4 == 1)
      messages.killMessage(m);
    else
      kept += messages.messageBytes(m);
  }
  // The area must reach past two blocks (4096 records) so that block edges fall inside messages.
  ASSERT_GT(messages.nextFreeRecord(), 2 * kInputBlockRecords);
  purge("");
  const std::string copied = file();
  EXPECT_EQ(area(kept.size() / 128), kept);
  fake.files.clear();
  purge("PIP");
  EXPECT_EQ(file(), copied);
}

TEST_F(MessagePurgeTest, OnlyActiveMessagesPackedInPlaceRewriteNothing) {
  messages.addMessage(3);
  messages.addMessage(2);
  messages.addMessage(4);
  // 9 used records over 3 messages gives 3 RPM; no buffer write happens, so no kWipe line appears.
  std::vector<std::string> lines = purge("PIP");
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "Msg #    1 Retained...",
                       "Msg #    2 Retained...",
                       "Msg #    3 Retained...",
                       "",
                       "Working ...\rMSGS: 3 Act, 97 Avl, 0 Purged.  MSG RECS: 5 Avl, 9 Used, 3 RPM",
                       "NODE Records: 2 in file",
                       "MAX  MSGS: 100, RECORDS: 17",
                   }));
  EXPECT_EQ(file(), original);
  // The pass writes nothing else because every message is already in its place.
  EXPECT_EQ(writesTo("MSGS"), 1);  // the control record, with the same count
}

TEST_F(MessagePurgeTest, KilledMessageBetweenTwoPackedInPlace) {
  messages.addMessage(3);
  messages.killMessage(messages.addMessage(2));
  messages.addMessage(4);
  // Records 4–6 are kept, 7–8 are killed and 9–12 move down to 7–10.
  std::vector<std::string> lines = purge("PIP LOG");
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "Msg #    1 Retained...",
                       "Msg #    2          Purged...   msg has been killed",
                       "Msg #    3 Retained...",
                       kWipe,
                       "",
                       "Working ...\rMSGS: 2 Act, 98 Avl, 1 Purged.  MSG RECS: 7 Avl, 7 Used, 3.5 RPM",
                       "NODE Records: 2 in file",
                       "MAX  MSGS: 100, RECORDS: 17",
                   }));
  // The 7 survivor records are followed by the two records freed, which are now blank.
  EXPECT_EQ(area(9), survivors({0, 2}) + std::string(2 * 128, ' '));
  EXPECT_EQ(nextFree(), messages.nextFreeRecord() - 2);
  // From record 14 on, the bytes equal the original.
  EXPECT_EQ(file().substr(128 * 13), original.substr(128 * 13));  // free records untouched
  EXPECT_NE(file("B-SWEEP.LOG").find("Msg #    2          Purged...   msg has been killed\r\n"), std::string::npos);
}

TEST_F(MessagePurgeTest, AgeBoundary) {
  // Exactly 30 days is kept and 31 days is purged: only ages over the given days are purged.
  messages.addMessage(2, "11-12-26");  // 30 days
  messages.addMessage(2, "11-11-26");  // 31 days
  // The leading zero in "DELD030" still gives 30 days.
  std::vector<std::string> lines = purge("DELD030");
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Bldg new MSG file\rMsg #    1 Copied...");
  EXPECT_EQ(lines[1], "Msg #    2          Purged...   msg is over 30 days old");
}

TEST_F(MessagePurgeTest, ClockBeforeTheBuildDateTurnsTheAgePurgeOff) {
  // The clock is set to 1989, and the 1988 message is copied even though it is far more than 30
  // days old.
  fake.clock = dos::DateTime{1989, 3, 3, 10, 0, 0, 0};
  messages.addMessage(2, "01-01-88");
  std::vector<std::string> lines = purge("DELD30");
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], " ---  WARNING.... The System Clock Contains the Wrong Date      ---");
  // The clock warning takes the first lines, so the first message's line is the fourth.
  EXPECT_EQ(lines[3], "Bldg new MSG file\rMsg #    1 Copied...");
}

TEST_F(MessagePurgeTest, BufferIsWrittenBeforeAMessageThatDoesNotFit) {
  // 100 + 30 records exceed the 127 buffer slots, so the buffer is written before the second
  // message is buffered.
  messages.addMessage(100);
  messages.addMessage(30);
  std::vector<std::string> lines = purge("");
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "Bldg new MSG file\rMsg #    1 Copied...");
  EXPECT_EQ(lines[1], "Msg #    2 Copied...");
  EXPECT_EQ(lines[2], kWipe + kWipe);  // before the second, then at the end
  EXPECT_EQ(area(130), survivors({0, 1}));
}

TEST_F(MessagePurgeTest, MessageLongerThanTheBufferStreamsThroughIntact) {
  messages.addMessage(3);
  // 200 records are more than the buffer holds, so the message passes in pieces.
  messages.addMessage(200);
  messages.addMessage(2);
  purge("");
  EXPECT_EQ(area(205), survivors({0, 1, 2}));
  EXPECT_EQ(nextFree(), messages.nextFreeRecord());

  messages = TestMessageFile{};
  messages.killMessage(messages.addMessage(2));
  // After the killed message, this 300-record message moves down 2 records, so its new place
  // overlaps its old one.
  messages.addMessage(300);
  messages.addMessage(2);
  purge("PIP");
  // 300 + 2 survivor records, then the two freed records blank.
  EXPECT_EQ(area(304), survivors({1, 2}) + std::string(2 * 128, ' '));
  EXPECT_EQ(nextFree(), messages.nextFreeRecord() - 2);
}

TEST_F(MessagePurgeTest, AbortStopsBeforeThePass) {
  messages.killMessage(messages.addMessage(3));
  std::vector<std::string> lines = purge("ABORT");
  // ABORT prints only the start of the build text and writes nothing to the message file.
  EXPECT_EQ(lines, std::vector<std::string>{"Bldg new MSG file\r"});
  EXPECT_EQ(file(), original);
}

TEST_F(MessagePurgeTest, KDeletesTheBackup) {
  messages.killMessage(messages.addMessage(3));
  messages.addMessage(2);
  // K deletes the backup after the exchange, so neither MSGS.OLD nor MSGS.NEW remains.
  purge("K");
  EXPECT_FALSE(hasFile("MSGS.OLD"));
  EXPECT_FALSE(hasFile("MSGS.NEW"));
  EXPECT_EQ(area(2), survivors({1}));
}

TEST_F(MessagePurgeTest, SummaryWithoutSurvivorsHasNoRatio) {
  messages.killMessage(messages.addMessage(3));
  messages.killMessage(messages.addMessage(2));
  std::vector<std::string> lines = purge("");
  ASSERT_GE(lines.size(), 3u);
  // With no active messages the RPM figure is left out of the summary.
  EXPECT_EQ(lines[2], "Working ...\rMSGS: 0 Act, 100 Avl, 2 Purged.  MSG RECS: 10 Avl, 0 Used");
}

TEST_F(MessagePurgeTest, RatioHasSevenDigitsAtMost) {
  for (int count : {3, 3, 4}) messages.addMessage(count);
  std::vector<std::string> lines = purge("");
  ASSERT_GE(lines.size(), 4u);
  // Three message lines and kWipe come first; 10 used records over 3 messages is shown as 3.333333
  // in single precision.
  EXPECT_EQ(lines[4], "Working ...\rMSGS: 3 Act, 97 Avl, 0 Purged.  MSG RECS: 5 Avl, 10 Used, 3.333333 RPM");
}

TEST_F(MessagePurgeTest, WriteRefusedInCopyModeLeavesTheFileAsItWas) {
  messages.addMessage(3);
  messages.killMessage(messages.addMessage(2));
  // Three log header lines, the control and node records of the new file, one
  // log line for the killed message: the eighth write is the pass's first.
  fake.fault(dos::FakeCall::write).failAt = 8;
  fake.fault(dos::FakeCall::write).error = dos::kPermissionDenied;
  std::vector<std::string> lines = purge("K LOG");
  // The progress text stays unblanked because its write failed; even with K and LOG, the message
  // file and log show the purge was not applied.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "Bldg new MSG file\rMsg #    1 Copied...",
                       "Msg #    2          Purged...   msg has been killed",
                       "    Writing Buffer to disk...\r",
                       " -- Error 70 acurred in line  0",
                       " -- DOS Diskette is write protected --",
                       "-- Purge not applied:  MSGS  left as it was --",
                       "",
                   }));
  EXPECT_EQ(file(), original);
  EXPECT_FALSE(hasFile("MSGS.NEW"));
  EXPECT_FALSE(hasFile("MSGS.OLD"));
  EXPECT_NE(
      file("B-SWEEP.LOG").find(" -- Error 70 acurred in line  0\r\n-- Purge not applied:  MSGS  left as it was --\r\n"),
      std::string::npos);
}

TEST_F(MessagePurgeTest, FailedExchangeLeavesTheMessagesUnderTheirName) {
  messages.addMessage(3);
  messages.killMessage(messages.addMessage(2));
  // The expected lines when the exchange fails before the new file takes the name.
  const std::vector<std::string> notApplied = {
      "Bldg new MSG file\rMsg #    1 Copied...",
      "Msg #    2          Purged...   msg has been killed",
      kWipe,
      "Working ...\r",
      " -- Error 70 acurred in line  0",
      " -- DOS Diskette is write protected --",
      "-- Purge not applied (exchange error 70):  MSGS  left as it was --",
      "",
  };
  struct Case {
    // A failAt of 0 leaves that call unfailed; the call counters are reset for each case, so
    // failAt counts from this run.
    int failRenameAt, failRemoveAt;
    bool applied;
    const char* what;
  } cases[] = {
      {1, 0, false, "the message file cannot become the backup"},
      {2, 0, false, "the new file cannot take its name: the backup goes back"},
      {0, 1, true, "only the backup cannot be deleted"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fake.files.clear();
    fake.fault(dos::FakeCall::rename).calls = fake.fault(dos::FakeCall::remove).calls = 0;
    fake.fault(dos::FakeCall::rename).failAt = c.failRenameAt;
    fake.fault(dos::FakeCall::remove).failAt = c.failRemoveAt;
    // K makes the remove call: the first rename turns the message file into the backup, the second
    // gives the new file its name.
    std::vector<std::string> lines = purge("K");
    if (c.applied) {
      EXPECT_EQ(area(3), survivors({0}));
      EXPECT_TRUE(hasFile("MSGS.OLD"));
      EXPECT_EQ(lines.back().rfind("MAX  MSGS:", 0), 0u) << fake.output;
    } else {
      EXPECT_EQ(lines, notApplied);
      EXPECT_EQ(file(), original);
      EXPECT_FALSE(hasFile("MSGS.OLD"));
    }
    EXPECT_FALSE(hasFile("MSGS.NEW"));
  }
}

TEST_F(MessagePurgeTest, DiskFullWhileBlankingTheNewFile) {
  messages.addMessage(3);
  // The new file's write fails partway through blanking; the purge is not applied and MSGS.NEW is
  // removed.
  fake.fault(dos::FakeCall::write).failAt = 5;  // 3 records copied, then the buffer, then the first blank record
  std::vector<std::string> lines = purge("");
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[3], " --  Unrecoverable error  61 acurred on line 0 in the BSWEEP subprogram");
  EXPECT_EQ(lines[4], "-- Purge not applied:  MSGS  left as it was --");
  EXPECT_EQ(file(), original);
  EXPECT_FALSE(hasFile("MSGS.NEW"));
}

TEST_F(MessagePurgeTest, NewFileThatCannotBeBuiltIsNotUsed) {
  messages.killMessage(messages.addMessage(3));
  // The second write of building the new file fails, so the pass never runs.
  fake.fault(dos::FakeCall::write).failAt = 2;
  std::vector<std::string> lines = purge("");
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "Bldg new MSG file\r-- Purge not applied (new file error 61):  MSGS  left as it was --",
                       "",
                   }));
  EXPECT_EQ(file(), original);
  EXPECT_FALSE(hasFile("MSGS.NEW"));
}

TEST_F(MessagePurgeTest, WriteRefusedWhilePackingInPlaceStopsAtOnce) {
  messages.killMessage(messages.addMessage(2));
  messages.addMessage(3);
  messages.addMessage(3);
  // In place there is no backup, so the purge stops and reports the file as part-packed.
  fake.fault(dos::FakeCall::write).failAt = 2;  // the second record moved down
  std::vector<std::string> lines = purge("PIP");
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[lines.size() - 2], "-- Purge stopped:  MSGS  left part-packed --");
  EXPECT_EQ(writesTo("MSGS"), 2);  // nothing more moved, blanked or counted
  // The control record is untouched, so nextFreeRecord still covers the whole old area.
  EXPECT_EQ(record(1), original.substr(0, 128));
  // Every survivor is still whole in the file.
  EXPECT_NE(file().find(messages.messageBytes(1)), std::string::npos);
  EXPECT_NE(file().find(messages.messageBytes(2)), std::string::npos);
}

TEST_F(MessagePurgeTest, RecordCountPastTheMessageAreaIsDamage) {
  messages.addMessage(3);
  size_t broken = messages.addMessage(2);
  // Because the count runs past the area, the header is not taken as a message; records 7 and 8
  // are each reported as bad and purged.
  messages.corruptByte(messages.headerRecord(broken), 119, '5');  // "  52": runs past nextFreeRecord
  std::vector<std::string> lines = purge("");
  ASSERT_GE(lines.size(), 7u);
  EXPECT_EQ(lines[2], "Record  7 Bad  &   Purged...");
  EXPECT_EQ(lines[5], "Record  8 Bad  &   Purged...");
  // Only the first message's 3 records remain in use.
  EXPECT_EQ(nextFree(), messages.firstMessageRecord() + 3);
  EXPECT_EQ(file().size(), original.size());
}

TEST_F(MessagePurgeTest, PassEndsAtTheEndOfTheFile) {
  messages.addMessage(3);
  // The control counts claim records past the file's last one; the pass ends at the file's end,
  // and the file keeps its size.
  messages.nextFreeOverride = messages.nextFreeRecord() + 40;  // past the last record
  messages.totalOverride = messages.firstMessageRecord() + 2;
  std::vector<std::string> lines = purge("PIP");
  EXPECT_EQ(lines[0], "Msg #    1 Retained...");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(nextFree(), messages.firstMessageRecord() + 3);
  EXPECT_EQ(file().size(), original.size());
}

TEST_F(MessagePurgeTest, NumberPastSixteenBitsIsReportedAndTheRecordStepped) {
  size_t broken = messages.addMessage(2);
  // Bytes 2 to 5 of the header make the shown number too large for 16 bits.
  messages.corruptByte(messages.headerRecord(broken), 2, '9');
  messages.corruptByte(messages.headerRecord(broken), 3, 'E');
  messages.corruptByte(messages.headerRecord(broken), 4, '9');
  messages.corruptByte(messages.headerRecord(broken), 5, '9');
  std::vector<std::string> lines = purge("");
  ASSERT_GE(lines.size(), 5u);
  // The error is reported and the record is treated as bad; the pass goes on from the next record.
  EXPECT_EQ(lines[1], " -- Error 6 acurred in line  0");
  EXPECT_EQ(lines[2], " --  Unrecoverable error  6 acurred on line 0 in the BSWEEP subprogram");
  EXPECT_EQ(lines[4], "Record  4 Bad  &   Purged...");
}

TEST_F(MessagePurgeTest, DamagedControlRecordIsNotPurged) {
  messages.addMessage(3);
  original = messages.bytes();
  // The file is stored directly under the normalised name "C:\\MSGS" so that the damaged bytes are
  // used.
  original.replace(67, 7, "   1   ");  // firstMessageRecord 1: the control record itself
  fake.files["C:\\MSGS"] = original;
  std::vector<std::string> lines = run("MSGS /MSG:PIP REMOTE");
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "-- Control record of  MSGS  is damaged (first message record 1): purge not run --", ""}));
  EXPECT_EQ(file(), original);
}

TEST_F(MessagePurgeTest, ScreenOutputOverwritesItsProgressTexts) {
  messages.addMessage(3);
  original = messages.bytes();
  fake.files["C:\\MSGS"] = original;
  fake.output.clear();
  // Without REMOTE the raw output is checked: each progress text has been overwritten, the message
  // line follows a bare newline, and no "Writing Buffer" text is left in the output.
  runBxSweep(fake, {"MSGS", "/MSG:"});
  EXPECT_NE(fake.output.find("\nMsg #    1 Copied...\n\nMSGS: 1 Act,"), std::string::npos) << fake.output;
  EXPECT_EQ(fake.output.find("Writing Buffer"), std::string::npos);
}

}  // namespace
}  // namespace purge
