/*
 * Tests readCommandTail, readConfigLine, replaceMode and readConfig, the last against files put on
 * the fake platform.
 */
#include "fileindex/index_config.h"

#include <gtest/gtest.h>

#include "platform/fake_platform.h"

namespace fileindex {
namespace {

TEST(CommandTail, BatchMarkAndConfigurationName) {
  struct Case {
    std::string tail;
    bool batch;
    std::string configFile;
  };
  // "X/bY.CFG" shows that "/B" is found after capitals are taken and cut out mid-word, which joins
  // the pieces into "XY.CFG".
  const Case cases[] = {
      {"", false, "LISTWEFT.CFG"},
      {"/B", true, "LISTWEFT.CFG"},
      {"/b", true, "LISTWEFT.CFG"},
      {"  my.cfg", false, "MY.CFG"},
      {"C:\\BBS\\INDEX.CFG /B", true, "C:\\BBS\\INDEX.CFG"},
      {"/B  D:\\X.CFG", true, "D:\\X.CFG"},
      {"X/bY.CFG", true, "XY.CFG"},  // cut out wherever it stands, once
      {"/B/B", true, "/B"},
      {"   ", false, "LISTWEFT.CFG"},
  };
  for (const Case& c : cases) {
    IndexConfig config;
    readCommandTail(config, c.tail);
    EXPECT_EQ(config.batch, c.batch) << c.tail;
    EXPECT_EQ(config.configFile, c.configFile) << c.tail;
  }
}

TEST(ConfigLines, KeysValuesAndComments) {
  IndexConfig config;
  // All lines go to one config in order, so later single-valued keys win and repeatable ones
  // accumulate; "/FILESPEC = C:\X" fails because of the blank before "=", and "WRITEMODE=ADD"
  // lacks the slash.
  for (const char* line : {
           "* comment /NAMEFILE=NOT.DEF",
           "",
           "/namefile=  c:\\bbs\\names.def  ",
           "/LOCATIONFILE=LOC1.DEF",
           "/LOCATIONFILE=LOC2.DEF",  // the last one wins
           " /WRITEMODE=ADD",         // a blank in front: no key
           "/FILESPEC=C:\\FILES\\*.ZIP",
           "/FILEDIR=lists\\all.lst",
           "/FILESPEC=",         // an empty value counts too
           "/FILESPEC = C:\\X",  // no such key
           "/FILESPEC=d:\\up",
           "WRITEMODE=ADD",
       }) {
    readConfigLine(config, line);
  }
  EXPECT_EQ(config.nameFile, "C:\\BBS\\NAMES.DEF");
  EXPECT_EQ(config.locationFile, "LOC2.DEF");
  // writeMode keeps its default because both lines that try to set it fail to match the key.
  EXPECT_EQ(config.writeMode, "Replace");
  EXPECT_EQ(config.fileSpecs, (std::vector<std::string>{"C:\\FILES\\*.ZIP", "", "D:\\UP"}));
  EXPECT_EQ(config.fileLists, (std::vector<std::string>{"LISTS\\ALL.LST"}));
}

TEST(ConfigLines, WriteModeFirstLetter) {
  struct Case {
    std::string line;
    bool replace;
  };
  // Only the first letter of the capitalized value counts: "xyz" becomes "XYZ" and gives add mode,
  // and a value of blanks is trimmed to empty, which is add mode too.
  const Case cases[] = {
      {"/WRITEMODE=Replace", true}, {"/writemode=replace", true}, {"/WRITEMODE=R", true},
      {"/WRITEMODE=REBUILD", true}, {"/writemode=add", false},    {"/WRITEMODE=ADD", false},
      {"/WRITEMODE=", false},       {"/WRITEMODE=  ", false},     {"/WRITEMODE=xyz", false},
  };
  for (const Case& c : cases) {
    IndexConfig config;
    readConfigLine(config, c.line);
    EXPECT_EQ(replaceMode(config), c.replace) << c.line;
  }
  EXPECT_TRUE(replaceMode(IndexConfig{}));
}

TEST(ReadConfig, WholeFileInOrderAndMissingFile) {
  dos::FakePlatform platform;
  IndexConfig config;
  config.configFile = "INDEX.CFG";
  // No configuration file exists yet, so opening it throws.
  EXPECT_THROW(readConfig(config, platform), dos::DosError);

  // Stored as C:\INDEX.CFG and read as INDEX.CFG; the last line has no CR LF and is still read,
  // and the empty line changes nothing.
  platform.files["C:\\INDEX.CFG"] =
      "/FILEDIR=B.LST\r\n/FILESPEC=C:\\A\r\n/FILEDIR=A.LST\r\n\r\n/WRITEMODE=add\r\n/FILESPEC=C:\\B";
  readConfig(config, platform);
  EXPECT_EQ(config.fileSpecs, (std::vector<std::string>{"C:\\A", "C:\\B"}));
  EXPECT_EQ(config.fileLists, (std::vector<std::string>{"B.LST", "A.LST"}));
  EXPECT_EQ(config.writeMode, "ADD");
}

TEST(ReadConfig, ManyListsAreAllKept) {
  dos::FakePlatform platform;
  std::string text;
  // 300 specifications: readConfig sets no limit on how many are kept.
  for (int i = 0; i < 300; ++i) text += "/FILESPEC=C:\\D" + std::to_string(i) + "\r\n";
  platform.files["C:\\LISTWEFT.CFG"] = text;
  IndexConfig config;
  readConfig(config, platform);
  ASSERT_EQ(config.fileSpecs.size(), 300u);
  EXPECT_EQ(config.fileSpecs.back(), "C:\\D299");
}

}  // namespace
}  // namespace fileindex
