#include "purge/command.h"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/fake_platform.h"
#include "purge/bx_sweep.h"
#include "purge/core/trap.h"
#include "purge/messages/test_message_file.h"

namespace purge {
namespace {

TEST(SplitCommandTest, Pieces) {
  struct Case {
    const char* text;
    const char* fileSpec;
    const char* group1;
    const char* group2;
    const char* group3;
  } cases[] = {
      {"C:MESSAGES /MSG:DELD30 K LOG/EL#12;345#/NF(USERS)", "C:MESSAGES", "MSG:DELD30 K LOG", "EL#12;345#",
       "NF(USERS)"},
      {"USERS /USR:DELD90 K/10/100 (MESSAGES)", "USERS", "USR:DELD90 K", "10", "100 (MESSAGES)"},
      {"MSGS", "MSGS", "", "", ""},
      {"  MSGS  /MSG: ", "MSGS", "MSG: ", "", ""},  // groups are not trimmed
      {"MSGS/MSG:/", "MSGS", "MSG:", "", ""},
      {"MSGS/MSG://NF(A/B)/C", "MSGS", "MSG:", "", "NF(A/B)/C"},  // group3 keeps further "/"
      {"/MSG:", "", "MSG:", "", ""},
      {"", "", "", "", ""},
  };
  for (const Case& c : cases) {
    Command command = splitCommandText(c.text);
    EXPECT_EQ(command.fileSpec, c.fileSpec) << c.text;
    EXPECT_EQ(command.group1, c.group1) << c.text;
    EXPECT_EQ(command.group2, c.group2) << c.text;
    EXPECT_EQ(command.group3, c.group3) << c.text;
  }
}

TEST(SplitCommandTest, CommandTailFromTheWords) {
  EXPECT_EQ(makeCommandTail({"msgs", "/msg:deld30", "k"}), "MSGS /MSG:DELD30 K");
  EXPECT_EQ(makeCommandTail({"  c:msgs", "/msg:", "é"}), "C:MSGS /MSG: é");  // only a to z change
  EXPECT_EQ(makeCommandTail({"a  b "}), "A  B ");                            // inner and trailing blanks stay
  EXPECT_EQ(makeCommandTail({}), "");
}

// Runs bx-sweep on the fake platform and reads its console lines.
class BxSweepTest : public ::testing::Test {
 protected:
  dos::FakePlatform fake;
  // The exit status every run of the test must end with: 0 when all went
  // well, 1 when a Command failed or was not applied, 2 for the usage text.
  int expectedStatus = 0;

  void addFile(const std::string& name, const std::string& content) {
    fake.files[dos::FakePlatform::normalise(name)] = content;
  }
  void addMessageFile(const std::string& name) {
    TestMessageFile file;
    file.addMessage(3);
    addFile(name, file.bytes());
  }
  bool hasFile(const std::string& name) { return fake.files.count(dos::FakePlatform::normalise(name)) != 0; }
  std::string file(const std::string& name) { return fake.files[dos::FakePlatform::normalise(name)]; }

  std::string run(const std::string& tail) {
    std::istringstream words(tail);
    std::vector<std::string> arguments;
    for (std::string word; words >> word;) arguments.push_back(word);
    fake.output.clear();
    EXPECT_EQ(runBxSweep(fake, arguments), expectedStatus);
    return fake.output;
  }
  // The remote lines of a run, start screen (16 lines) removed.
  std::vector<std::string> lines(const std::string& tail) {
    std::string output = run(tail);
    std::vector<std::string> result;
    size_t at = 0;
    for (size_t end; (end = output.find("\r\n", at)) != std::string::npos; at = end + 2)
      result.push_back(output.substr(at, end - at));
    if (at < output.size()) result.push_back(output.substr(at) + "<no line end>");
    EXPECT_GE(result.size(), 16u);
    result.erase(result.begin(), result.begin() + std::min<size_t>(16, result.size()));
    return result;
  }
  static std::vector<std::string> withUsage(std::vector<std::string> expected) {
    expected.insert(expected.end(), usageText().begin(), usageText().end());
    return expected;
  }
};

TEST_F(BxSweepTest, StartScreenShape) {
  expectedStatus = 1;  // a Command failed or was not applied
  std::string output = run("MSGS /MSG: REMOTE");
  std::vector<std::string> shown;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);) shown.push_back(line);
  ASSERT_GE(shown.size(), 16u);
  EXPECT_EQ(shown[0], std::string(kBanner) + "\r");
  for (int i = 1; i <= 14; ++i) EXPECT_EQ(shown[i] == "\r", i == 3 || i == 5 || i == 10) << "credits line " << i;
  EXPECT_EQ(shown[15], "\r");
}

