/*
 * Drives runListweft end to end on the in-memory fake platform. Each test writes a configuration
 * file and the files to index, queues keyboard answers when the run asks, then checks the screen
 * transcript, the exit status and the index files record by record. Name records are 18 bytes and
 * location records 66, as the fixture's readers expect. A second group reads the fake's call log
 * to check the order in which the run locks, syncs and replaces the index files. It also checks
 * that a lock held elsewhere, or a leftover link, stops the run with nothing changed.
 */
#include "fileindex/listweft.h"

#include <gtest/gtest.h>

#include "fileindex/test_fixture.h"

namespace fileindex {
namespace {

struct Listweft : IndexFixture {
  // Lines go out with CR LF. The default name is the one the run reads when no command word names
  // another, as the summary's "Configuration file used" line shows.
  void config(const std::vector<std::string>& lines, std::string_view dosSpec = "LISTWEFT.CFG") {
    addFile(dosSpec, crlf(lines));
  }
  // Each typed character is followed by a CR, so an empty text is a bare Enter. Without any call,
  // the keyboard is at its end, which the abort test treats as its own case.
  void answer(std::string_view text) {
    for (char c : text) platform.keys.push_back(static_cast<unsigned char>(c));
    platform.keys.push_back('\r');
  }
  int run(std::vector<std::string> words = {}) { return runListweft(platform, words); }
  // The screen from the first line that differs by run: after the summary.
  std::string afterSummary() {
    const std::string& out = platform.output;
    const size_t at = out.find("# of file lists to process");
    EXPECT_NE(at, std::string::npos) << out;
    // Skips the count line and the blank line after it: the inner find gives the end of the count
    // line, the outer one the end of the blank line. With /B no question is asked, so the rest
    // starts at the progress lines.
    return out.substr(out.find('\n', out.find('\n', at) + 1) + 1);
  }
  // The name records list them as GAME.ZIP, README.TXT, TOOL.COM, not in the order they are added
  // here.
  void addThreeFiles() {
    addFile("C:\\FILES\\GAME.ZIP", "zip");
    addFile("C:\\FILES\\TOOL.COM", "com");
    addFile("C:\\FILES\\README.TXT", "txt");
  }
};

TEST_F(Listweft, SummaryQuestionAndProgress) {
  // Lower-case words come back in capitals in the summary. Two specifications and one file list
  // give the counts 2 and 1.
  config({"/FILESPEC=c:\\files", "/FILEDIR=UPLOADS.LST", "/FILESPEC=C:\\FILES\\*.ZIP", "/NAMEFILE=names.def"});
  addThreeFiles();
  addFile("UPLOADS.LST", crlf({"C:\\UP\\NEW.ZIP"}));
  answer("");
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(platform.output,
            "LISTWEFT version 1.0  (c) VORL utilities, free for every VORLAND system\n"
            "an VORL utility to make files for fast directory searches\n"
            "\n"
            "On this run\n"
            "Overwriting data files\n"
            "Configuration file used ....... LISTWEFT.CFG\n"
            "Name of list of files ......... NAMES.DEF\n"
            "Name of list of locations ..... LIDX.DEF\n"
            "# of DOS directories to process 2\n"
            "# of file lists to process .... 1\n"
            "\n"
            "A to abort, anything else runs?\n"
            "Processing filespec C:\\FILES\n"
            "Processing filespec C:\\FILES\\*.ZIP\n"
            "Processing file list UPLOADS.LST\n");
  // All directory specifications first, then the file lists.
  EXPECT_EQ(names("NAMES.DEF"),
            (std::vector<std::string>{nameRec("GAME.ZIP", 1), nameRec("README.TXT", 1), nameRec("TOOL.COM", 1),
                                      nameRec("GAME.ZIP", 1), nameRec("NEW.ZIP", 2)}));
  EXPECT_EQ(locations(), (std::vector<std::string>{"C:\\FILES\\", "C:\\UP\\"}));
  EXPECT_TRUE(hasFile("IDX.$$$"));  // left in place
}

TEST_F(Listweft, ReplaceModeStartsAfresh) {
  config({"/FILESPEC=C:\\FILES"});
  addThreeFiles();
  addFile("FIDX.DEF", "old names");
  addFile("LIDX.DEF", "old locations");
  // /B runs without the abort question and replaces whatever the index files held.
  EXPECT_EQ(run({"/B"}), 0);
  EXPECT_EQ(file("FIDX.DEF"), crlf({"GAME.ZIP       1", "README.TXT     1", "TOOL.COM       1"}));
  // One 66-byte location record: the 9 characters of C:\FILES\, 54 blanks, then ".", CR, LF.
  EXPECT_EQ(file("LIDX.DEF"), "C:\\FILES\\" + std::string(54, ' ') + ".\r\n");
  EXPECT_EQ(platform.output.find("A to abort"), std::string::npos);
}

TEST_F(Listweft, ReplaceModeEmptiesFilesThatWouldNotGo) {
  config({"/FILESPEC=C:\\FILES"});
  addThreeFiles();
  addFile("FIDX.DEF", nameRec("OLD.TXT", 1) + "\r\n");
  addFile("LIDX.DEF", "C:\\OLD\\" + std::string(57, ' ') + ".\r\n");
  platform.fault(dos::FakeCall::remove).failAt = 1;  // the name file stays
  platform.fault(dos::FakeCall::remove).error = dos::kPermissionDenied;
  EXPECT_EQ(run({"/B"}), 0);
  // Although the name file could not be removed, it holds only the new records and none from
  // OLD.TXT.
  EXPECT_EQ(names(),
            (std::vector<std::string>{nameRec("GAME.ZIP", 1), nameRec("README.TXT", 1), nameRec("TOOL.COM", 1)}));
  EXPECT_EQ(locations(), (std::vector<std::string>{"C:\\FILES\\"}));
}

TEST_F(Listweft, EmptySpecificationListsTheCurrentFolder) {
  // An empty value still counts as one directory and lists C:\.
  config({"/FILESPEC="});
  addFile("TOP.TXT", "");
  answer("");
  EXPECT_EQ(run(), 0);
  EXPECT_NE(platform.output.find("# of DOS directories to process 1\n"), std::string::npos);
  EXPECT_NE(platform.output.find("Processing filespec\n"), std::string::npos);
  EXPECT_EQ(locations(), (std::vector<std::string>{"C:\\"}));
  EXPECT_EQ(names(), (std::vector<std::string>{nameRec("FIDX.DEF", 1), nameRec("LIDX.DEF", 1),
                                               nameRec("LISTWEFT.CFG", 1), nameRec("TOP.TXT", 1)}));
}

TEST_F(Listweft, AddModeAppendsAndReusesLocations) {
  config({"/FILESPEC=C:\\FILES"});
  addThreeFiles();
  // A first run in the default replace mode builds the index that the second run adds to.
  run({"/B"});
  const std::string locationsBefore = file("LIDX.DEF");
  config({"/writemode=add", "/FILESPEC=C:\\FILES", "/FILEDIR=MORE.LST"});
  addFile("MORE.LST", crlf({"D:\\NEW\\X.TXT"}));
  // Cleared so that afterSummary finds the second run's summary, not the first.
  platform.output.clear();
  EXPECT_EQ(run({"/B"}), 0);
  EXPECT_NE(platform.output.find("Adding to data files\n"), std::string::npos);
  EXPECT_EQ(afterSummary(),
            "Loading existing locations...\n"
            " 1 locations loaded\n"
            "Processing filespec C:\\FILES\n"
            "Processing file list MORE.LST\n");
  EXPECT_EQ(names().size(), 7u);
  EXPECT_EQ(names()[5], nameRec("TOOL.COM", 1));
  EXPECT_EQ(names()[6], nameRec("X.TXT", 2));
  // The first 66 bytes are the one location record from before, left as written.
  EXPECT_EQ(file("LIDX.DEF").substr(0, 66), locationsBefore);
  EXPECT_EQ(locations(), (std::vector<std::string>{"C:\\FILES\\", "D:\\NEW\\"}));
}

TEST_F(Listweft, NoListsGivesTwoEmptyFiles) {
  // A line starting with * names nothing to list, and any answer other than A lets the run go on.
  config({"* nothing to do"});
  answer("go");
  EXPECT_EQ(run(), 0);
  EXPECT_NE(platform.output.find("# of DOS directories to process 0\n"), std::string::npos);
  EXPECT_TRUE(hasFile("FIDX.DEF") && file("FIDX.DEF").empty());
  EXPECT_TRUE(hasFile("LIDX.DEF") && file("LIDX.DEF").empty());
}

TEST_F(Listweft, MissingConfigurationFile) {
  // A first word without a slash names the configuration file, which is shown in capitals. Nothing
  // is written when it is missing.
  EXPECT_EQ(run({"other.cfg", "/B"}), 1);
  EXPECT_EQ(platform.output, "Missing configuration file OTHER.CFG\n");
  EXPECT_EQ(platform.files.size(), 0u);
}

// The answer "A" (any case, blanks around it) and the end of the keyboard both
// end the run before any file is touched.
TEST_F(Listweft, AbortTouchesNothing) {
  // nullptr queues no keys, so the question meets the end of input and the run gives status 1,
  // against 0 for an A. The expected echo is the answer cut to three characters, so "  A  " shows
  // as "  A" once its trailing blanks are dropped.
  for (const char* typed : std::vector<const char*>{"a", "  A  ", nullptr}) {
    platform.files.clear();
    platform.output.clear();
    config({"/FILESPEC=C:\\FILES"});
    addThreeFiles();
    addFile("FIDX.DEF", "keep");
    const auto before = platform.files;
    if (typed != nullptr) answer(typed);
    // The platform is not reset between rounds, so the counters are compared with their values
    // before this run rather than with zero.
    const int writes = platform.fault(dos::FakeCall::write).calls,
              removes = platform.fault(dos::FakeCall::remove).calls;
    EXPECT_EQ(run(), typed ? 0 : 1);
    EXPECT_EQ(platform.files, before) << (typed ? typed : "end of input");
    EXPECT_EQ(platform.fault(dos::FakeCall::write).calls, writes);
    EXPECT_EQ(platform.fault(dos::FakeCall::remove).calls, removes);
    // The transcript drops blanks at the end of a line.
    EXPECT_EQ(platform.output.substr(platform.output.find("A to abort")),
              typed ? "A to abort, anything else runs? " + std::string(typed).substr(0, 3) + "\n"
                    : "A to abort, anything else runs?\n");
  }
}

TEST_F(Listweft, MissingLocationFileInAddModeStopsBeforeOpening) {
  config({"/WRITEMODE=ADD", "/FILESPEC=C:\\FILES"});
  addThreeFiles();
  // Add mode reads the old locations first, so a missing LIDX.DEF stops the run with DOS error 53
  // before either index file is created.
  EXPECT_EQ(run({"/B"}), 1);
  EXPECT_EQ(afterSummary(),
            "File not found (error 53)\n"
            "LISTWEFT stopped while loading LIDX.DEF\n");
  EXPECT_FALSE(hasFile("FIDX.DEF"));
  EXPECT_FALSE(hasFile("LIDX.DEF"));
}

TEST_F(Listweft, MissingFileListStopsKeepingWhatWasWritten) {
  // GONE.LST does not exist, and LATER.LST, which comes after it, is never read.
  config({"/FILESPEC=C:\\FILES", "/FILEDIR=GONE.LST", "/FILEDIR=LATER.LST"});
  addThreeFiles();
  addFile("LATER.LST", crlf({"C:\\X\\LATER.TXT"}));
  EXPECT_EQ(run({"/B"}), 1);
  EXPECT_EQ(afterSummary(),
            "Processing filespec C:\\FILES\n"
            "Processing file list GONE.LST\n"
            "File not found (error 53)\n"
            "LISTWEFT stopped while processing file list GONE.LST\n");
  // The three names and one location from C:\FILES stay in the index.
  EXPECT_EQ(names().size(), 3u);
  EXPECT_EQ(locations().size(), 1u);
}

TEST_F(Listweft, DiskFullStopsWithRecordsSoFar) {
  config({"/FILEDIR=A.LST"});
  addFile("A.LST", crlf({"C:\\A\\ONE.TXT", "C:\\A\\TWO.TXT", "C:\\A\\THREE.TXT"}));
  platform.diskCapacity = 0;
  // Capacity starts at the bytes already on the disk, so the room left is exactly 102 bytes.
  for (const auto& [name, bytes] : platform.files) platform.diskCapacity += bytes.size();
  platform.diskCapacity += 66 + 2 * 18;  // one location and two names fit
  EXPECT_EQ(run({"/B"}), 1);
  EXPECT_EQ(afterSummary(),
            "Processing file list A.LST\n"
            "Disk full (error 61)\n"
            "LISTWEFT stopped while processing file list A.LST\n");
  // The third name does not fit, giving error 61, and the index keeps ONE.TXT and TWO.TXT.
  EXPECT_EQ(names(), (std::vector<std::string>{nameRec("ONE.TXT", 1), nameRec("TWO.TXT", 1)}));
}

TEST_F(Listweft, TooManyLocationsStopsNamingTheLimit) {
  std::vector<std::string> lines;
  // 1001 lines, each in its own directory, so every line needs a new location.
  for (int i = 1; i <= 1001; ++i) lines.push_back("C:\\D" + std::to_string(i) + "\\F.TXT");
  config({"/FILEDIR=MANY.LST"});
  addFile("MANY.LST", crlf(lines));
  EXPECT_EQ(run({"/B"}), 1);
  EXPECT_EQ(afterSummary(),
            "Processing file list MANY.LST\n"
            "Too many locations: an index holds at most 999\n"
            "LISTWEFT stopped while processing file list MANY.LST\n");
  // The 999th name is written with location 999. The 1000th line would need a location past the
  // limit, so the run stops without writing its name.
  EXPECT_EQ(names().size(), 999u);
  EXPECT_EQ(names().back(), nameRec("F.TXT", 999));
  EXPECT_EQ(locations().size(), 999u);
}

// ---- The index files while a run rewrites them.

// The fake's log of the calls that lock, sync, move, delete and write files.
std::vector<std::string> fileCalls(const dos::FakePlatform& platform) {
  // This is a prefix test, so "sync" also keeps the "syncfolder" entries. Write entries are left
  // out.
  std::vector<std::string> calls;
  for (const std::string& entry : platform.log)
    for (const char* kind : {"lock ", "sync", "replace ", "rename ", "remove ", "exchange "})
      if (entry.starts_with(kind)) calls.push_back(entry);
  return calls;
}

TEST_F(Listweft, ReplaceModeBuildsUnderTemporaryNamesAndReplacesAtTheEnd) {
  config({"/FILESPEC=C:\\FILES"});
  addThreeFiles();
  addFile("FIDX.DEF", "old names");
  addFile("LIDX.DEF", "old locations");
  EXPECT_EQ(run({"/B"}), 0);
  // Locks on both index names, both temporary names and IDX.$$$ come first. The temporaries are
  // synced, then the location file is replaced before the name file, and each replacement is
  // followed by a sync of the folder.
  EXPECT_EQ(fileCalls(platform),
            (std::vector<std::string>{"lock C:\\FIDX.DEF", "lock C:\\LIDX.DEF", "lock C:\\.LWNAME.$$$",
                                      "lock C:\\.LWLOC.$$$", "lock C:\\IDX.$$$", "sync C:\\.LWNAME.$$$",
                                      "sync C:\\.LWLOC.$$$", "replace C:\\.LWLOC.$$$ C:\\LIDX.DEF", "syncfolder C:\\",
                                      "replace C:\\.LWNAME.$$$ C:\\FIDX.DEF", "syncfolder C:\\"}));
  // No write call goes to the old index names; all records go to the temporary names.
  for (const std::string& entry : platform.log) {
    EXPECT_FALSE(entry == "write C:\\FIDX.DEF" || entry == "write C:\\LIDX.DEF") << "the old index is written to";
  }
  EXPECT_EQ(file("FIDX.DEF"), crlf({"GAME.ZIP       1", "README.TXT     1", "TOOL.COM       1"}));
  EXPECT_EQ(locations(), (std::vector<std::string>{"C:\\FILES\\"}));
  // Afterwards no temporary name is left, and every lock and handle is released.
  EXPECT_FALSE(hasFile(".LWNAME.$$$") || hasFile(".LWLOC.$$$"));
  EXPECT_TRUE(platform.locks.empty());
  EXPECT_EQ(platform.openHandles(), 0u);
}

TEST_F(Listweft, AddModeLocksTheFilesAndSyncsThemBeforeTheEnd) {
  config({"/WRITEMODE=ADD", "/FILEDIR=A.LST"});
  addFile("A.LST", crlf({"C:\\A\\ONE.TXT"}));
  addFile("FIDX.DEF", "");
  addFile("LIDX.DEF", "");
  EXPECT_EQ(run({"/B"}), 0);
  // In add mode the location file is locked first, for loading, then the name file. Both are
  // synced in place, with no replace step.
  EXPECT_EQ(fileCalls(platform), (std::vector<std::string>{"lock C:\\LIDX.DEF", "lock C:\\FIDX.DEF",
                                                           "sync C:\\FIDX.DEF", "sync C:\\LIDX.DEF"}));
  EXPECT_EQ(names(), (std::vector<std::string>{nameRec("ONE.TXT", 1)}));
  EXPECT_TRUE(platform.locks.empty());
}

// Another run holding an index file stops this one before anything changes.
TEST_F(Listweft, IndexFileLockedElsewhereStopsTheRun) {
  // One round: the write mode, the file held by another run, and the step the stop message names.
  struct Case {
    const char* mode;
    const char* locked;
    const char* stoppedWhile;
  };
  // Add mode locks LIDX.DEF while loading it, before FIDX.DEF is opened, so only that case names
  // the loading step.
  for (Case c : {Case{"REPLACE", "C:\\FIDX.DEF", "opening FIDX.DEF and LIDX.DEF"},
                 Case{"REPLACE", "C:\\LIDX.DEF", "opening FIDX.DEF and LIDX.DEF"},
                 Case{"ADD", "C:\\LIDX.DEF", "loading LIDX.DEF"},
                 Case{"ADD", "C:\\FIDX.DEF", "opening FIDX.DEF and LIDX.DEF"}}) {
    SCOPED_TRACE(std::string(c.mode) + " " + c.locked);
    // A fresh fake for each round, so locks, log and counters do not carry over.
    platform = dos::FakePlatform{};
    config({std::string("/WRITEMODE=") + c.mode, "/FILEDIR=A.LST"});
    addFile("A.LST", crlf({"C:\\A\\ONE.TXT"}));
    addFile("FIDX.DEF", nameRec("OLD.TXT", 1) + "\r\n");
    addFile("LIDX.DEF", "C:\\OLD\\" + std::string(57, ' ') + ".\r\n");
    const auto before = platform.files;
    platform.lockedElsewhere.insert(c.locked);
    EXPECT_EQ(run({"/B"}), 1);
    EXPECT_NE(platform.output.find(std::string("Permission denied (error 70)\nLISTWEFT stopped while ") +
                                   c.stoppedWhile + "\n"),
              std::string::npos)
        << platform.output;
    EXPECT_EQ(platform.files, before);
    EXPECT_TRUE(platform.locks.empty());
  }
}

// What a stopped run left under a temporary name: a plain file goes, a link
// is refused and what it leads to stays as it was.
TEST_F(Listweft, LeftoverTemporaryFiles) {
  struct Case {
    const char* name;
    bool link;
  };
  // A plain leftover under each temporary name, and two of the names as links to KEEP.TXT.
  for (Case c : {Case{".LWNAME.$$$", false}, Case{".LWLOC.$$$", false}, Case{"IDX.$$$", false},
                 Case{".LWNAME.$$$", true}, Case{"IDX.$$$", true}}) {
    SCOPED_TRACE(std::string(c.name) + (c.link ? " as a link" : ""));
    platform = dos::FakePlatform{};
    config({"/FILESPEC=C:\\FILES"});
    addThreeFiles();
    addFile("FIDX.DEF", nameRec("OLD.TXT", 1) + "\r\n");
    addFile("KEEP.TXT", "somebody's file");
    // The links map is keyed the same way as the files map, by the normalised name.
    const std::string key = dos::FakePlatform::normalise(c.name);
    if (c.link)
      platform.links[key] = "C:\\KEEP.TXT";
    else
      addFile(c.name, "half a file");
    const int status = run({"/B"});
    EXPECT_EQ(file("KEEP.TXT"), "somebody's file");
    if (c.link) {
      // A link under a temporary name stops the run with error 75, while KEEP.TXT stays unchanged
      // in every round.
      EXPECT_EQ(status, 1);
      EXPECT_NE(platform.output.find("Path/File access error (error 75)"), std::string::npos) << platform.output;
    } else {
      EXPECT_EQ(status, 0);
      EXPECT_EQ(names().size(), 3u);
      EXPECT_EQ(hasFile(c.name), std::string(c.name) == "IDX.$$$") << "only the work file stays";
    }
    EXPECT_TRUE(platform.locks.empty());
    EXPECT_EQ(platform.openHandles(), 0u);
  }
}

// Both names for one file: the records land in it as they would in place,
// each over the one before at its own offset.
TEST_F(Listweft, OneFileForNamesAndLocations) {
  // The location file is set to FIDX.DEF, the same file that takes the name records.
  config({"/LOCATIONFILE=FIDX.DEF", "/FILEDIR=A.LST"});
  addFile("A.LST", crlf({"C:\\A\\X.TXT"}));
  addFile("FIDX.DEF", "old");
  EXPECT_EQ(run({"/B"}), 0);
  // 66 bytes: the 5 characters of C:\A\, 58 blanks, then ".", CR, LF. The file ends up 66 bytes
  // long: the 18-byte name record at offset 0, then bytes 18 to 65 of the location record.
  std::string location = "C:\\A\\" + std::string(58, ' ') + ".\r\n";
  EXPECT_EQ(file("FIDX.DEF"), nameRec("X.TXT", 1) + "\r\n" + location.substr(18));
  // The configuration, A.LST and FIDX.DEF: no separate LIDX.DEF and no temporary file remain.
  EXPECT_EQ(platform.files.size(), 3u);
  EXPECT_TRUE(platform.locks.empty());
}

}  // namespace
}  // namespace fileindex
