// Report-only runs on the fake: the same screen, decisions and status as a
// real run, the log lines and the report after them, and no file changed;
// the understood line and its warnings.
#include "purge/dry_report.h"

#include <gtest/gtest.h>

#include "platform/fake_platform.h"
#include "purge/bx_sweep.h"
#include "purge/command.h"
#include "purge/messages/test_message_file.h"
#include "purge/users/test_users_file.h"

namespace purge {
namespace {

// Each case fixes the exact understood text for one split Command: the file, the command word, the
// days, the options of each group, and the three raw groups. An over-limit count such as EXPR99999
// is shown with error 6 instead of a value.
TEST(UnderstoodTest, WhatACommandWasUnderstoodAs) {
  struct Case {
    const char* text;
    const char* understood;
  } cases[] = {
      {"C:MESSAGES /MSG:DELD30 K LOG",
       "understood: file \"C:MESSAGES\"; MSG:; days 30; group 1: LOG K; group 2: -; group 3: -; groups as split "
       "\"MSG:DELD30 K LOG\" \"\" \"\""},
      {"MSGS /MSG:SCAN EXPM0900 EXPR04000 RCVR PIP ABORT IN/CHR$(42) EF$NAMES/NF NT(USERS)",
       "understood: file \"MSGS\"; MSG:; no days; group 1: PIP ABORT SCAN EXPM 900 EXPR 4000 RCVR IN; group 2: CHR$( "
       "42 EF$; group 3: NF NT users file \"USERS\"; groups as split \"MSG:SCAN EXPM0900 EXPR04000 RCVR PIP ABORT IN\" "
       "\"CHR$(42) EF$NAMES\" \"NF NT(USERS)\""},
      {"USERS /USR:DELD1000 REMOTE/10/100 (MSGS)",
       "understood: file \"USERS\"; USR:; days 100; group 1: REMOTE; minimum logon security 10; exempt security 100; "
       "message file \"MSGS\"; groups as split \"USR:DELD1000 REMOTE\" \"10\" \"100 (MSGS)\""},
      {"MSGS /MSG:EXPR99999",
       "understood: file \"MSGS\"; MSG:; no days; group 1: EXPR (over the 16-bit limit: error "
       "6); group 2: -; group 3: -; groups as split \"MSG:EXPR99999\" \"\" \"\""},
      {"MSGS /DELD30",
       "understood: file \"MSGS\"; no command word (MSG: or USR:); days 30; group 1: -; groups as "
       "split \"DELD30\" \"\" \"\""},
  };
  for (const Case& c : cases) EXPECT_EQ(understoodText(splitCommandText(c.text)), c.understood) << c.text;
}

// The cases show options found inside longer words: KEEP gives K, NOTE gives NO, and LOGIN gives
// LOG and IN under MSG: but only LOG under USR:. A group-1 option that begins group 2 or 3 is
// warned of because it is not read there. The last three cases, with options joined to DELD's
// digits or in their proper groups, expect no warning.
TEST(UnderstoodTest, OptionsLikelyNotMeantAreWarnedOf) {
  struct Case {
    const char* text;
    std::vector<std::string> warnings;
  } cases[] = {
      {"MSGS /MSG: /DELD30 /K",
       {"group 2 \"DELD30\" begins with DELD, an option of group 1, which is not read from group 2",
        "group 3 \"K\" begins with K, an option of group 1, which is not read from group 3"}},
      {"MSGS /MSG:DELD30 KEEP", {"K is read from the word KEEP in group 1 \"MSG:DELD30 KEEP\""}},
      {"MSGS /MSG:DELD30 NOTE", {"NO is read from the word NOTE in group 1 \"MSG:DELD30 NOTE\""}},
      {"MSGS /MSG:LOGIN",
       {"LOG is read from the word LOGIN in group 1 \"MSG:LOGIN\"",
        "IN is read from the word LOGIN in group 1 \"MSG:LOGIN\""}},
      {"USERS /USR:LOGIN/10/100", {"LOG is read from the word LOGIN in group 1 \"USR:LOGIN\""}},
      {"MSGS /MSG:DELD30K LOG REMOTE", {}},
      {"USERS /USR:DELD90LOG/10/100 (MSGS)", {}},
      {"MSGS /MSG:DELD30/EL#1,2#/NF(USERS)", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(commandWarnings(splitCommandText(c.text)), c.warnings) << c.text;
}

// A real run shows the line before every Command, and where the screen is
// drawn on a terminal only before a warning; stdout never changes.
TEST(UnderstoodTest, RealRunsShowItAndStdoutNeverChanges) {
  TestMessageFile messages;
  messages.addMessage(2, "03-01-89");
  const std::string understood = "bx-sweep: understood: file \"MSGS\"; MSG:; days 30; group 1: K";
  const std::string warning = "bx-sweep: warning: K is read from the word KEEP in group 1 \"MSG:DELD30 KEEP\"";
  struct Case {
    const char* tail;
    bool terminal;
    std::vector<std::string> starts;  // the beginnings of the stderr lines
  };
  // Off a terminal the understood line is always written. On a terminal it is written only
  // together with a warning.
  const Case cases[] = {
      {"MSGS /MSG:DELD30 K", false, {understood}},
      {"MSGS /MSG:DELD30 K", true, {}},
      {"MSGS /MSG:DELD30 KEEP", false, {understood, warning}},
      {"MSGS /MSG:DELD30 KEEP", true, {understood, warning}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tail) + (c.terminal ? " on a terminal" : ""));
    dos::FakePlatform checked;
    checked.files["C:\\MSGS"] = messages.bytes();
    checked.terminal = c.terminal;
    runBxSweep(checked, {c.tail});
    // The counts must match before the loop indexes both lists. Then rfind at position 0 tests
    // that each line begins with its expected start.
    ASSERT_EQ(checked.diagnostics.size(), c.starts.size());
    for (size_t i = 0; i < c.starts.size(); ++i) EXPECT_EQ(checked.diagnostics[i].rfind(c.starts[i], 0), 0u);
    // Whatever goes to standard error, the screen output never carries the understood line but
    // still shows the file name.
    EXPECT_EQ(checked.output.find("understood"), std::string::npos);
    EXPECT_NE(checked.output.find("MSGS"), std::string::npos);
  }
}

// Two fakes hold the same files: the real run may change real, while the report-only run must
// leave dry exactly as it was.
struct ReportOnlyTest : ::testing::Test {
  dos::FakePlatform dry, real;

  void put(const std::string& name, const std::string& bytes) {
    // Both fakes get the same bytes under the same normalised key.
    dry.files[dos::FakePlatform::normalise(name)] = real.files[dos::FakePlatform::normalise(name)] = bytes;
  }
  // Runs the tail both ways; checks the status, the screen and the log
  // lines against the real run, and that the dry side's files did not
  // change. Gives what followed the screen and the log lines.
  std::string compare(const std::string& tail, bool json = false) {
    // Both sides start from the files put there.
    real.files = dry.files;
    // real is reset to dry's files on every call, since an earlier compare may have changed real's
    // files but never dry's.
    real.output.clear();
    dry.output.clear();
    dry.log.clear();
    const auto before = dry.files;
    // The log lines this run adds are whatever lies past the earlier log's length in the real
    // run's log file.
    const std::string earlierLog = before.count("C:\\B-SWEEP.LOG") ? before.at("C:\\B-SWEEP.LOG") : "";
    const int realStatus = runBxSweep(real, {tail});
    const int dryStatus = runBxSweepReportOnly(dry, {tail}, json);
    EXPECT_EQ(dryStatus, realStatus) << tail;
    EXPECT_EQ(dry.files, before) << tail;
    // Besides the files being equal, the dry fake's call log must hold no write, rename or remove
    // call.
    for (const std::string& call : dry.log) {
      EXPECT_TRUE(call.rfind("write", 0) != 0 && call.rfind("rename", 0) != 0 && call.rfind("remove", 0) != 0)
          << tail << ": " << call;
    }
    // The dry output must be the real output, then exactly the new log lines, then the report;
    // what follows both is returned.
    EXPECT_EQ(dry.output.substr(0, real.output.size()), real.output) << tail;
    const std::string log =
        real.files.count("C:\\B-SWEEP.LOG") ? real.files["C:\\B-SWEEP.LOG"].substr(earlierLog.size()) : "";
    EXPECT_EQ(dry.output.substr(real.output.size(), log.size()), log) << tail;
    return dry.output.substr(real.output.size() + log.size());
  }
};

TEST_F(ReportOnlyTest, MessagePurgeInCopyModeAndPackedInPlace) {
  TestMessageFile file;
  // The report expects the killed message 2 and message 4711, dated over 30 days back, to go; the
  // other two stay. The earlier log line checks that only the lines appended by this run are
  // compared.
  file.addMessage(2, "03-01-89");
  file.killMessage(file.addMessage(3, "03-01-89"));
  file.addMessage(2, "01-01-89", 4711);
  file.addMessage(2, "03-02-89");
  put("MSGS", file.bytes());
  put("b-sweep.log", "an earlier run\r\n");
  for (const char* tail : {"MSGS /MSG:DELD30 K LOG", "MSGS /MSG:DELD30 PIP LOG"}) {
    SCOPED_TRACE(tail);
    const std::string report = compare(tail);
    EXPECT_EQ(report,
              "-- Report only: no file was written. What the run would have done: --\n"
              "Command 1: " +
                  std::string(tail) + "\n  MSGS: " + std::to_string(file.bytes().size()) + " bytes before, " +
                  std::to_string(file.bytes().size()) +
                  " bytes after\n"
                  "  message 2 would go: msg has been killed\n"
                  "  message 4711 would go: msg is over 30 days old\n"
                  "  2 messages would go\n");
    // With K the real run keeps no .OLD backup in either mode.
    EXPECT_EQ(real.files.count("C:\\MSGS.OLD"), 0u);
  }
  // In copy mode the new file replaced the old one; the overlay saw the same
  // sizes, and the real run kept no backup (K).
  EXPECT_EQ(dry.files.count("C:\\MSGS.NEW"), 0u);
}

TEST_F(ReportOnlyTest, UserPurgeRebuiltAndInPlaceAsJson) {
  TestUsersFile users(20);
  users.addUser({"ACTIVE USER", 50, "03-01-89"});
  users.addUser({"GONE USER \xe9", 50, "01-01-88"});
  users.addUser({"EXEMPT USER", 200, "01-01-80"});
  put("USERS", users.bytes());
  for (const char* tail : {"USERS /USR:DELD90 LOG/10/100", "USERS /USR:DELD90 PIP/10/100"}) {
    SCOPED_TRACE(tail);
    const std::string report = compare(tail, true);
    const size_t firstLineEnd = report.find('\n');
    ASSERT_NE(firstLineEnd, std::string::npos);
    EXPECT_EQ(report.substr(0, firstLineEnd),
              "{\"type\":\"command\",\"command\":1,\"text\":\"" + std::string(tail) +
                  "\",\"purge\":\"users\",\"file\":\"USERS\",\"bytesBefore\":2560,\"bytesAfter\":2560,\"removed\":1}");
    const std::string user = report.substr(firstLineEnd + 1);
    EXPECT_NE(user.find("{\"type\":\"user\",\"command\":1,\"slot\":"), std::string::npos) << user;
    EXPECT_NE(user.find("\"name\":\"GONE USER \\u00e9\",\"class\":\"427 days since 01-01-88\"}\n"), std::string::npos)
        << user;
  }
}

TEST_F(ReportOnlyTest, SeveralCommandsSeeEachOthersChanges) {
  TestMessageFile file;
  file.killMessage(file.addMessage(2, "03-01-89"));
  file.addMessage(2, "03-01-89");
  put("MSGS", file.bytes());
  // The four Commands run in order against one dry fake, so each later Command must see the
  // earlier ones' effects even though no file is written.
  put("RUN.CTL", "MSGS /MSG:RCVR LOG\r\nMSGS /MSG:SCAN LOG\r\nMSGS /MSG:DELD30 K\r\nNONE /MSG:\r\n");
  const std::string report = compare("RUN.CTL");
  // The recovery of the first Command is seen by the scan of the second;
  // the third has nothing killed left to purge; the fourth finds no file.
  EXPECT_NE(report.find("Command 3: MSGS /MSG:DELD30 K\n  MSGS: "), std::string::npos) << report;
  EXPECT_NE(report.find("  0 messages would go\nCommand 4: NONE /MSG:\n  NONE: no file before, no file after\n"),
            std::string::npos)
      << report;
  EXPECT_NE(real.output.find("Msg # 1 recovered"), std::string::npos);
}

TEST(ReportParseTest, OnlyRemovalsAreTaken) {
  // The name is 31 bytes of padded text. Only the two Purged lines are taken: the copied lines and
  // the summary line are skipped, the user name loses its padding, and the class keeps its inner
  // blanks.
  const std::string name = "JOHN SMITH" + std::string(21, ' ');
  const std::string logged =
      "Msg #*  12          Purged...   msg has been killed\n"
      "Msg #   13 Copied...\n"
      "MSGS: 1 Act, 99 Avl, 1 Purged.  MSG RECS: 10 Avl, 2 Used, 2 RPM\n"
      "7: " +
      name +
      "      Purged...  120 days since 01-02-89\n"
      "8: " +
      name + " Copied...    to pos#  8,  1 srch(s)\n";
  const std::vector<RemovedMessage> messages = removedMessages(logged);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].number, "12");
  EXPECT_EQ(messages[0].mark, '*');
  EXPECT_EQ(messages[0].reason, "msg has been killed");
  const std::vector<RemovedUser> users = removedUsers(logged);
  ASSERT_EQ(users.size(), 1u);
  EXPECT_EQ(users[0].slot, 7);
  EXPECT_EQ(users[0].name, "JOHN SMITH");
  EXPECT_EQ(users[0].userClass, "120 days since 01-02-89");
}

}  // namespace
}  // namespace purge
