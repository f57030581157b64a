/*
 * Tests defmorph in two layers: first the pure functions that parse the command tail, match
 * entry-screen version answers and pick failure messages, then whole runs of runDefmorph on a
 * FakePlatform. A run is driven by queuing keys in platform.keys and files in platform.files. The
 * screen comes back as 25-row dumps in platform.output, and the fake's call log, lock set and
 * per-call fault counters show how the new file was made and moved into place. Most run tests
 * check that a failure leaves any old output unchanged and no temporary file or lock behind.
 */
#include "confconvert/defmorph.h"

#include <gtest/gtest.h>

#include "common/console.h"
#include "confconvert/config_file.h"
#include "platform/fake_platform.h"

namespace confconvert {
namespace {

// Words are upper-cased, and words after the third are ignored; the version must equal one table
// name exactly. Fields filled before a rejection stay set, so "old.cfg 17.2B" keeps index 11.
// "17.2" passes the length check but is not found between blanks, while "1D" fails the length
// check.
TEST(CommandLine, ModesAndWords) {
  struct Case {
    const char* tail;
    StartMode mode;
    const char* input;
    int version;
    const char* output;
  };
  const Case cases[] = {
      {"", StartMode::interactive, "", 0, ""},
      {"   ", StartMode::interactive, "", 0, ""},
      {"old.cfg 17.2b new.cfg", StartMode::batch, "OLD.CFG", 11, "NEW.CFG"},
      {"  a   14.1D   b  extra words", StartMode::batch, "A", 1, "B"},
      {"a 16.1A b", StartMode::batch, "A", 5, "B"},
      {"old.cfg 17.2B", StartMode::rejected, "OLD.CFG", 11, ""},
      {"old.cfg", StartMode::rejected, "OLD.CFG", 0, ""},
      {"old.cfg 17.2 new.cfg", StartMode::rejected, "OLD.CFG", 0, ""},
      {"old.cfg 17.2X new.cfg", StartMode::rejected, "OLD.CFG", 0, ""},
      {"old.cfg 1D 15 new.cfg", StartMode::rejected, "OLD.CFG", 0, ""},
      {"old.cfg D15.1 new.cfg", StartMode::rejected, "OLD.CFG", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tail);
    ConversionRequest request;
    TokenState tokens;
    EXPECT_EQ(parseCommandLine(c.tail, request, tokens), c.mode);
    EXPECT_EQ(request.inputName, c.input);
    EXPECT_EQ(request.versionIndex, c.version);
    EXPECT_EQ(request.outputName, c.output);
  }
}

TEST(VersionAnswer, FiveCharactersFoundAnywhereInTheTable) {
  struct Case {
    const char* answer;
    int index;
  };
  // An answer may start anywhere in the table, and the index is its 0-based position divided by 6,
  // plus 1. "D 15." begins at 5, giving 1; "7.2B " begins at 62, giving 11; " 17.1" begins at the
  // blank at 30, giving 6.
  const Case cases[] = {
      {"14.1D", 1},  {"17.2b", 11}, {"15.1c", 4},  {"17.2", 0},  {"17.2X", 0},
      {"17.2BB", 0}, {"D 15.", 1},  {"7.2B ", 11}, {" 17.1", 6}, {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(versionIndexOfAnswer(c.answer), c.index) << c.answer;
  for (int v = 1; v <= 11; ++v) EXPECT_EQ(versionIndexOfAnswer(versionName(v)), v);
}

TEST(FailureMessage, ChosenByTheStep) {
  struct Case {
    int step, code, version;
    const char* message;
  };
  // Step 1010 names the expected version, and steps 4000 to 5000 share one message. Other steps
  // give the code and the step, each number with a leading blank from formatInteger, hence the
  // double blanks.
  const Case cases[] = {
      {1000, 53, 1, "ERROR: COULD NOT OPEN INPUT FILE - EXECUTION CANCELLED"},
      {1010, 62, 5, "ERROR READING FILE (Probably not version 16.1A)"},
      {1010, 13, 11, "ERROR READING FILE (Probably not version 17.2B)"},
      {3000, 76, 1, "ERROR: COULD NOT OPEN OUTPUT FILE - EXECUTION CANCELLED"},
      {4000, 61, 1, "ERROR: COULD NOT WRITE OUTPUT FILE - EXECUTION CANCELLED"},
      {4980, 61, 1, "ERROR: COULD NOT WRITE OUTPUT FILE - EXECUTION CANCELLED"},
      {5000, 61, 1, "ERROR: COULD NOT WRITE OUTPUT FILE - EXECUTION CANCELLED"},
      {2300, 14, 1, "ERROR  14 OCCURRED IN LINE  2300 - EXECUTION CANCELLED"},
      {1020, 7, 1, "ERROR  7 OCCURRED IN LINE  1020 - EXECUTION CANCELLED"},
  };
  for (const Case& c : cases) EXPECT_EQ(failureMessage(c.step, c.code, c.version), c.message) << c.step;
}

// ---- Whole runs on the fake platform.

// A 17.2B file: text item n is "I<n>", numbers are n.
std::string file172() {
  // Every item of every type is set to its own number, so the converted file shows where each
  // value went; item 1 carries the version text.
  ConfigItems c;
  for (int item = 1; item <= kItemCount; ++item) {
    text(c, item) = "I" + std::to_string(item);
    integer(c, item) = static_cast<int16_t>(item);
    single(c, item) = static_cast<float>(item);
  }
  text(c, 1) = "17.2B";
  integer(c, 251) = 0;
  std::string out;
  // Lines end with CR LF, as in a DOS file.
  for (int line = 1; line <= kLineCount; ++line) out += formatLine(c, line) + "\r\n";
  return out;
}

struct RunTest : ::testing::Test {
  dos::FakePlatform platform;

  // Each run starts with the 17.2B input in place; normalise gives keys such as "C:\OLD.CFG".
  void SetUp() override { put("OLD.CFG", file172()); }
  void put(const std::string& name, const std::string& bytes) {
    platform.files[dos::FakePlatform::normalise(name)] = bytes;
  }
  bool has(const std::string& name) { return platform.files.count(dos::FakePlatform::normalise(name)) != 0; }
  std::string file(const std::string& name) { return platform.files[dos::FakePlatform::normalise(name)]; }
  // Keys as typed; in a piped run each line ends with LF.
  void type(std::string_view keys) {
    for (char c : keys) platform.keys.push_back(static_cast<unsigned char>(c));
  }
  int run(const std::vector<std::string>& arguments = {}) { return runDefmorph(platform, arguments); }

  // The full-screen dumps of the transcript, each 25 rows of UTF-8 text.
  std::vector<std::vector<std::string>> screens() {
    // The first dump starts the list. A separator line must follow every full dump, and the last
    // dump must be complete.
    std::vector<std::vector<std::string>> all(1);
    size_t start = 0;
    for (size_t end; (end = platform.output.find('\n', start)) != std::string::npos; start = end + 1) {
      std::string line = platform.output.substr(start, end - start);
      if (all.back().size() == 25) {
        EXPECT_EQ(line, common::kDumpSeparator);
        all.emplace_back();
        continue;
      }
      all.back().push_back(line);
    }
    EXPECT_EQ(all.back().size(), 25u);
    return all;
  }
  // Rows count from 1 in the last dump; row 17 is the status line where failures appear.
  std::string lastRow(int row) { return screens().back()[static_cast<size_t>(row - 1)]; }
  bool anyScreenShows(std::string_view text) { return platform.output.find(text) != std::string::npos; }
  // Files other than the input and the output: none may stay behind.
  std::vector<std::string> strayFiles() {
    std::vector<std::string> stray;
    for (const auto& [name, bytes] : platform.files)
      if (name != "C:\\OLD.CFG" && name != "C:\\NEW.CFG") stray.push_back(name);
    return stray;
  }
};

const std::string kFrameLeft = "    \u2551";  // four blanks and the left edge in column 5

TEST_F(RunTest, InteractiveRunConvertsTheFile) {
  // The first newline is the key the title waits for, followed by the three fields and the
  // confirmation.
  type("\nold.cfg\n17.2B\nnew.cfg\ny\n");
  EXPECT_EQ(run(), 0);
  ASSERT_TRUE(has("NEW.CFG"));
  EXPECT_EQ(file("NEW.CFG").substr(0, 20), "\"17.3\",\"I2\",\"I3\",\"I4");
  EXPECT_NE(file("NEW.CFG").find(",\"FIDX.DEF\",\"LIDX.DEF\","), std::string::npos) << "item 33 names no drive";
  auto all = screens();
  ASSERT_EQ(all.size(), 6u) << "a dump at the key, the three fields, the confirmation, and the end";
  const auto& title = all[0];
  EXPECT_EQ(
      title[0], "    \u2554" + std::string() + [] {
        std::string s;
        for (int i = 0; i < 67; ++i) s += "\u2550";
        return s;
      }() + "\u2557");
  EXPECT_EQ(title[1], kFrameLeft + " " + "           VORLAND VERSION 17.3 CONFIGURATION CONVERSION          \u2551");
  EXPECT_EQ(title[7], kFrameLeft + std::string(67, ' ') + "\u2551") << "the sixth notice line is empty";
  // The status line is centred in the 67-column frame: 21 blanks, 25 characters, 21 blanks.
  EXPECT_EQ(title[16],
            kFrameLeft + std::string(21, ' ') + "Press any key to continue" + std::string(21, ' ') + "\u2551");
  EXPECT_EQ(title[17].substr(0, 7), "    \u255a");
  EXPECT_EQ(title[18], "");

  const auto& last = all.back();
  EXPECT_TRUE(last[9].starts_with(kFrameLeft + "   READING DATA....   "));
  EXPECT_TRUE(last[10].starts_with(kFrameLeft + "   CONVERTING DATA..."));
  EXPECT_TRUE(last[11].starts_with(kFrameLeft + "   WRITING DATA..."));
  EXPECT_TRUE(last[12].starts_with(kFrameLeft + "   FINISHED.   "));
  EXPECT_TRUE(strayFiles().empty());
}

TEST_F(RunTest, EntryScreenLabelsEndAtColumn30) {
  type("\nold.cfg\n17.2B\nnew.cfg\ny\n");
  run();
  auto all = screens();
  const auto& entry = all[3];  // waiting for the output name
  // Labels end at column 30 and the answer starts at column 32; typed answers show as typed, in
  // lower case.
  EXPECT_EQ(entry[3], kFrameLeft + "      Name of INPUT FILE: old.cfg" + std::string(34, ' ') + "\u2551");
  EXPECT_TRUE(entry[4].starts_with(kFrameLeft + "   Version of INPUT FILE: 17.2B "));
  EXPECT_EQ(entry[5], kFrameLeft + "     Name of OUTPUT file:" + std::string(42, ' ') + "\u2551");
  EXPECT_EQ(entry[1].find("VORLAND"), kFrameLeft.size() + 12) << "the title line stays";
  EXPECT_EQ(entry[2], kFrameLeft + std::string(67, ' ') + "\u2551") << "the notice is gone";
  EXPECT_TRUE(entry[16].find("Enter the name of the output VORLAND version 17.3 FILE") != std::string::npos);
  EXPECT_TRUE(all[4][7].starts_with(kFrameLeft + "   Is everything correct (Y or N)? "));
  EXPECT_EQ(all[4][16], kFrameLeft + std::string(67, ' ') + "\u2551") << "the status line is blanked";
}

TEST_F(RunTest, RefusedAnswersRingTheBellAndAskTheSameFieldAgain) {
  platform.terminal = true;
  // A terminal ends lines with CR, and "x" is the title key. The bell rings four times: for the
  // blank input name, "17.2", "17.2X" and the empty output name. "  17.2b  " is accepted once
  // trimmed.
  type("x   \rold.cfg\r17.2\r17.2X\r  17.2b  \r\rnew.cfg\rY\r");
  run();
  EXPECT_EQ(std::count(platform.output.begin(), platform.output.end(), '\a'), 4);
  ASSERT_TRUE(has("NEW.CFG"));
  EXPECT_EQ(file("NEW.CFG").substr(0, 7), "\"17.3\",");
}

TEST_F(RunTest, BackspaceEditsAnAnswer) {
  type("\nold.cfX\bg\n17.2B\nnew.cfg\ny\n");
  run();
  EXPECT_TRUE(has("NEW.CFG"));
}

TEST_F(RunTest, RefusedConfirmationAsksAllThreeFieldsAgain) {
  // Every answer not starting with Y or y refuses, the empty one too; "Yes" is accepted by its
  // first letter.
  for (const char* no : {"n", "N", "", "X", "no"}) {
    SCOPED_TRACE(no);
    platform.files.erase("C:\\NEW.CFG");
    platform.output.clear();
    type("\nold.cfg\n17.1A\nwrong.cfg\n" + std::string(no) + "\nold.cfg\n17.2B\nnew.cfg\nYes\n");
    run();
    EXPECT_TRUE(has("NEW.CFG"));
    EXPECT_FALSE(has("WRONG.CFG"));
    // Ten dumps: the title key, then three fields and a confirmation twice, then the end.
    EXPECT_EQ(screens().size(), 10u);
    EXPECT_TRUE(screens().back()[7].starts_with(kFrameLeft + "   Is everything correct (Y or N)? Yes   "))
        << "nothing of the first answer is left";
  }
}

TEST_F(RunTest, BatchStartPausesAboutFourSecondsThenConfirms) {
  platform.clockTicks = true;
  // The fake clock moves as it is read. From second 58 the pause ends at (58 + 4) mod 60 = 2, in
  // the next minute.
  platform.clock.second = 58;
  type("y\n");
  run({"old.cfg", "17.2b", "new.cfg"});
  EXPECT_EQ(platform.clock.second, 2);
  EXPECT_EQ(platform.clock.minute, 6);
  EXPECT_FALSE(anyScreenShows("Press any key"));
  auto first = screens()[0];
  EXPECT_TRUE(first[3].starts_with(kFrameLeft + "      Name of INPUT FILE: OLD.CFG "));
  EXPECT_TRUE(first[4].starts_with(kFrameLeft + "   Version of INPUT FILE: 17.2B "));
  EXPECT_TRUE(first[5].starts_with(kFrameLeft + "     Name of OUTPUT file: NEW.CFG "));
  EXPECT_TRUE(has("NEW.CFG"));
}

TEST_F(RunTest, BatchPauseEndsEvenWhenTheClockStands) {
  // With the clock standing still, the 5000 ms bound of the pause ends it.
  type("y\n");
  run({"old.cfg", "17.2b", "new.cfg"});
  EXPECT_TRUE(has("NEW.CFG"));
}

TEST_F(RunTest, BatchStartWithRefusedConfirmationAsksTheFields) {
  // "n" refuses the batch fields, so the typed ones, with 17.2A, are used and other.cfg is never
  // made.
  type("n\nold.cfg\n17.2A\nnew.cfg\ny\n");
  run({"old.cfg", "17.2b", "other.cfg"});
  EXPECT_TRUE(has("NEW.CFG"));
  EXPECT_FALSE(has("OTHER.CFG"));
}

TEST_F(RunTest, RejectedCommandLineReportsAndAsksEverything) {
  // Two words, a version too short and an unknown version each reject the tail. The error shows on
  // the first dump's status row, and the fields are then asked as in an interactive run.
  for (std::vector<std::string> words :
       {std::vector<std::string>{"old.cfg", "17.2B"}, {"old.cfg", "17.2", "x.cfg"}, {"old.cfg", "17.2X", "x.cfg"}}) {
    platform.output.clear();
    platform.files.erase("C:\\NEW.CFG");
    type("\nold.cfg\n17.2B\nnew.cfg\ny\n");
    run(words);
    EXPECT_NE(screens()[0][16].find("ERROR IN INPUT PARAMETERS -  Press any key to continue"), std::string::npos);
    EXPECT_TRUE(has("NEW.CFG"));
    EXPECT_FALSE(has("X.CFG"));
  }
}

TEST_F(RunTest, EndOfKeyboardEndsTheRunWithoutWriting) {
  // Each key string runs out at a different prompt, from the title key to the confirmation; the
  // run must exit 1 and write nothing.
  for (const char* keys : {"", "\n", "\nold.cfg\n", "\nold.cfg\n17.2B\n", "\nold.cfg\n17.2B\nnew.cfg\n", "\n\n\n"}) {
    SCOPED_TRACE(keys);
    type(keys);
    EXPECT_EQ(run(), 1);  // nothing was converted
    EXPECT_FALSE(has("NEW.CFG"));
    EXPECT_TRUE(strayFiles().empty());
  }
  // A batch start skips the key wait but still needs a confirmation, which the empty keyboard
  // never gives.
  EXPECT_EQ(run({"old.cfg", "17.2B", "new.cfg"}), 1);
  EXPECT_FALSE(has("NEW.CFG"));
}

TEST_F(RunTest, MissingInputFile) {
  type("\nnone.cfg\n17.2B\nnew.cfg\ny\n");
  run();
  EXPECT_NE(lastRow(17).find("ERROR: COULD NOT OPEN INPUT FILE - EXECUTION CANCELLED"), std::string::npos);
  // Step 1000 fails before the reading message is drawn.
  EXPECT_FALSE(anyScreenShows("READING DATA"));
  EXPECT_FALSE(has("NEW.CFG"));
}

TEST_F(RunTest, ShortFileIsProbablyAnotherVersion) {
  std::string whole = file172();
  // Half a file ends the reading at step 1010, whose message names the version typed.
  put("OLD.CFG", whole.substr(0, whole.size() / 2));
  type("\nold.cfg\n16.1a\nnew.cfg\ny\n");
  run();
  EXPECT_NE(lastRow(17).find("ERROR READING FILE (Probably not version 16.1A)"), std::string::npos);
  EXPECT_FALSE(anyScreenShows("CONVERTING DATA"));
  EXPECT_FALSE(has("NEW.CFG"));
  EXPECT_TRUE(strayFiles().empty());
}

TEST_F(RunTest, OutputThatCannotBeCreated) {
  platform.fault(dos::FakeCall::open).failAt = 2;  // the input opens, the new file does not
  type("\nold.cfg\n17.2B\nnew.cfg\ny\n");
  run();
  EXPECT_NE(lastRow(17).find("ERROR: COULD NOT OPEN OUTPUT FILE - EXECUTION CANCELLED"), std::string::npos);
  EXPECT_FALSE(has("NEW.CFG"));
  EXPECT_TRUE(strayFiles().empty());
}

// A failed write or a failed exchange leaves the old output as it was and no
// temporary file behind.
TEST_F(RunTest, FailedWritingLeavesTheOldOutputUntouched) {
  struct Case {
    const char* what;
    int failWriteAt, failRenameAt;
    bool canExchange;
  };
  // Without an exchange, the failed exchange is rename call 1, the backup
  // link 2 and the replacement 3.
  for (Case c :
       {Case{"first write", 1, 0, true}, Case{"a later write", 9, 0, true}, Case{"exchanging the names", 0, 1, true},
        Case{"linking the backup", 0, 2, false}, Case{"moving the new file in", 0, 3, false}}) {
    SCOPED_TRACE(c.what);
    put("NEW.CFG", "OLD CONTENT\r\n");
    platform.fault(dos::FakeCall::write).failAt = c.failWriteAt;
    platform.fault(dos::FakeCall::rename).failAt = c.failRenameAt;
    platform.canExchange = c.canExchange;
    // Call counts are reset so that failAt counts from this case's first call.
    platform.fault(dos::FakeCall::write).calls = platform.fault(dos::FakeCall::rename).calls = 0;
    platform.output.clear();
    type("\nold.cfg\n17.2B\nnew.cfg\ny\n");
    run();
    EXPECT_NE(lastRow(17).find("ERROR: COULD NOT WRITE OUTPUT FILE - EXECUTION CANCELLED"), std::string::npos);
    EXPECT_EQ(file("NEW.CFG"), "OLD CONTENT\r\n");
    EXPECT_TRUE(strayFiles().empty()) << strayFiles().front();
    // Every lock, on the output and on the temporary name, must be released after the failure.
    EXPECT_TRUE(platform.locks.empty());
  }
}

TEST_F(RunTest, FailedWritingLeavesNoOutputWhenThereWasNone) {
  // With no output to exchange, the rename that moves the new file in is the first rename; its
  // failure must leave no NEW.CFG.
  platform.fault(dos::FakeCall::rename).failAt = 1;
  type("\nold.cfg\n17.2B\nnew.cfg\ny\n");
  run();
  EXPECT_NE(lastRow(17).find("ERROR: COULD NOT WRITE OUTPUT FILE"), std::string::npos);
  EXPECT_FALSE(has("NEW.CFG"));
  EXPECT_TRUE(strayFiles().empty());
}

TEST_F(RunTest, SameNameForInputAndOutputReplacesTheOldFile) {
  // Input and output are the same file: the input is closed after reading, and the new file
  // exchanged in leaves it as the only file.
  type("\nold.cfg\n17.2B\nOLD.CFG\ny\n");
  run();
  EXPECT_EQ(file("OLD.CFG").substr(0, 12), "\"17.3\",\"I2\",");
  EXPECT_EQ(platform.files.size(), 1u);
}

TEST_F(RunTest, NewFileIsMadeInTheOutputsFolder) {
  put("D:\\CFG\\KEEP.TXT", "");
  type("\nold.cfg\n17.2B\nd:\\cfg\\new.cfg\ny\n");
  run();
  EXPECT_TRUE(has("D:\\CFG\\NEW.CFG"));
  bool madeThere = false;
  // The temporary name is built from the output's folder, so its open must be logged under D:\CFG.
  for (const std::string& entry : platform.log)
    if (entry.starts_with("open D:\\CFG\\DMNEW")) madeThere = true;
  EXPECT_TRUE(madeThere);
}

// ---- The new file taking the output's place.

// The fake's log of the calls that move, lock and sync files.
std::vector<std::string> fileMoves(const dos::FakePlatform& platform) {
  std::vector<std::string> moves;
  for (const std::string& entry : platform.log)
    for (const char* kind : {"lock ", "identity ", "sync", "exchange ", "link ", "replace ", "rename ", "remove "})
      if (entry.starts_with(kind)) moves.push_back(entry);
  return moves;
}

TEST_F(RunTest, NewFileIsSyncedThenTakesThePlaceOfTheOldInOneStep) {
  struct Case {
    const char* what;
    bool outputThere, canExchange;
    std::vector<std::string> moves;
  };
  // Without an exchange, the exchange is still tried first. After it fails, the old output gets
  // the second name DMOLD000.$$$ while the new file replaces it, and that name is removed once the
  // folder is synced. With an exchange, the old content ends up under DMNEW000.$$$ and is removed
  // from there. With no output there is no output lock or identity copy, just a rename.
  const Case cases[] = {
      {"exchange",
       true,
       true,
       {"lock C:\\NEW.CFG", "lock C:\\DMNEW000.$$$", "identity C:\\NEW.CFG C:\\DMNEW000.$$$", "sync C:\\DMNEW000.$$$",
        "exchange C:\\DMNEW000.$$$ C:\\NEW.CFG", "syncfolder C:\\", "remove C:\\DMNEW000.$$$"}},
      {"no exchange on this file system",
       true,
       false,
       {"lock C:\\NEW.CFG", "lock C:\\DMNEW000.$$$", "identity C:\\NEW.CFG C:\\DMNEW000.$$$", "sync C:\\DMNEW000.$$$",
        "exchange C:\\DMNEW000.$$$ C:\\NEW.CFG", "link C:\\NEW.CFG C:\\DMOLD000.$$$",
        "replace C:\\DMNEW000.$$$ C:\\NEW.CFG", "syncfolder C:\\", "remove C:\\DMOLD000.$$$"}},
      {"no output yet",
       false,
       true,
       {"lock C:\\DMNEW000.$$$", "sync C:\\DMNEW000.$$$", "rename C:\\DMNEW000.$$$ C:\\NEW.CFG", "syncfolder C:\\"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform.files.erase("C:\\NEW.CFG");
    if (c.outputThere) put("NEW.CFG", "OLD CONTENT\r\n");
    platform.canExchange = c.canExchange;
    platform.log.clear();
    type("\nold.cfg\n17.2B\nnew.cfg\ny\n");
    run();
    EXPECT_EQ(fileMoves(platform), c.moves);
    EXPECT_EQ(file("NEW.CFG").substr(0, 12), "\"17.3\",\"I2\",");
    EXPECT_TRUE(strayFiles().empty());
    EXPECT_TRUE(platform.locks.empty());
  }
}

// What an earlier, stopped run left under the temporary name: a plain file
// goes, a file another run holds is passed by, a link is never followed.
TEST_F(RunTest, LeftoverTemporaryFiles) {
  struct Case {
    const char* what;
    bool link, heldElsewhere, finished;
    const char* newName;
  };
  // A stopped run's plain file is cleared and DMNEW000 is reused. One locked elsewhere is passed
  // by for DMNEW001 and stays. A link at the name is not followed, so the run fails at step 3000
  // and KEEP.TXT is untouched.
  for (Case c : {Case{"a stopped run's file", false, false, true, "C:\\DMNEW000.$$$"},
                 Case{"a live run's file", false, true, true, "C:\\DMNEW001.$$$"},
                 Case{"a symbolic link", true, false, false, ""}}) {
    SCOPED_TRACE(c.what);
    // A fresh fake for each case clears the log, locks and faults of the case before.
    platform = dos::FakePlatform{};
    put("OLD.CFG", file172());
    put("NEW.CFG", "OLD CONTENT\r\n");
    put("KEEP.TXT", "SOMEBODY'S FILE\r\n");
    if (c.link)
      platform.links["C:\\DMNEW000.$$$"] = "C:\\KEEP.TXT";
    else
      put("DMNEW000.$$$", "HALF A FILE");
    if (c.heldElsewhere) platform.lockedElsewhere.insert("C:\\DMNEW000.$$$");
    type("\nold.cfg\n17.2B\nnew.cfg\ny\n");
    run();
    EXPECT_EQ(file("KEEP.TXT"), "SOMEBODY'S FILE\r\n");
    if (c.finished) {
      EXPECT_TRUE(anyScreenShows("FINISHED."));
      EXPECT_EQ(file("NEW.CFG").substr(0, 7), "\"17.3\",");
      EXPECT_EQ(has("DMNEW000.$$$"), c.heldElsewhere) << "only a live run's file stays";
      bool madeThere = false;
      for (const std::string& entry : platform.log)
        if (entry == std::string("open ") + c.newName) madeThere = true;
      EXPECT_TRUE(madeThere);
    } else {
      EXPECT_NE(lastRow(17).find("ERROR: COULD NOT OPEN OUTPUT FILE - EXECUTION CANCELLED"), std::string::npos);
      EXPECT_EQ(file("NEW.CFG"), "OLD CONTENT\r\n");
    }
    EXPECT_TRUE(platform.locks.empty());
    // No handle may stay open, whether the run finished or failed.
    EXPECT_EQ(platform.openHandles(), 0u);
  }
}

TEST_F(RunTest, OutputLockedByAnotherRunIsNotTouched) {
  put("NEW.CFG", "OLD CONTENT\r\n");
  // The lock another run holds on the output makes step 3000 fail before any temporary file is
  // made.
  platform.lockedElsewhere.insert("C:\\NEW.CFG");
  type("\nold.cfg\n17.2B\nnew.cfg\ny\n");
  run();
  EXPECT_NE(lastRow(17).find("ERROR: COULD NOT OPEN OUTPUT FILE - EXECUTION CANCELLED"), std::string::npos);
  EXPECT_EQ(file("NEW.CFG"), "OLD CONTENT\r\n");
  EXPECT_TRUE(strayFiles().empty());
  EXPECT_TRUE(platform.locks.empty());
}

}  // namespace
}  // namespace confconvert
