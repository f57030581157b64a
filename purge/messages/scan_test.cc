/*
 * Tests the scan, message-limit, record-limit and recovery steps of a "MSG:" Command. Each test
 * scripts a message file with TestMessageFile, runs bx-sweep through the SweepTest fixture, and
 * then checks the console lines, the log and the bytes of the resulting files. The fixture writes
 * the file inside sweep, so every change to `messages` must come before that call. Record numbers
 * count from 1, and record 1 is the control record.
 */
#include "purge/messages/scan.h"

#include <gtest/gtest.h>

#include "common/numbers.h"
#include "purge/messages/sweep_fixture.h"

namespace purge {
namespace {

using Lines = std::vector<std::string>;

class ScanTest : public SweepTest {
 protected:
  // The status byte of message i's header in a file.
  uint8_t statusOf(size_t i, const std::string& name = "MSGS") {
    // headerRecord already yields the 1-based record number that record() expects, and
    // kStatusField.offset indexes a byte within that record.
    return static_cast<uint8_t>(record(messages.headerRecord(i), name)[kStatusField.offset]);
  }
};

// Area: 3+2+4+1+2+2 = 14 records, 4..17, so nextFree is 18 and the file has 17+5 = 22 records.
// Three messages are active and two killed, so Avl is 2-5 = -3 because the damaged record is no
// message. Free records are 22-18+1 = 5. RPM is 14 used over 3 active, which gives 4.666667.
TEST_F(ScanTest, ReportCountsActiveKilledAndRoomWithTheWarning) {
  messages.maxMessages = 2;
  messages.addMessage(3);
  messages.killMessage(messages.addMessage(2));
  messages.addMessage(4);
  messages.addDamagedRecord();
  messages.killMessage(messages.addMessage(2));
  messages.addMessage(2);
  Lines lines = sweep("SCAN LOG");
  // Room counts every valid message; records: area 4..17, file laid out for 22.
  EXPECT_EQ(head(lines, 8), (Lines{
                                "",
                                "MSGS: 3 Act,-3 Avl, 2 Killed.  MSG RECS: 5 Avl, 14 Used, 4.666667 RPM",
                                "NODE Records: 2 in file",
                                "MAX  MSGS: 2, RECORDS: 22",
                                "",
                                "*** WARNING -- Active Msgs Excede Maximum Allowed ***",
                                "",
                                "Bldg new MSG file\rMsg #    1 Copied...",
                            }));
  // The log holds the same report lines joined by CR LF but without the empty lines around the
  // warning. They are followed by the pass's line for killed message 2.
  EXPECT_NE(log().find("MSGS: 3 Act,-3 Avl, 2 Killed.  MSG RECS: 5 Avl, 14 Used, 4.666667 RPM\r\n"
                       "NODE Records: 2 in file\r\n"
                       "MAX  MSGS: 2, RECORDS: 22\r\n"
                       "*** WARNING -- Active Msgs Excede Maximum Allowed ***\r\n"
                       "Msg #    2          Purged..."),
            std::string::npos);
}

// Any one of these keywords, or all four together, gives a single report rather than one per
// keyword. One message of 3 records at 4..6 gives RECORDS 6+5 = 11 and RPM 3/1.
TEST_F(ScanTest, EveryScanKeywordAsksForOneReport) {
  messages.addMessage(3);
  for (const char* group1 : {"SCAN", "DELE", "DELM", "EXPN", "SCAN DELE DELM EXPN"}) {
    Lines lines = sweep(std::string(group1) + " PIP");
    EXPECT_EQ(head(lines, 5),
              (Lines{"", "MSGS: 1 Act, 99 Avl, 0 Killed.  MSG RECS: 5 Avl, 3 Used, 3 RPM", "NODE Records: 2 in file",
                     "MAX  MSGS: 100, RECORDS: 11", "Msg #    1 Retained..."}))
        << group1;
  }
}

// With no nodes and no messages, the area starts at record 2 and the file has 1+5 = 6 records.
// With no active message, the RPM figure is left off instead of being divided by zero.
TEST_F(ScanTest, EmptyAreaReportsNoRatio) {
  messages.nodes = 0;
  Lines lines = sweep("SCAN ABORT PIP");
  EXPECT_EQ(lines, (Lines{"", "MSGS: 0 Act, 100 Avl, 0 Killed.  MSG RECS: 5 Avl, 0 Used", "NODE Records: 0 in file",
                          "MAX  MSGS: 100, RECORDS: 6"}));
}

// Bytes 2..5 of the first header are its number field, written right-aligned by addMessage. The
// text put there reads as a number past 16 bits.
TEST_F(ScanTest, NumberPastSixteenBitsIsReportedAndSteppedOver) {
  messages.addMessage(2);
  messages.addMessage(3);
  messages.corruptByte(messages.headerRecord(0), 2, '1');
  messages.corruptByte(messages.headerRecord(0), 3, 'E');
  messages.corruptByte(messages.headerRecord(0), 4, '9');
  messages.corruptByte(messages.headerRecord(0), 5, '9');
  Lines lines = sweep("SCAN ABORT PIP");
  // After the two error lines the scan steps over the bad header: only the second message counts
  // as active. Both messages' 2+3 = 5 records stay among those used, so RPM is 5/1.
  EXPECT_EQ(head(lines, 5), (Lines{"", " -- Error 6 acurred in line  0",
                                   " --  Unrecoverable error  6 acurred on line 0 in the BSWEEP subprogram", "",
                                   "MSGS: 1 Act, 99 Avl, 0 Killed.  MSG RECS: 5 Avl, 5 Used, 5 RPM"}));
}

// One active message of 2 records plus three killed of 3 records each gives 11 used. After
// recovery all 4 are active, so the second report shows 11/4 = 2.75 RPM.
TEST_F(ScanTest, RecoveryTurnsKilledMessagesActiveAndScansAgain) {
  messages.addMessage(2);
  for (int k = 0; k < 3; ++k) messages.killMessage(messages.addMessage(3));
  Lines lines = sweep("RCVR LOG");
  EXPECT_EQ(head(lines, 13), (Lines{
                                 "",
                                 "MSGS: 1 Act, 96 Avl, 3 Killed.  MSG RECS: 5 Avl, 11 Used, 11 RPM",
                                 "NODE Records: 2 in file",
                                 "MAX  MSGS: 100, RECORDS: 19",
                                 "Msg # 2 recovered",
                                 "Msg # 3 recovered",
                                 "Msg # 4 recovered",
                                 "",
                                 "",
                                 "MSGS: 4 Act, 96 Avl, 0 Killed.  MSG RECS: 5 Avl, 11 Used, 2.75 RPM",
                                 "NODE Records: 2 in file",
                                 "MAX  MSGS: 100, RECORDS: 19",
                                 "Bldg new MSG file\rMsg #    1 Copied...",
                             }));
  // With LOG, the recovery lines reach the log as well as the console.
  EXPECT_TRUE(logged("Msg # 3 recovered"));
  // The headers changed in place before the copy: backup and new file agree.
  for (size_t i = 1; i < 4; ++i) {
    // The backup shows the recovered status too, so the recovery wrote the original file before
    // the rebuild copied it and renamed it to .OLD.
    EXPECT_EQ(statusOf(i, "MSGS.OLD"), kActiveStatus);
    EXPECT_EQ(statusOf(i), kActiveStatus);
  }
}

// With nothing killed, no recovered lines and no second report appear.
TEST_F(ScanTest, RecoveryWithoutKilledMessagesOnlyScans) {
  messages.addMessage(2);
  Lines lines = sweep("RCVR PIP");
  EXPECT_EQ(head(lines, 5),
            (Lines{"", "MSGS: 1 Act, 99 Avl, 0 Killed.  MSG RECS: 5 Avl, 2 Used, 2 RPM", "NODE Records: 2 in file",
                   "MAX  MSGS: 100, RECORDS: 10", "Msg #    1 Retained..."}));
}

// A table of room for maxMessages entries would leave killed messages past
// it unrecovered: the scan keeps them all.
TEST_F(ScanTest, ScanPastMaxMessagesCountsAndRecoversEveryMessage) {
  // Three messages against a limit of 1 make Avl 1-3 = -2. Both killed messages lie past the limit
  // and are still recovered.
  messages.maxMessages = 1;
  messages.addMessage(2);
  messages.killMessage(messages.addMessage(2));
  messages.killMessage(messages.addMessage(2));
  Lines lines = sweep("RCVR ABORT PIP");
  EXPECT_EQ(lines, (Lines{
                       "",
                       "MSGS: 1 Act,-2 Avl, 2 Killed.  MSG RECS: 5 Avl, 6 Used, 6 RPM",
                       "NODE Records: 2 in file",
                       "MAX  MSGS: 1, RECORDS: 14",
                       "Msg # 2 recovered",
                       "Msg # 3 recovered",
                       "",
                       "",
                       "MSGS: 3 Act,-2 Avl, 0 Killed.  MSG RECS: 5 Avl, 6 Used, 2 RPM",
                       "NODE Records: 2 in file",
                       "MAX  MSGS: 1, RECORDS: 14",
                       "",
                       "*** WARNING -- Active Msgs Excede Maximum Allowed ***",
                       "",
                   }));
  // Index 2 is the third message, beyond maxMessages, yet its header is active now.
  EXPECT_EQ(statusOf(2), kActiveStatus);
}

TEST_F(ScanTest, RecoveryWriteRefusedIsReportedAndTheOthersGoOn) {
  messages.killMessage(messages.addMessage(2));
  messages.killMessage(messages.addMessage(2));
  // Only the first write fails, so the refused header is the first killed message.
  fake.fault(dos::FakeCall::write).failAt = 1;
  fake.fault(dos::FakeCall::write).error = dos::kPermissionDenied;
  Lines lines = sweep("RCVR ABORT PIP");
  EXPECT_EQ(from(lines, " -- Error", 4), (Lines{" -- Error 70 acurred in line  0",
                                                " -- DOS Diskette is write protected --", "Msg # 2 recovered", ""}));
  // The message whose write was refused stays killed, while the next one is recovered and
  // reported.
  EXPECT_EQ(statusOf(0), kKilledStatus);
  EXPECT_EQ(statusOf(1), kActiveStatus);
}

// With the area starting at record 4 and the file ending at 3003, the cap is (3003-4+1)/5 = 600.
TEST_F(ScanTest, MessageLimitIsCappedByTheArea) {
  messages.totalOverride = 3003;  // an area of 3000 records: room for 600
  messages.addMessage(2);
  struct Case {
    const char* group1;
    int limit;
  } cases[] = {{"EXPM0900", 600}, {"EXPM0100", 100}, {"EXPM", 0}, {"EXPMX", 0}, {"EXPM 601", 600}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.group1);
    // Clearing the fake files makes each case start from a freshly written message file with no
    // log or backup left by the previous case.
    fake.files.clear();
    Lines lines = sweep(std::string(c.group1) + " ABORT PIP LOG");
    const std::string done = "Message File now expanded to" + common::formatInteger(c.limit) + " msgs";
    EXPECT_EQ(from(lines, "MAX  MSGS:", 2), (Lines{"MAX  MSGS: 100, RECORDS: 3003", done}));
    EXPECT_TRUE(logged(done));
    EXPECT_EQ(count(kMaxMessagesField), c.limit);
    // The new limit is written into the control record at bytes 88..94, padded with blanks to 7
    // characters.
    EXPECT_EQ(record(1).substr(88, 7), padded(common::formatInteger(c.limit), 7));
    // Nothing past the control record changes.
    EXPECT_EQ(file().substr(128), original.substr(128));
  }
}

// The file grows from 11 to 40 records. Each added record is a copy of record 1 as the run found
// it, and records 2..11 stay untouched.
TEST_F(ScanTest, RecordLimitGrowsTheFileWithCopiesOfTheControlRecord) {
  messages.addMessage(3);
  Lines lines = sweep("EXPR00040 PIP LOG");
  EXPECT_EQ(from(lines, "MAX  MSGS:", 3), (Lines{"MAX  MSGS: 100, RECORDS: 11",
                                                 "Message File now expanded to 40 records", "Msg #    1 Retained..."}));
  EXPECT_TRUE(logged("Message File now expanded to 40 records"));
  ASSERT_EQ(records(), 40);
  EXPECT_EQ(count(kTotalRecordsField), 40);
  for (int r = 12; r <= 40; ++r) EXPECT_EQ(record(r), original.substr(0, 128)) << r;
  EXPECT_EQ(file().substr(128, 10 * 128), original.substr(128, 10 * 128));
}

// Without PIP the purge copies into a new file, which gets blanks where the backup holds the
// control-record copies. The count 20 still reaches the new file's control record.
TEST_F(ScanTest, RecordLimitInCopyModeIsBlankedInTheNewFile) {
  messages.addMessage(3);
  sweep("EXPR00020");
  ASSERT_EQ(records(), 20);
  EXPECT_EQ(count(kTotalRecordsField), 20);
  EXPECT_EQ(file().substr(7 * 128), std::string(13 * 128, ' '));
  EXPECT_EQ(record(20, "MSGS.OLD"), original.substr(0, 128));
}

// A limit of 8, below the file's 11 records, only rewrites the count. The file keeps its length.
TEST_F(ScanTest, SmallerRecordLimitLowersTheCountOnly) {
  messages.addMessage(3);
  Lines lines = sweep("EXPR00008 ABORT PIP");
  EXPECT_TRUE(contains(lines, "Message File now expanded to 8 records"));
  EXPECT_EQ(count(kTotalRecordsField), 8);
  EXPECT_EQ(records(), 11);
}

// With a control record whose totalRecords lies inside the message area the
// copies would land on messages: they start after the area instead.
TEST_F(ScanTest, RecordLimitNeverOverwritesTheMessageArea) {
  // Messages of 3 and 4 records fill 4..10, while the control record claims only 6 records. The
  // copies therefore start at record 11, and records 2..10 stay as they were.
  messages.addMessage(3);
  messages.addMessage(4);
  messages.totalOverride = 6;  // the area runs to record 10
  sweep("EXPR00012 ABORT PIP");
  ASSERT_EQ(records(), 12);
  EXPECT_EQ(file().substr(128, 9 * 128), original.substr(128, 9 * 128));
  EXPECT_EQ(record(11), original.substr(0, 128));
  EXPECT_EQ(count(kTotalRecordsField), 12);
}

// writeMessageFile must run first because it sets `original`, from which the capacity of 11+5
// records is computed. sweep would write the file again, so run is called directly.
TEST_F(ScanTest, RecordLimitStopsWhereTheDiskIsFull) {
  messages.addMessage(3);
  writeMessageFile();
  fake.diskCapacity = original.size() + 5 * 128;
  // The disk fills after record 16: the error is shown, and the count becomes the last record
  // written.
  Lines lines = afterBanner(run("MSGS /MSG:EXPR00040 ABORT PIP REMOTE"));
  EXPECT_EQ(from(lines, "MAX  MSGS:", 5),
            (Lines{"MAX  MSGS: 100, RECORDS: 11", "", " -- Error 61 acurred in line  0",
                   " --  Unrecoverable error  61 acurred on line 0 in the BSWEEP subprogram",
                   "Message File now expanded to 16 records"}));
  EXPECT_EQ(records(), 16);
  EXPECT_EQ(count(kTotalRecordsField), 16);
}

// RCVR is written first, yet it runs last. After the limits, 30 records with nextFree 9 give
// 30-9+1 = 22 free, and 2 active against a limit of 2 give Avl 0.
TEST_F(ScanTest, StepsRunInOrderScanLimitsRecovery) {
  messages.addMessage(3);
  messages.killMessage(messages.addMessage(2));
  Lines lines = sweep("RCVR EXPR00030 EXPM0100 ABORT PIP");
  // The message limit comes before the record limit: room for
  // (13 - 4 + 1) / 5 messages, not for (30 - 4 + 1) / 5.
  EXPECT_EQ(lines, (Lines{
                       "",
                       "MSGS: 1 Act, 98 Avl, 1 Killed.  MSG RECS: 5 Avl, 5 Used, 5 RPM",
                       "NODE Records: 2 in file",
                       "MAX  MSGS: 100, RECORDS: 13",
                       "Message File now expanded to 2 msgs",
                       "Message File now expanded to 30 records",
                       "Msg # 2 recovered",
                       "",
                       "",
                       "MSGS: 2 Act, 0 Avl, 0 Killed.  MSG RECS: 22 Avl, 5 Used, 2.5 RPM",
                       "NODE Records: 2 in file",
                       "MAX  MSGS: 2, RECORDS: 30",
                   }));
  // Each added record copies the control record with the new message limit.
  EXPECT_EQ(readCountField(record(30), kMaxMessagesField), 2);
  // The copies were made from the control record after the message limit was written but before
  // the record limit was, so they keep the old total of 13.
  EXPECT_EQ(readCountField(record(30), kTotalRecordsField), 13);
}

}  // namespace
}  // namespace purge
