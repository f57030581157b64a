/*
 * Checks the exclusion clauses of group 2 at two levels: clauseText and the two isExcludedBy
 * checks are called directly on hand-made headers, and the ExclusionsTest cases run whole sweeps
 * through the SweepTest fixture and compare screen lines, log lines and file bytes. Several cases
 * run more than one Command through sweepAll, because the lists live in the run's state and keep
 * their entries from one Command to the next. The error cases also check that a bad clause turns
 * off the age purge and every clause after it.
 */
#include "purge/messages/exclusions.h"

#include <gtest/gtest.h>

#include "platform/dos_error.h"
#include "purge/core/run_state.h"
#include "purge/messages/message_purge.h"
#include "purge/messages/sweep_fixture.h"

namespace purge {
namespace {

using Lines = std::vector<std::string>;

// The closing line of a names listing; it carries one more leading space than the numbers version
// below.
const std::string kNamesExcluded = std::string(13, ' ') + " will be excluded from purging";
const std::string kNumbersExcluded = std::string(13, ' ') + "will be excluded from purging";
// The progress line is 4 spaces plus 25 characters, 29 in all, so the carriage return, 29 spaces
// and a second carriage return blank it exactly.
const std::string kWipe = "    Writing Buffer to disk...\r" + std::string(29, ' ') + "\r";

// The text starts right after the key and stops at the first closing character after it, so "EL$$"
// gives an empty text, and a key that forms inside other text counts.
TEST(ClauseTextTest, TextRunsFromTheFirstKeyToTheNextClosingCharacter) {
  struct Case {
    const char* group2;
    const char* key;
    char closing;
    const char* text;
  } cases[] = {
      {"EF$NAMES.TXT$", "F$", '$', "NAMES.TXT"},
      {"EL#12;345;7#", "L#", '#', "12;345;7"},
      {"CHR$(42) EL$A;B$ EL#1#", "L$", '$', "A;B"},
      {"EL$$", "L$", '$', ""},
      // The end of JEFF and the list's closing "$" form the first "F$".
      {"EL$JEFF$EF$NAMES$", "F$", '$', "EF"},
  };
  // Streaming group2 names the failing case.
  for (const Case& c : cases) EXPECT_EQ(clauseText(c.group2, c.key, c.closing), c.text) << c.group2;

  // No closing character after the key: error 5.
  const Case unclosed[] = {{"EL#12;13", "L#", '#', ""}, {"EF$NAMES", "F$", '$', ""}, {"EL$A#", "L$", '$', ""}};
  for (const Case& c : unclosed) {
    try {
      clauseText(c.group2, c.key, c.closing);
      // Reached only when clauseText returns instead of throwing.
      ADD_FAILURE() << c.group2 << " has no closing character";
    } catch (const dos::DosError& error) {
      EXPECT_EQ(error.number, dos::kIllegalFunctionCall) << c.group2;
    }
  }
}

TEST(IsExcludedTest, ByNumberAndByName) {
  RunState state;
  MessagePurge purge;
  TestMessageFile messages;
  // Returns a copy of the header record with the sender padded to 31, the addressee padded to 21
  // and the subject's first character set, so each case changes only those fields.
  auto header = [&](int number, const std::string& sender, const std::string& addressee, char subjectFirst) {
    std::string record = messages.area[messages.headerIndex[messages.addMessage(2, "12-12-26", number)]];
    record.replace(kSenderField.offset, 31, padded(sender, 31));
    record.replace(kAddresseeField.offset, 21, padded(addressee, 21));
    record[kSubjectFirstField.offset] = subjectFirst;
    return record;
  };
  // With both lists empty, nothing is protected.
  EXPECT_FALSE(isExcludedByNumber(state, purge, header(12, "A", "B", 'x')));
  EXPECT_FALSE(isExcludedByName(state, purge, header(12, "A", "B", 'x')));

  // Names are stored padded to 31 characters, as the clauses store them; the 32-character entry
  // can never equal a 31-character sender.
  state.exclusions.excludedNumbers = {5, 12};
  state.exclusions.excludedNames = {padded("SMITH", 31),
                                    "A NAME OF THIRTY-TWO CHARACTERS!",  // longer than 31: never padded
                                    padded("THE VERY LONG NAME OF TWENTY-SIX", 31)};
  struct Case {
    int number;
    const char* sender;
    const char* addressee;
    char subjectFirst;
    bool chr;  // "CHR$(33)" in group 2
    bool byNumber, byName;
  } cases[] = {
      {12, "A", "B", 'x', false, true, false},
      {13, "SMITH", "B", 'x', false, false, true},
      {13, "A", "SMITH", 'x', false, false, true},
      {13, "Smith", "smith", 'x', false, false, false},             // exact, capitals only
      {13, "A", "THE VERY LONG NAME OF", 'x', false, false, true},  // first 21 of the entry
      {13, "A NAME OF THIRTY-TWO CHARACTERS", "B", 'x', false, false, false},
      {13, "SMITH", "B", '!', true, false, true},
      {13, "SMITH", "B", 'x', true, false, false},
      {13, "A", "SMITH", '!', true, false, false},  // the special character asks for the sender
  };
  for (const Case& c : cases) {
    // isExcludedByName looks for "CHR$(" in the group 2 text, while the character it compares
    // comes from purge.specialChar, so both are set together for each case.
    state.command.group2 = c.chr ? "CHR$(33)EL$SMITH$" : "EL$SMITH$";
    purge.specialChar = c.chr ? 33 : 0;
    std::string record = header(c.number, c.sender, c.addressee, c.subjectFirst);
    EXPECT_EQ(isExcludedByNumber(state, purge, record), c.byNumber) << c.number;
    EXPECT_EQ(isExcludedByName(state, purge, record), c.byName) << c.sender << "/" << c.addressee;
  }
}

class ExclusionsTest : public SweepTest {};

// Lower-case list entries are stored in capitals, so "joe smith" protects the "JOE SMITH" sender,
// but the "Joe Smith" sender of message 4 is purged, because comparison is exact.
TEST_F(ExclusionsTest, NamesListIsShownAndProtectsSenderAndAddressee) {
  addMessageFrom("JOE SMITH", "BOB", "10-01-26");
  addMessageFrom("AL", "MARY JONES", "10-01-26");
  addMessageFrom("AL", "BOB", "10-01-26");
  addMessageFrom("Joe Smith", "BOB", "10-01-26");
  Lines lines = sweep("DELD30", "EL$joe smith;mary jones$");
  EXPECT_EQ(head(lines, 9), (Lines{
                                "Msgs To: / From:",
                                listedName("JOE SMITH"),
                                listedName("MARY JONES"),
                                kNamesExcluded,
                                "",
                                "Bldg new MSG file\rMsg #    1 Copied...",
                                "Msg #    2 Copied...",
                                "Msg #    3          Purged...   msg is over 30 days old",
                                "Msg #    4          Purged...   msg is over 30 days old",
                            }));
}

// The same clause in both Commands is listed only once, since the second Command shows nothing of
// the clause, yet JOE SMITH's message is copied in both passes.
TEST_F(ExclusionsTest, ListInTwoCommandsIsLoadedOnceAndProtectsInBoth) {
  addMessageFrom("JOE SMITH", "BOB", "10-01-26");
  addMessageFrom("AL", "BOB", "10-01-26");
  Lines lines = sweepAll({"MSGS /MSG:DELD30 REMOTE/EL$JOE SMITH$", "MSGS /MSG:DELD30 REMOTE/EL$JOE SMITH$"});
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Msgs To: / From:"), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), listedName("JOE SMITH")), 1);
  Lines second = afterBanner(lines, 2);
  EXPECT_EQ(head(second, 1), Lines{"Bldg new MSG file\rMsg #    1 Copied..."});
  // After two rebuilds the first message record still holds JOE SMITH's header unchanged.
  EXPECT_EQ(record(messages.firstMessageRecord()), messages.area[0]);
}

TEST_F(ExclusionsTest, EntriesOfAnEarlierCommandTurnThePackSkipOff) {
  messages.addMessage(2);
  messages.addMessage(3);
  file("OTHER") = messages.bytes();
  // The second Command packs active messages in place without an age limit:
  // alone it would step over them, but the first Command's entry is still in
  // the lists, so they are read and rewritten where they stand.
  Lines lines = sweepAll({"OTHER /MSG:REMOTE/EL#7#", "MSGS /MSG:PIP REMOTE"});
  // Both messages are retained, the buffer is written and its progress line is wiped.
  EXPECT_EQ(head(afterBanner(lines, 2), 3), (Lines{"Msg #    1 Retained...", "Msg #    2 Retained...", kWipe}));
  // The rewrite leaves the file byte-for-byte as it was.
  EXPECT_EQ(file(), original);
  EXPECT_EQ(std::count(fake.log.begin(), fake.log.end(), "write " + dos::FakePlatform::normalise("MSGS")), 6);
}

// The empty entry, 0 and "x7" are not listed, so message 7 stays unprotected and is purged for its
// age, while 5 and 12 are copied.
TEST_F(ExclusionsTest, NumbersListTakesOnlyNumbersAboveZero) {
  messages.addMessage(2, "10-01-26", 5);
  messages.addMessage(2, "10-01-26", 7);
  messages.addMessage(2, "10-01-26", 12);
  Lines lines = sweep("DELD30", "EL#5;;0;x7;12#");
  EXPECT_EQ(head(lines, 8), (Lines{"Msg number(s)", listedNumber(" 5"), listedNumber(" 12"), kNumbersExcluded, "",
                                   "Bldg new MSG file\rMsg #    5 Copied...",
                                   "Msg #    7          Purged...   msg is over 30 days old", "Msg #   12 Copied..."}));
}

// Every line of the file adds an entry: the empty line shows as 0, and " 1 2" shows as 12, so
// spaces inside a number are dropped.
TEST_F(ExclusionsTest, NumbersFileAddsEveryLineAndListsTheWholeRun) {
  messages.addMessage(2, "10-01-26", 5);
  messages.addMessage(2, "10-01-26", 6);
  addTextFile("NUMS.TXT", {"5", "", " 1 2"});
  Lines lines = sweep("DELD30", "EL#6# EF#NUMS.TXT#");
  // The file clause runs before the list clause.
  EXPECT_EQ(head(lines, 14),
            (Lines{"Reading NUMS.TXT...Complete", "", "Msg number(s) from file NUMS.TXT", listedNumber(" 5"),
                   listedNumber(" 0"), listedNumber(" 12"), kNumbersExcluded, "", "Msg number(s)", listedNumber(" 6"),
                   kNumbersExcluded, "", "Bldg new MSG file\rMsg #    5 Copied...", "Msg #    6 Copied..."}));
}

// The names-file listing also shows BOB from the first Command. The padded line is trimmed and put
// in capitals, and the empty line is listed as an empty name.
TEST_F(ExclusionsTest, NamesFileListingShowsEveryNameOfTheRun) {
  messages.addMessage(2);
  addTextFile("NAMES.TXT", {"  mary jones  ", ""});
  addTextFile("EMPTY.TXT", {});
  Lines lines = sweepAll({"MSGS /MSG:REMOTE/EL$BOB$", "MSGS /MSG:REMOTE/EF$NAMES.TXT$",
                          "MSGS /MSG:REMOTE/EF$EMPTY.TXT$", "MSGS /MSG:REMOTE/EF$EMPTY.TXT$"});
  EXPECT_EQ(from(lines, "Reading NAMES.TXT", 7),
            (Lines{"Reading NAMES.TXT...Complete", "", "Msgs  (to: / from:)  in the file: NAMES.TXT", listedName("BOB"),
                   listedName("MARY JONES"), listedName(""), kNamesExcluded}));
  // An empty file is read again by every Command that names it.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Reading EMPTY.TXT...    NO NAMES IN FILE"), 2);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Reading NAMES.TXT...Complete"), 1);
}

// Message 1 is protected: its sender is SMITH and its subject is marked. Message 2 has no mark.
// Message 3 has SMITH only as addressee, and with the special character only the sender counts.
TEST_F(ExclusionsTest, SpecialCharacterProtectsOnlyMarkedMessagesFromTheName) {
  addMessageFrom("SMITH", "BOB", "10-01-26", '!');
  addMessageFrom("SMITH", "BOB", "10-01-26", 'R');
  addMessageFrom("BOB", "SMITH", "10-01-26", '!');
  Lines lines = sweep("DELD30", "CHR$(33) EL$SMITH$");
  EXPECT_EQ(from(lines, "Bldg new", 3), (Lines{
                                            "Bldg new MSG file\rMsg #    1 Copied...",
                                            "Msg #    2          Purged...   msg is over 30 days old",
                                            "Msg #    3          Purged...   msg is over 30 days old",
                                        }));
}

TEST_F(ExclusionsTest, KilledMessageIsPurgedEvenWhenExcluded) {
  messages.killMessage(messages.addMessage(2));
  // The empty group 1 means no age limit, so the only reason left to purge is the kill, and the
  // excluded number does not stop it.
  Lines lines = sweep("", "EL#1#");
  EXPECT_TRUE(contains(lines, "Bldg new MSG file\rMsg #    1          Purged...   msg has been killed"));
}

// A bad clause reports itself, turns off the age purge and the clauses after
// it; entries loaded before it stay.
TEST_F(ExclusionsTest, ClauseErrors) {
  struct Case {
    const char* group2;
    Lines report;
  } cases[] = {
      {"EL#4# EF$NAMES.TXT",
       {" -- Error 5 acurred in line  9100", "EXCLUSION & OLD MAIL COMMANDS have been disabled.",
        " -- Trailing dollar sign ($) missing in", " --  the Msg Name File Exclusion Command"}},
      {"EL#4# EF$NONE.TXT$",
       {" -- Error 53 acurred in line  9110", "EXCLUSION & OLD MAIL COMMANDS have been disabled.",
        "File of NAMES to exclude not found", ""}},
      {"EL#4# EF#NONE.TXT#",
       {" -- Error 53 acurred in line  9210", "EXCLUSION & OLD MAIL COMMANDS have been disabled.",
        "File of NUMBERS to exclude not found", ""}},
      {"EL#4# EF#NONE.TXT",
       {" -- Error 5 acurred in line  9200", "EXCLUSION & OLD MAIL COMMANDS have been disabled.",
        " -- Trailing number sign (#) missing in", " --  the Msg Number File Exclusion Command"}},
      {"EL#4# EL$BOB",
       {" -- Error 5 acurred in line  9300", "EXCLUSION & OLD MAIL COMMANDS have been disabled.",
        " -- Trailing dollar sign ($) missing in", " --  the Msg Name Exclusion Command"}},
  };
  // Messages and files are reset for each case, so no exclusion file exists and every case meets
  // the same three messages.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.group2);
    messages = TestMessageFile{};
    messages.addMessage(2, "10-01-26");
    messages.addMessage(2, "10-01-26");
    messages.addMessage(2, "10-01-26", 4);
    fake.files.clear();
    // The EL# clause runs after every other clause, so in each case the bad clause before it stops
    // it from loading: message 4 is copied only because the age purge is off.
    Lines lines = sweep("DELD30 LOG", c.group2);
    Lines expected{""};
    expected.insert(expected.end(), c.report.begin(), c.report.end());
    EXPECT_EQ(head(lines, 5), expected);
    // No age purge, no "Msg number(s)" listing: message 4 is only kept.
    EXPECT_EQ(from(lines, "Bldg new", 3),
              (Lines{"Bldg new MSG file\rMsg #    1 Copied...", "Msg #    2 Copied...", "Msg #    4 Copied..."}));
    EXPECT_FALSE(contains(lines, "Msg number(s)"));
    // With LOG in group 1 the error line goes to the log, but the "disabled" line does not.
    EXPECT_TRUE(logged(c.report[0]));
    EXPECT_FALSE(logged(c.report[1]));
  }
}

TEST_F(ExclusionsTest, NumbersListWithoutItsClosingSign) {
  messages.addMessage(2, "10-01-26", 12);
  // The names list runs before the numbers list, so BOB is listed before the error. Message 12,
  // though over 30 days old, is copied because the error turned the age purge off.
  Lines lines = sweep("DELD30", "EL$BOB$ EL#12;13");
  EXPECT_EQ(head(lines, 10),
            (Lines{"Msgs To: / From:", listedName("BOB"), kNamesExcluded, "", "", " -- Error 5 acurred in line  9400",
                   "EXCLUSION & OLD MAIL COMMANDS have been disabled.", " -- Trailing number sign (#) missing in",
                   " --  the Msg Number Exclusion Command", "Bldg new MSG file\rMsg #   12 Copied..."}));
}

// BOB is loaded from the file before EF#NONE# fails. In the second Command the age purge is on, so
// BOB's message is copied and AL's is purged.
TEST_F(ExclusionsTest, EntriesLoadedBeforeABadClauseStillProtect) {
  addMessageFrom("BOB", "AL", "10-01-26");
  addMessageFrom("AL", "AL", "10-01-26");
  addTextFile("NAMES.TXT", {"BOB"});
  Lines lines = sweepAll({"MSGS /MSG:REMOTE/EF$NAMES.TXT$ EF#NONE#", "MSGS /MSG:DELD30 REMOTE/EL#5#"});
  Lines second = afterBanner(lines, 2);
  EXPECT_EQ(head(second, 7),
            (Lines{"Msg number(s)", listedNumber(" 5"), kNumbersExcluded, "", "Bldg new MSG file\rMsg #    1 Copied...",
                   "Msg #    2          Purged...   msg is over 30 days old", kWipe}));
}

TEST_F(ExclusionsTest, LongNameIsReportedAndReadingGoesOn) {
  addMessageFrom("BOB", "AL", "10-01-26");
  addMessageFrom("AL", "THE VERY LONG NAME OF", "10-01-26");
  addTextFile("NAMES.TXT", {"the very long name of forty characters !", "bob"});
  // The 40-character line raises error 5 at 9115, which is reported; the entry is still kept
  // unpadded and the next line is read.
  Lines lines = sweep("DELD30 LOG", "EF$NAMES.TXT$");
  // The entry of 40 characters stays unpadded; its first 21 characters
  // still match an addressee.
  EXPECT_EQ(head(lines, 11), (Lines{"Reading NAMES.TXT...", " -- Error 5 acurred in line  9115",
                                    " --  Unrecoverable error  5 acurred on line 9115 in the BSWEEP subprogram",
                                    "Complete", "", "Msgs  (to: / from:)  in the file: NAMES.TXT",
                                    std::string(9, ' ') + "THE VERY LONG NAME OF FORTY CHARACTERS !", listedName("BOB"),
                                    kNamesExcluded, "", "Bldg new MSG file\rMsg #    1 Copied..."}));
  EXPECT_TRUE(contains(lines, "Msg #    2 Copied..."));
  EXPECT_TRUE(logged(" -- Error 5 acurred in line  9115"));
}

TEST_F(ExclusionsTest, NumberTooLargeInAFileIsReportedAndSkipped) {
  messages.addMessage(2);
  addTextFile("NUMS.TXT", {"40000", "7"});
  // 40000 raises error 6 and is skipped; 7 on the next line is still added.
  Lines lines = sweep("", "EF#NUMS.TXT#");
  EXPECT_EQ(head(lines, 8),
            (Lines{"Reading NUMS.TXT...", " -- Error 6 acurred in line  9215",
                   " --  Unrecoverable error  6 acurred on line 9215 in the BSWEEP subprogram", "Complete", "",
                   "Msg number(s) from file NUMS.TXT", listedNumber(" 7"), kNumbersExcluded}));
}

// The lists never lose an entry: what does not fit is counted and reported.
TEST_F(ExclusionsTest, FullListsKeepTheirEntries) {
  // 126 names leave room for 2 of A to D under kMaxExcludedNames (128). 1001 numbers leave 2 over
  // kMaxExcludedNumbers (999), and 2000 and 2001 then find the numbers list full.
  messages.addMessage(2);
  std::vector<std::string> names, numbers;
  for (int i = 1; i <= 126; ++i) names.push_back("NAME " + std::to_string(i));
  for (int i = 1; i <= 1001; ++i) numbers.push_back(std::to_string(i));
  addTextFile("NAMES.TXT", names);
  addTextFile("NUMS.TXT", numbers);
  Lines lines =
      sweepAll({"MSGS /MSG:REMOTE LOG/EF$NAMES.TXT$ EF#NUMS.TXT#", "MSGS /MSG:REMOTE/EL$A;B;C;D$ EL#2000;2001#"});
  // Two reports of 2: the file's last two numbers, then both numbers of the second Command's list.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), " -- Exclusion list full: 2 number(s) not added"), 2);
  EXPECT_TRUE(contains(lines, " -- Exclusion list full: 2 name(s) not added"));
  EXPECT_TRUE(logged(" -- Exclusion list full: 2 number(s) not added"));
  EXPECT_EQ(from(lines, "Msgs To: / From:", 4),
            (Lines{"Msgs To: / From:", listedName("A"), listedName("B"), kNamesExcluded}));
  // No "Msg number(s)" listing appears because the list added nothing.
  EXPECT_FALSE(contains(lines, "Msg number(s)"));  // the full list took none
}

}  // namespace
}  // namespace purge