TEST_F(BxSweepTest, NoCommandTailShowsTheUsage) {
  expectedStatus = 2;  // only the usage text was called for
  std::string output = run("");
  EXPECT_NE(output.find("BX-SWEEP   v3.1\n"), std::string::npos);
  EXPECT_NE(output.find("Usage:    BX-SWEEP filespec"), std::string::npos);
}

TEST_F(BxSweepTest, MissingMessageFileStopsTheCommand) {
  expectedStatus = 1;  // a Command failed or was not applied
  EXPECT_EQ(lines("MSGS /MSG:DELD30 REMOTE"), withUsage({"", "The file  MSGS  not found", ""}));
  EXPECT_FALSE(hasFile("MSGS"));
}

TEST_F(BxSweepTest, CommandWordMissingOrDoubledDoesNothing) {
  expectedStatus = 2;  // only the usage text was called for
  addMessageFile("MSGS");
  const std::string before = file("MSGS");
  EXPECT_EQ(lines("MSGS /DELD30 REMOTE"), withUsage({}));
  EXPECT_EQ(lines("MSGS /MSG:USR: REMOTE"), withUsage({}));
  EXPECT_EQ(file("MSGS"), before);
}

TEST_F(BxSweepTest, MissingUsersFileForTheNameComparison) {
  expectedStatus = 1;  // a Command failed or was not applied
  addMessageFile("MSGS");
  std::vector<std::string> shown = lines("MSGS /MSG:ABORT REMOTE//NF(USERS)");
  ASSERT_GE(shown.size(), 3u);
  EXPECT_EQ(shown[0], "");
  EXPECT_EQ(shown[1], "User file compare .. Improper command format or file not found");
  EXPECT_EQ(shown[2].rfind("Purging  MSGS  with  B-SWEEP v3.1  compiled  03-04-1989", 0), 0u);  // the purge runs
  EXPECT_EQ(shown.back(), usageText().back());
  EXPECT_FALSE(hasFile("USERS"));
}

TEST_F(BxSweepTest, MissingMessageFileOfAUserCommand) {
  expectedStatus = 1;  // a Command failed or was not applied
  addFile("USERS", std::string(256, ' '));
  std::vector<std::string> shown = lines("USERS /USR:DELD90 REMOTE//100 (MSGS)");
  ASSERT_GE(shown.size(), 2u);
  EXPECT_EQ(shown[0], "");
  EXPECT_EQ(shown[1], "Msg file update .. Improper command format or file not found");
  EXPECT_FALSE(hasFile("MSGS"));
}

TEST_F(BxSweepTest, ClosingParenthesisBeforeTheOpeningOneNamesNoFile) {
  expectedStatus = 1;  // a Command failed or was not applied
  addMessageFile("MSGS");
  addMessageFile("OLDUSERS");
  // The previous Command's users file must not be taken instead.
  std::vector<std::string> shown = lines("MSGS /MSG:ABORT REMOTE//)NF(OLDUSERS");
  ASSERT_GE(shown.size(), 2u);
  EXPECT_EQ(shown[1], "User file compare .. Improper command format or file not found");
  addFile("USERS", std::string(256, ' '));
  shown = lines("USERS /USR:DELD90 REMOTE//100 )MSGS(");
  ASSERT_GE(shown.size(), 2u);
  EXPECT_EQ(shown[1], "Msg file update .. Improper command format or file not found");
}

