/*
 * Tests that writeDirListing renders a folder, wildcard or single file of the fake platform as a
 * DOS directory listing in the work file, and that parseListing reads that listing back into the
 * index files. dirEntryLine formats one entry line and classifyLine must take its name back whole.
 * The fixture tests add host files, open the index with openIndex, then write and parse in that
 * order; locations() and names() read back the records written. Warnings on standard error, shell
 * syntax in a specification, replacing the work file and a failing write are covered as well.
 */
#include "fileindex/dir_listing.h"

#include <gtest/gtest.h>

#include "fileindex/test_fixture.h"

namespace fileindex {
namespace {

// Every entry gets the same modified time, so each expected line ends in the same date and time
// columns; by default it is a 100-byte file, not a folder.
dos::DirEntry entry(std::string name, uint64_t size = 100, bool isDirectory = false) {
  dos::DirEntry result;
  result.name = std::move(name);
  result.size = size;
  result.isDirectory = isDirectory;
  // Hour 14 and minute 5 appear in the expected lines as 2:05p, the date as 3-04-89.
  result.modified = {1989, 3, 4, 14, 5, 9, 0};
  return result;
}

TEST(DirEntryLine, EightThreeNamesInColumns) {
  // An 8.3 name is split into an eight-column base and a three-column extension, in capitals, with
  // the size right-aligned; a folder shows <DIR> where the size would stand.
  EXPECT_EQ(dirEntryLine(entry("game.zip", 12345)), "GAME     ZIP      12345   3-04-89   2:05p");
  EXPECT_EQ(dirEntryLine(entry("AUTOEXEC.BAT", 0)), "AUTOEXEC BAT          0   3-04-89   2:05p");
  EXPECT_EQ(dirEntryLine(entry("Uploads", 0, true)), "UPLOADS         <DIR>     3-04-89   2:05p");
}

// Whatever the host name, the reader must take back exactly the name (in
// capitals), and never split or merge it.
TEST(DirEntryLine, ReaderTakesEveryNameBackWhole) {
  struct Case {
    std::string hostName, indexed;
  };
  // Names with a dot that fit 8.3 come back padded to twelve characters with the dot restored, for
  // example "A.B" plus nine blanks; a name without an extension, or one too long for 8.3, comes
  // back exactly as given.
  const Case cases[] = {
      {"game.zip", "GAME.ZIP    "},
      {"AUTOEXEC.BAT", "AUTOEXEC.BAT"},
      {"a.b", "A.B         "},
      {"readme", "README"},
      {"ABCDEFGH", "ABCDEFGH"},
      {"notes.html", "NOTES.HTML"},
      {"abcdefghi", "ABCDEFGHI"},
      {"abcdefghi.txt", "ABCDEFGHI.TXT"},
      {"archive.tar.gz", "ARCHIVE.TAR.GZ"},
      {"name.", "NAME."},
      {"a-very-long-host-file-name.text", "A-VERY-LONG-HOST-FILE-NAME.TEXT"},
  };
  for (const Case& c : cases) {
    const std::string line = dirEntryLine(entry(c.hostName));
    std::string text;
    // ASSERT stops at the first line the reader does not take as an entry, so the name is never
    // compared from a line of the wrong kind.
    ASSERT_EQ(classifyLine(line, text), LineKind::entry) << line;
    EXPECT_EQ(text, c.indexed) << line;
  }
}

TEST(DirEntryLine, NamesNoListingLineCanCarryAreLeftOut) {
  // An empty name, a leading dot, a blank, a backslash, a tab or a slash each gives an empty line,
  // so that entry is left out of the listing.
  for (const std::string name : {"", ".profile", "my file.txt", "back\\slash", "tab\tname", "x/y"}) {
    EXPECT_EQ(dirEntryLine(entry(name)), "") << name;
  }
}

// Writes the listing of one specification to kWorkFile and returns the work file's bytes.
struct DirListingTest : IndexFixture {
  std::string listing(std::string_view dosSpec) {
    writeDirListing(platform, dosSpec, kWorkFile);
    return file(kWorkFile);
  }
};

TEST_F(DirListingTest, FolderListedInDirLayout) {
  addFile("C:\\FILES\\GAME.ZIP", std::string(1234, 'x'));
  addFile("C:\\FILES\\README", "hello");
  addFile("C:\\FILES\\SUB\\INNER.TXT", "");
  platform.freeBytesByDrive['C'] = 5000;
  // The lowercase specification is shown in capitals; "." and ".." come first, SUB shows as <DIR>
  // without its contents, and the footer count of 5 counts every entry line, those two included,
  // beside the drive's free bytes.
  EXPECT_EQ(listing("c:\\files"), crlf({
                                      "",
                                      " Volume in drive C has no label",
                                      " Directory of C:\\FILES",
                                      "",
                                      ".               <DIR>     3-04-89   2:05p",
                                      "..              <DIR>     3-04-89   2:05p",
                                      "GAME     ZIP       1234   3-04-89   2:05p",
                                      "README                5   3-04-89   2:05p",
                                      "SUB             <DIR>     3-04-89   2:05p",
                                      "        5 File(s)        5000 bytes free",
                                  }));
}

TEST_F(DirListingTest, IndexedUnderTheFolderWithSubfoldersAsEntries) {
  addFile("C:\\FILES\\GAME.ZIP", "");
  addFile("C:\\FILES\\SUB\\INNER.TXT", "");
  openIndex();
  writeDirListing(platform, "C:\\FILES", kWorkFile);
  parseListing(state, index, platform, kWorkFile);
  EXPECT_EQ(locations(), (std::vector<std::string>{"C:\\FILES\\"}));
  // The subfolder is indexed as a name under its parent's location 1; INNER.TXT never appears,
  // since the listing does not go down into SUB.
  EXPECT_EQ(names(), (std::vector<std::string>{nameRec("GAME.ZIP", 1), nameRec("SUB", 1)}));
}

TEST_F(DirListingTest, WildcardsRootAndSingleFile) {
  addFile("C:\\FILES\\GAME.ZIP", "");
  addFile("C:\\FILES\\TOOL.COM", "");
  addFile("C:\\TOP.TXT", "");
  openIndex();
  for (const char* dosSpec : {"C:\\FILES\\*.ZIP", "C:\\", "C:\\FILES\\TOOL.COM"}) {
    writeDirListing(platform, dosSpec, kWorkFile);
    parseListing(state, index, platform, kWorkFile);
  }
  EXPECT_EQ(locations(), (std::vector<std::string>{"C:\\FILES\\", "C:\\"}));
  // The root holds the index files and the work file too.
  EXPECT_EQ(names(), (std::vector<std::string>{nameRec("GAME.ZIP", 1), nameRec("FIDX.DEF", 2), nameRec("FILES", 2),
                                               nameRec("IDX.$$$", 2), nameRec("LIDX.DEF", 2), nameRec("TOP.TXT", 2),
                                               nameRec("TOOL.COM", 1)}));
}

// A caller that does not watch the screen learns on standard error of what a
// listing leaves out: a name no line can hold, a folder or wildcard that
// matched nothing. Hidden host names pass in silence; a listing with files says nothing.
TEST_F(DirListingTest, WarnsOfNamesLeftOutAndSpecificationsThatMatchNothing) {
  // MY FILE.TXT holds a blank, which no entry line can carry; .HIDDEN begins with a dot, which the
  // listing leaves out without a warning.
  addFile("C:\\FILES\\GAME.ZIP", "");
  addFile("C:\\FILES\\MY FILE.TXT", "");
  addFile("C:\\FILES\\.HIDDEN", "");
  platform.folders.insert("C:\\EMPTY");
  struct Case {
    const char* dosSpec;
    std::vector<std::string> warnings;
  } cases[] = {
      {"C:\\FILES",
       {"listweft: warning: C:\\FILES\\MY FILE.TXT: left out of the index: no directory line can carry its name"}},
      {"C:\\FILES\\*.ZIP", {}},
      {"C:\\FILES\\*.XYZ", {"listweft: warning: C:\\FILES\\*.XYZ: the directory specification matched no file"}},
      {"C:\\EMPTY", {"listweft: warning: C:\\EMPTY: the directory specification matched no file"}},
      {"C:\\NOWHERE\\*.*", {"listweft: warning: C:\\NOWHERE\\*.*: the directory specification matched no file"}},
  };
  for (const Case& c : cases) {
    // Cleared for each case, so every case is checked against its own warnings only.
    platform.diagnostics.clear();
    listing(c.dosSpec);
    EXPECT_EQ(platform.diagnostics, c.warnings) << c.dosSpec;
  }
}

TEST_F(DirListingTest, EmptyFolderAndNoMatchGiveTheHeaderOnly) {
  platform.folders.insert("C:\\EMPTY");
  addFile("C:\\FILES\\GAME.ZIP", "");
  openIndex();
  for (const char* dosSpec : {"C:\\EMPTY", "C:\\FILES\\*.XYZ"}) {
    writeDirListing(platform, dosSpec, kWorkFile);
    parseListing(state, index, platform, kWorkFile);
  }
  EXPECT_EQ(locations(), (std::vector<std::string>{"C:\\EMPTY\\", "C:\\FILES\\"}));
  EXPECT_TRUE(names().empty());
}

// A missing folder, a missing folder with a wildcard, an unknown drive and a missing file give no
// "Directory of" header, so parsing adds neither a location nor a name.
TEST_F(DirListingTest, MissingFolderOrDriveListsNothing) {
  openIndex();
  for (const char* dosSpec : {"C:\\NOSUCH", "C:\\NOSUCH\\*.*", "Q:\\FILES", "C:\\NOSUCH\\FILE.TXT"}) {
    const std::string text = listing(dosSpec);
    EXPECT_EQ(text.find("Directory of"), std::string::npos) << dosSpec;
    parseListing(state, index, platform, kWorkFile);
  }
  EXPECT_TRUE(names().empty());
  EXPECT_TRUE(locations().empty());
}

// The file specification is a path and nothing else: shell syntax in it is only
// part of a name that does not exist.
TEST_F(DirListingTest, ShellCharactersAreOnlyNameCharacters) {
  addFile("C:\\FILES\\GAME.ZIP", "");
  openIndex();
  // Taken before the listing, so the check after it counts only the opens that the listing makes.
  const int opens = platform.fault(dos::FakeCall::open).calls;
  writeDirListing(platform, "C:\\FILES; DEL C:\\FILES\\*.* | $(REBOOT) > OUT & ECHO", kWorkFile);
  EXPECT_EQ(platform.fault(dos::FakeCall::open).calls, opens + 1);  // the work file only
  parseListing(state, index, platform, kWorkFile);
  EXPECT_TRUE(names().empty());
  // GAME.ZIP is still there and no OUT file appeared: the DEL and the redirection in the
  // specification had no effect.
  EXPECT_TRUE(hasFile("C:\\FILES\\GAME.ZIP"));
  EXPECT_FALSE(hasFile("OUT"));
}

TEST_F(DirListingTest, WorkFileReplacedEachTime) {
  addFile("C:\\A\\ONE.TXT", "");
  addFile("C:\\B\\TWO.TXT", "");
  listing("C:\\A");
  const std::string second = listing("C:\\B");
  // The second listing replaces the first, so nothing of C:\A is left in the work file.
  EXPECT_EQ(second.find("ONE.TXT"), std::string::npos);
  EXPECT_NE(second.find("Directory of C:\\B"), std::string::npos);
}

TEST_F(DirListingTest, WorkFileWriteFailureIsReported) {
  addFile("C:\\A\\ONE.TXT", "");
  // The third write call fails with disk full, and that DosError must reach the caller of
  // writeDirListing.
  platform.fault(dos::FakeCall::write).failAt = 3;
  try {
    listing("C:\\A");
    FAIL() << "no error";
  } catch (const dos::DosError& error) {
    EXPECT_EQ(error.number, dos::kDiskFull);
  }
}

}  // namespace
}  // namespace fileindex
