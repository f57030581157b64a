/*
 * Tests splitting of file specifications, stripping of trailing characters and classification of
 * listing lines as pure functions. With IndexFixture it then drives whole listings into the index,
 * comparing the resulting name and location records. The fixture tests show location numbers in
 * the order directories are first met, numbers reused for a directory seen again, and the location
 * carried across lines and listing files. They also show cutting to the record widths and the
 * handling of line ends and a missing listing.
 */
#include "fileindex/listing.h"

#include <gtest/gtest.h>

#include "fileindex/test_fixture.h"

namespace fileindex {
namespace {

TEST(SplitFileSpec, Examples) {
  struct Case {
    std::string dosSpec, dirPart, baseName, extension, specAfter;
  };
  const Case cases[] = {
      {"C:\\FILES\\GAME.ZIP", "C:\\FILES\\", "GAME", ".ZIP", "C:\\FILES\\GAME.ZIP"},
      {"\\README.TXT", "\\", "README", ".TXT", "\\README.TXT"},
      {"C:\\AUTOEXEC.BAT", "C:\\", "AUTOEXEC", ".BAT", "C:\\AUTOEXEC.BAT"},
      {"A:PROG.EXE", "A:", "PROG", ".EXE", "A:PROG.EXE"},
      {"UTIL\\TOOL.COM", "UTIL\\", "TOOL", ".COM", "UTIL\\TOOL.COM"},
      {"COMMAND.COM", "", "COMMAND", ".COM", "COMMAND.COM"},
      {"LONGNAME.TEXT", "", "LONGNAME", ".TEX", "LONGNAME.TEXT"},
      {"C:\\FILES\\", "C:\\", "FILES", "", "C:\\FILES"},
      {"NAME.", "", "NAME", "", "NAME."},
      // Capitals, several trailing backslashes, deeper paths.
      {"c:\\up\\new\\game.zip", "C:\\UP\\NEW\\", "GAME", ".ZIP", "C:\\UP\\NEW\\GAME.ZIP"},
      {"D:\\FILES\\\\\\", "D:\\", "FILES", "", "D:\\FILES"},
      {"\\\\\\", "", "", "", ""},
      {"", "", "", "", ""},
      {"C:", "C:", "", "", "C:"},
      {"GAME.ZIP    ", "", "GAME", ".ZIP", "GAME.ZIP    "},
      {"A.B.C", "", "A", ".B.C", "A.B.C"},
      // A "." in a directory name does not start the extension.
      {"C:\\V1.2\\SETUP.EXE", "C:\\V1.2\\", "SETUP", ".EXE", "C:\\V1.2\\SETUP.EXE"},
      {"C:\\V1.2\\README", "C:\\V1.2\\", "README", "", "C:\\V1.2\\README"},
  };
  for (const Case& c : cases) {
    // A copy, because splitFileSpec rewrites the string it is given.
    std::string dosSpec = c.dosSpec;
    const FileSpecParts parts = splitFileSpec(dosSpec);
    EXPECT_EQ(parts.dirPart, c.dirPart) << c.dosSpec;
    EXPECT_EQ(parts.baseName, c.baseName) << c.dosSpec;
    EXPECT_EQ(parts.extension, c.extension) << c.dosSpec;
    EXPECT_EQ(dosSpec, c.specAfter) << c.dosSpec;
  }
}

TEST(StripTrailing, RemovesTheWholeRunAtTheEnd) {
  struct Case {
    std::string text;
    char ch;
    std::string after;
  };
  // find_last_not_of finds nothing in a text made only of `ch`, so that text becomes empty.
  // Occurrences of `ch` before the last other character stay.
  const Case cases[] = {
      {"C:\\FILES\\\\", '\\', "C:\\FILES"},
      {"C:\\FILES", '\\', "C:\\FILES"},
      {"\\\\\\", '\\', ""},
      {"", '\\', ""},
      {"AB  ", ' ', "AB"},
      {"\\A\\B", '\\', "\\A\\B"},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    stripTrailing(text, c.ch);
    EXPECT_EQ(text, c.after) << c.text;
  }
}

TEST(ClassifyLine, HeadersNoiseAndEntries) {
  struct Case {
    std::string line;
    LineKind kind;
    std::string text;
  };
  // Column-form results are padded to the length of the first 12 columns. "GAME     ZIP" has its
  // blank at 4, giving GAME, ".", ZIP and four blanks, 12 bytes. "A        B" is 10 bytes long, so
  // A.B gets seven blanks. "ABCDEFGHIJ Z" fails the test because column 9 is 'I'. The long name's
  // first blank lies past column 12. The mark is matched with its case, so the lower-case line is
  // an entry.
  const Case cases[] = {
      // Directory headers: anywhere in the line, one blank or more behind "of".
      {" Directory of C:\\FILES", LineKind::directory, "C:\\FILES\\"},
      {" Directory of  C:\\FILES  ", LineKind::directory, "C:\\FILES\\"},
      {"Directory of C:\\", LineKind::directory, "C:\\"},
      {"xx Directory of D:\\UP\\", LineKind::directory, "D:\\UP\\"},
      {" Directory of A:", LineKind::directory, "A:"},
      {" Directory of ", LineKind::directory, ""},
      // Noise.
      {"", LineKind::noise, ""},
      {" Volume in drive C has no label", LineKind::noise, ""},
      {"        3 File(s)     1234 bytes free", LineKind::noise, ""},
      {".            <DIR>      3-04-89   2:05p", LineKind::noise, ""},
      {"..           <DIR>      3-04-89   2:05p", LineKind::noise, ""},
      // Column form: name in 1-8, extension in 10-12.
      {"GAME     ZIP     12345   3-04-89   2:05p", LineKind::entry, "GAME.ZIP    "},
      {"AUTOEXEC BAT       512", LineKind::entry, "AUTOEXEC.BAT"},
      {"COMMAND  COM", LineKind::entry, "COMMAND.COM "},
      {"A        B", LineKind::entry, "A.B       "},
      {"GAME     ZI", LineKind::entry, "GAME.ZI    "},
      // No extension: column 10 is a blank, so the name ends at its first blank.
      {"README             100", LineKind::entry, "README"},
      {"UPLOADS      <DIR>", LineKind::entry, "UPLOADS"},
      // Not column form: a "." in the first 12, or column 9 not blank.
      {"GAME.ZIP 12345 Space game", LineKind::entry, "GAME.ZIP"},
      {"ABCDEFGHIJ Z", LineKind::entry, "ABCDEFGHIJ"},
      {"C:\\FILES\\GAME.ZIP  A game of skill", LineKind::entry, "C:\\FILES\\GAME.ZIP"},
      {"VERYLONGFILENAME.TXT 12", LineKind::entry, "VERYLONGFILENAME.TXT"},
      // A line without any blank is a name as a whole.
      {"plain.txt", LineKind::entry, "plain.txt"},
      {"D:\\X\\Y.Z", LineKind::entry, "D:\\X\\Y.Z"},
      // "directory of" in lower case is an ordinary entry.
      {"directory of c:\\x", LineKind::entry, "directory"},
  };
  for (const Case& c : cases) {
    std::string text;
    EXPECT_EQ(classifyLine(c.line, text), c.kind) << c.line;
    // A noise line leaves `text` untouched, so its text is not compared.
    if (c.kind != LineKind::noise) {
      EXPECT_EQ(text, c.text) << c.line;
    }
  }
}

using Listing = IndexFixture;

TEST_F(Listing, DirListingOfOneDirectory) {
  openIndex();
  parse({"", " Volume in drive C has no label", " Directory of C:\\FILES", "",
         ".            <DIR>      3-04-89   2:05p", "..           <DIR>      3-04-89   2:05p",
         "GAME     ZIP     12345   3-04-89   2:05p", "AUTOEXEC BAT       512   3-04-89   2:05p",
         "README             100   3-04-89   2:05p", "        5 File(s)     1234 bytes free"});
  // Only the one "Directory of" line creates a location. Header, ".", ".." and count lines give no
  // name records.
  EXPECT_EQ(locations(), (std::vector<std::string>{"C:\\FILES\\"}));
  EXPECT_EQ(names(),
            (std::vector<std::string>{nameRec("GAME.ZIP", 1), nameRec("AUTOEXEC.BAT", 1), nameRec("README", 1)}));
  EXPECT_EQ(state.currentDirectory, "C:\\FILES\\");
}

TEST_F(Listing, FileListOfFullSpecsPlainNamesAndDirLines) {
  openIndex();
  // The lower-case column entry is put in capitals when resolved. Each full specification or
  // drive-prefixed name makes its directory the location for itself and the plain names after it,
  // so PLAIN.TXT and NEXT.TXT stay at 2. The root "\" and the bare drive "A:" become locations 3
  // and 4.
  parse({"* my uploads", " Directory of D:\\UP", "game     zip      100", "c:\\files\\tool.com  A tool", "plain.txt",
         "NEXT.TXT  loose name after a full path", "\\ROOT.EXT", "", "a:prog.exe 12"});
  EXPECT_EQ(locations(), (std::vector<std::string>{"D:\\UP\\", "C:\\FILES\\", "\\", "A:"}));
  EXPECT_EQ(names(),
            (std::vector<std::string>{nameRec("*", 0),  // before any directory: location 0
                                      nameRec("GAME.ZIP", 1), nameRec("TOOL.COM", 2), nameRec("PLAIN.TXT", 2),
                                      nameRec("NEXT.TXT", 2), nameRec("ROOT.EXT", 3), nameRec("PROG.EXE", 4)}));
}

TEST_F(Listing, AlternatingDirectoriesReuseTheirNumbers) {
  openIndex();
  parse({"C:\\A\\ONE.TXT", "C:\\A\\TWO.TXT", "C:\\B\\THREE.TXT", "C:\\A\\FOUR.TXT", " Directory of C:\\B", "FIVE.TXT"});
  EXPECT_EQ(locations(), (std::vector<std::string>{"C:\\A\\", "C:\\B\\"}));
  EXPECT_EQ(names(), (std::vector<std::string>{nameRec("ONE.TXT", 1), nameRec("TWO.TXT", 1), nameRec("THREE.TXT", 2),
                                               nameRec("FOUR.TXT", 1), nameRec("FIVE.TXT", 2)}));
}

TEST_F(Listing, CurrentDirectoryCarriesIntoTheNextListing) {
  openIndex();
  // The location for following names comes from the index's latest lookup. So D.TXT and E.TXT, in
  // later files, use C:\OTHER\, while state.currentDirectory changes only on a "Directory of"
  // line.
  parse({" Directory of C:\\FIRST", "A.TXT"}, "ONE.LST");
  parse({"B.TXT", "c:\\other\\C.TXT", "D.TXT"}, "TWO.LST");
  parse({"E.TXT"}, "THREE.LST");
  EXPECT_EQ(names(), (std::vector<std::string>{nameRec("A.TXT", 1), nameRec("B.TXT", 1), nameRec("C.TXT", 2),
                                               nameRec("D.TXT", 2), nameRec("E.TXT", 2)}));
  EXPECT_EQ(state.currentDirectory, "C:\\FIRST\\");  // only "Directory of" lines set it
}

TEST_F(Listing, NamesCutTo12AndLocationsTo63) {
  openIndex();
  // "C:\" plus 70 blanks-free D's is 73 bytes. The appended backslash makes 74, cut to 63 in the
  // location record. The name is cut to its first 12 bytes.
  const std::string deep = "C:\\" + std::string(70, 'D');
  parse({" Directory of " + deep, "ABCDEFGHIJKLMNOP.TXT 1"});
  EXPECT_EQ(names(), (std::vector<std::string>{nameRec("ABCDEFGHIJKL", 1)}));
  EXPECT_EQ(locations(), (std::vector<std::string>{(deep + "\\").substr(0, 63)}));
}

TEST_F(Listing, LastLineWithoutLineEndAndLoneLineFeeds) {
  openIndex();
  // Lines end in lone LF and the last has no line end, yet both entries are indexed.
  addFile("LIST.TXT", " Directory of C:\\X\nONE.TXT\nTWO.TXT");
  parseListing(state, index, platform, "LIST.TXT");
  EXPECT_EQ(names(), (std::vector<std::string>{nameRec("ONE.TXT", 1), nameRec("TWO.TXT", 1)}));
}

TEST_F(Listing, MissingListStopsWithFileNotFoundKeepingEarlierRecords) {
  openIndex();
  parse({" Directory of C:\\X", "ONE.TXT"});
  try {
    // The second, missing listing throws only after the first one's records are written, and those
    // records remain.
    parseListing(state, index, platform, "NOSUCH.LST");
    FAIL() << "no error";
  } catch (const dos::DosError& error) {
    EXPECT_EQ(error.number, dos::kFileNotFound);
  }
  EXPECT_EQ(names(), (std::vector<std::string>{nameRec("ONE.TXT", 1)}));
}

}  // namespace
}  // namespace fileindex