TEST_F(BxSweepTest, ControlFileRunsEveryLine) {
  expectedStatus = 1;  // a Command failed or was not applied
  addFile("RUN.CTL", "msgs /msg:deld30 remote\r\n\r\nother /msg: remote\r\n");
  std::vector<std::string> shown = lines("RUN.CTL /REMOTE");
  // Lower case matches after the capitals; the empty line has no command word
  // and, without REMOTE, its output (the line between Commands) is the screen's.
  EXPECT_EQ(shown, withUsage({"", "The file  MSGS  not found", "", "", "\n", "The file  OTHER  not found", ""}));
}

TEST_F(BxSweepTest, ControlFileWithoutLinesRunsNothing) {
  addFile("RUN.CTL", "");
  EXPECT_EQ(lines("RUN.CTL /REMOTE"), std::vector<std::string>{});
}

TEST_F(BxSweepTest, MissingControlFile) {
  expectedStatus = 1;  // a Command failed or was not applied
  EXPECT_EQ(lines("RUN.CTLX /REMOTE"), withUsage({"", "BX-SWEEP CONTROL file  RUN.CTLX  not found", ""}));
}

TEST_F(BxSweepTest, RemoteOnTheControlFileTailIsForTheBannerOnly) {
  expectedStatus = 1;  // a Command failed or was not applied
  addFile("RUN.CTL", "MSGS /MSG:\r\n");
  std::string output = run("RUN.CTL /REMOTE");
  EXPECT_NE(output.find(std::string(kBanner) + "\r\n"), std::string::npos);
  EXPECT_NE(output.find("The file  MSGS  not found\n"), std::string::npos);  // screen transcript
  EXPECT_EQ(output.find("The file  MSGS  not found\r\n"), std::string::npos);
}

TEST_F(BxSweepTest, ControlFileLineOver255CharactersIsNotRun) {
  expectedStatus = 1;  // a Command failed or was not applied
  addMessageFile("MSGS");
  std::string longLine = "MSGS /MSG:DELD30 REMOTE" + std::string(240, ' ') + "//NF(USERS)";
  addFile("RUN.CTL", longLine + "\r\nNONE /MSG: REMOTE\r\n");
  std::vector<std::string> shown = lines("RUN.CTL /REMOTE");
  EXPECT_EQ(shown, withUsage({"BX-SWEEP CONTROL file line 1 is over 255 characters long and was not run", "", "",
                              "The file  NONE  not found", ""}));
}

TEST_F(BxSweepTest, ControlFileOver75LinesRunsTheFirst75AndSaysSo) {
  expectedStatus = 1;  // a Command failed or was not applied
  std::string control;
  for (int i = 1; i <= 77; ++i) control += "F" + std::to_string(i) + " /MSG: REMOTE\r\n";
  addFile("RUN.CTL", control);
  std::vector<std::string> shown = lines("RUN.CTL /REMOTE");
  ASSERT_GE(shown.size(), 2u);
  EXPECT_EQ(shown[0], "BX-SWEEP CONTROL file  RUN.CTL  holds 77 lines; lines 76 on will not be run");
  std::string all;
  for (const std::string& line : shown) all += line + "\n";
  EXPECT_NE(all.find("The file  F75  not found"), std::string::npos);
  EXPECT_EQ(all.find("The file  F76  not found"), std::string::npos);
}

TEST_F(BxSweepTest, LogBlocksOfTwoCommands) {
  expectedStatus = 1;  // a Command failed or was not applied
  addFile("RUN.CTL", "MSGS /MSG: LOG REMOTE\r\nUSERS/USR: LOG REMOTE/5\r\nX /MSG: REMOTE\r\n");
  run("RUN.CTL");
  EXPECT_EQ(file("B-SWEEP.LOG"),
            "14:05:09 ON 03-04-1989\r\nRUN.CTL\r\nMSGS /MSG: LOG REMOTE / /\r\nThe file  MSGS  not found\r\n \r\n"
            "14:05:09 ON 03-04-1989\r\nRUN.CTL\r\nUSERS /USR: LOG REMOTE /5 /\r\nThe file  USERS  not found\r\n \r\n");
}

