// The DOS path map, made from a drive table and a start directory given to
// it: which drives are mounted, and where relative names on C: start.
#include "platform/dos_paths.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/test_faults.h"

namespace dos {
namespace {

namespace fs = std::filesystem;

TEST(DosPaths, DriveTableMountsTheFirstWellFormedEntryOfEachLetter) {
  struct Case {
    const char* table;
    std::vector<std::pair<char, std::string>> drives;
  } cases[] = {
      {nullptr, {{'C', "/"}}},
      {"", {{'C', "/"}}},
      {"D=/mnt/files", {{'C', "/"}, {'D', "/mnt/files"}}},
      {" c:=/srv/bbs//;d=/x", {{'C', "/srv/bbs"}, {'D', "/x"}}},
      {"D=;D/x;D=/second;D=/third", {{'C', "/"}, {'D', "/second"}}},
      {"E=/e;C=/c;1=/one;Q", {{'C', "/c"}, {'E', "/e"}}},
      {"C=/", {{'C', "/"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table == nullptr ? "(no table)" : c.table);
    EXPECT_EQ(makePathMap(c.table, "/").drives, c.drives);
  }
  const PathMap map = makePathMap("D=/mnt/files", "/");
  EXPECT_EQ(driveRoot(map, 'd'), "/mnt/files");
  EXPECT_EQ(errorOf([&] { driveRoot(map, 'Q'); }), kDiskNotReady);
  EXPECT_EQ(errorOf([&] { resolve(map, "Q:\\X"); }), kDiskNotReady);
}

// Relative names on C: start in the start directory when it lies inside C:'s
// folder, else at C:'s root; when C:'s folder does not exist, in the start
// directory.
TEST(DosPaths, RelativeNamesStartWhereTheProgramStartedInsideDriveC) {
  char pattern[] = "/tmp/dospaths-XXXXXX";
  const fs::path root = ::mkdtemp(pattern);
  fs::create_directories(root / "c" / "data");
  fs::create_directories(root / "elsewhere");
  const std::string c = (root / "c").string();
  const std::string table = "C=" + c;
  struct Case {
    std::string start;
    const char* name;
    std::string host;
    std::string dosFolder;
  } cases[] = {
      {c + "/data", "X", c + "/data/X", "C:\\DATA"},
      {c + "/data", "..\\..\\..\\X", c + "/X", "C:\\"},
      {c, "DATA\\Y", c + "/data/Y", "C:\\DATA"},
      {(root / "elsewhere").string(), "X", c + "/X", "C:\\"},
      {(root / "elsewhere").string(), "C:\\DATA\\Z", c + "/data/Z", "C:\\DATA"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.start + " " + k.name);
    const PathMap map = makePathMap(table.c_str(), k.start);
    EXPECT_EQ(resolve(map, k.name), k.host);
    const std::string_view name(k.name);
    EXPECT_EQ(dosFolderName(map, name.substr(0, name.find_last_of('\\') + 1)), k.dosFolder);
  }
  const std::string missing = "C=" + (root / "none").string();
  EXPECT_EQ(resolve(makePathMap(missing.c_str(), c), "X"), c + "/X");
  fs::remove_all(root);
}

TEST(DosPaths, WarnsOfEntriesThatMountNothingUsable) {
  const std::vector<std::string> warnings = driveTableWarnings("C=/;D;E=relative; F=/no/such/folder/here");
  ASSERT_EQ(warnings.size(), 3u);
  EXPECT_EQ(warnings[0], "DOSDRIVES: entry \"D\" is not of the form LETTER=FOLDER; it is ignored");
  EXPECT_EQ(warnings[1],
            "DOSDRIVES: entry \"E=relative\" names a relative folder; it is taken from the directory the program "
            "started in");
  EXPECT_EQ(warnings[2], "DOSDRIVES: entry \"F=/no/such/folder/here\" names a folder that does not exist");
  EXPECT_TRUE(driveTableWarnings(nullptr).empty());
}

}  // namespace
}  // namespace dos