TEST_F(BxSweepTest, LogAppendsToWhatIsThere) {
  expectedStatus = 1;  // a Command failed or was not applied
  addFile("B-SWEEP.LOG", "earlier\r\n");
  fake.clock.hundredths = 50;  // rounded to the next second
  run("MSGS /MSG:LOG");
  EXPECT_EQ(file("B-SWEEP.LOG"),
            "earlier\r\n14:05:10 ON 03-04-1989\r\nMSGS /MSG:LOG\r\nMSGS /MSG:LOG / /\r\n"
            "The file  MSGS  not found\r\n \r\n");
}

TEST_F(BxSweepTest, LogThatCannotBeOpenedEndsTheCommand) {
  expectedStatus = 1;  // a Command failed or was not applied
  addMessageFile("MSGS");
  fake.fault(dos::FakeCall::open).failAt = 1;
  fake.fault(dos::FakeCall::open).error = dos::kDiskFull;
  EXPECT_EQ(lines("MSGS /MSG:LOG REMOTE"), withUsage({"", "-- Unexspected error 61 acurred in line 2020", ""}));
  EXPECT_FALSE(hasFile("B-SWEEP.LOG"));
}

TEST_F(BxSweepTest, LogThatCannotBeWrittenIsReportedWithoutEnd) {
  expectedStatus = 1;                           // a Command failed or was not applied
  fake.fault(dos::FakeCall::write).failAt = 1;  // the first log line
  std::vector<std::string> shown = lines("MSGS /MSG:LOG REMOTE");
  ASSERT_GE(shown.size(), 3u);
  EXPECT_EQ(shown[1], "-- Unexspected error 61 acurred in line 3995");
}

TEST_F(BxSweepTest, EmptyLineBetweenCommandsOnly) {
  expectedStatus = 1;  // a Command failed or was not applied
  addFile("RUN.CTL", "A /MSG: REMOTE\r\nB /MSG: REMOTE\r\n");
  std::string output = run("RUN.CTL /REMOTE");
  EXPECT_NE(output.find("The file  A  not found\r\n\r\n\r\n\r\nThe file  B  not found\r\n\r\n          ---"),
            std::string::npos);
}

TEST(ErrorTrapTest, MessageChoice) {
  RunState state;
  state.command.group1 = "MSG:";
  state.command.fileSpec = "RUN.CTL";
  state.files.messages.name = "MSGS";
  state.files.users.name = "USERS";
  struct Case {
    int number, location;
    const char* message;
  } cases[] = {
      {53, 2000, "The file  MSGS  not found"},
      {70, 2000, "The file  MSGS  not found"},  // the location decides, not the number
      {53, 1997, "BX-SWEEP CONTROL file  RUN.CTL  not found"},
      {67, 0, "-- DOS Diskette directory full --"},
      {70, 3995, "-- DOS Diskette is write protected --"},
      {71, 2020, "-- Drive door is open or is missing a diskette --"},
      {72, 0, "-- DOS Diskette is not formatted --"},
      {61, 2020, "-- Unexspected error 61 acurred in line 2020"},
      {53, 2015, "-- Unexspected error 53 acurred in line 2015"},  // 2015 of a "MSG:" Command is step 5's
  };
  for (const Case& c : cases)
    EXPECT_EQ(trapMessage(state, c.number, static_cast<DriverTrap::Location>(c.location)), c.message);
  state.command.group1 = "USR:";
  EXPECT_EQ(trapMessage(state, 53, DriverTrap::openUsers), "The file  USERS  not found");
}

TEST(ErrorTrapTest, PassesOverTheRebuildAndAMissedUserSlot) {
  dos::FakePlatform fake;
  RunState state;
  state.platform = &fake;
  common::consoleOpen(state.console, fake, common::ScreenKind::lines, 24);
  report(SilentTrap{state}, SilentTrap::rebuild, dos::kDiskFull);
  report(DriverTrap{state}, DriverTrap::userLookupRead, dos::kBadRecordNumber);
  common::consoleClose(state.console);
  EXPECT_FALSE(state.flags.showUsage);
  EXPECT_FALSE(state.flags.commandFailed);
  EXPECT_EQ(fake.output, "");
}

}  // namespace
}  // namespace purge
