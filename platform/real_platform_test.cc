// The real platform on a temporary folder: name matching, drive mapping and
// the write-behind and read-ahead buffers checked against a plain model.
#include "platform/real_platform.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>

#include "platform/test_faults.h"

namespace dos {
namespace {

namespace fs = std::filesystem;

struct RealPlatformTest : ::testing::Test {
  fs::path root;
  fs::path savedCwd = fs::current_path();
  std::unique_ptr<Platform> platform;

  // The platform reads DOSDRIVES and the working directory when it is made.
  void SetUp() override {
    char pattern[] = "/tmp/dosfs-XXXXXX";
    root = ::mkdtemp(pattern);
    ::setenv("DOSDRIVES", ("D=" + root.string() + "/").c_str(), 1);
    fs::current_path(root);
    platform = makeRealPlatform();
  }
  void TearDown() override {
    platform.reset();
    fs::current_path(savedCwd);
    ::unsetenv("DOSDRIVES");
    fs::remove_all(root);
  }
  void put(const fs::path& relative, const std::string& bytes) {
    fs::create_directories((root / relative).parent_path());
    std::ofstream(root / relative, std::ios::binary) << bytes;
  }
  std::string get(const fs::path& relative) {
    std::ifstream in(root / relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

TEST_F(RealPlatformTest, MatchesNamesIgnoringCase) {
  put("Sub/file.Txt", "x");
  const std::string r = root.string();
  EXPECT_EQ(hostPath("D:\\SUB\\FILE.TXT"), r + "/Sub/file.Txt");
  EXPECT_EQ(hostPath("d:/sub/new.DAT"), r + "/Sub/new.DAT");  // a new name stays as given
  EXPECT_EQ(hostPath("SUB\\FILE.TXT"), r + "/Sub/file.Txt");  // the current directory
  EXPECT_EQ(hostPath("C:sub\\.\\..\\SUB\\file.txt"), r + "/Sub/file.Txt");
  EXPECT_EQ(hostPath("D:\\..\\..\\SUB"), r + "/Sub");  // never above the drive's root
  EXPECT_EQ(hostPath("C:\\"), "/");
  EXPECT_EQ(errorOf([] { hostPath("D:\\NONE\\FILE"); }), kPathNotFound);
  EXPECT_EQ(errorOf([] { hostPath("D:\\SUB\\FILE.TXT\\X"); }), kPathNotFound);
  EXPECT_EQ(errorOf([] { hostPath("Q:\\X"); }), kDiskNotReady);
}

// Started inside drive C's folder, relative names climb no higher than the
// drive's root either, as on DOS.
TEST_F(RealPlatformTest, DotDotStopsAtTheRootOfTheCurrentDrive) {
  put("c/data/keep", "x");
  ::setenv("DOSDRIVES", ("C=" + root.string() + "/c").c_str(), 1);
  fs::current_path(root / "c" / "data");
  const std::string c = (root / "c").string();
  EXPECT_EQ(hostPath("..\\..\\..\\..\\X"), c + "/X");
  EXPECT_EQ(hostPath("C:..\\..\\DATA\\KEEP"), c + "/data/keep");
}

TEST_F(RealPlatformTest, PrefersTheExactNameAmongCaseTwins) {
  put("msgs", "lower");
  put("MSGS", "upper");
  put("Msgs", "mixed");
  EXPECT_EQ(hostPath("Msgs"), (root / "Msgs").string());
  EXPECT_EQ(hostPath("mSGS"), (root / "MSGS").string());  // else the first in byte order
}

TEST_F(RealPlatformTest, OpenRemoveRename) {
  put("a.dat", "abc");
  EXPECT_EQ(errorOf([&] { platform->open("MISSING", OpenMode::read); }), kFileNotFound);
  EXPECT_EQ(errorOf([&] { platform->open("D:", OpenMode::read); }), kBadFileName);
  EXPECT_EQ(errorOf([&] { platform->open("A*.DAT", OpenMode::create); }), kBadFileName);
  fs::create_directory(root / "dir");
  EXPECT_EQ(errorOf([&] { platform->open("DIR", OpenMode::read); }), kPathFileAccessError);
  EXPECT_TRUE(platform->exists("A.DAT"));
  EXPECT_FALSE(platform->exists("NONE\\A.DAT"));

  put("b.dat", "b");
  EXPECT_EQ(errorOf([&] { platform->rename("A.DAT", "B.DAT"); }), kFileAlreadyExists);
  EXPECT_EQ(errorOf([&] { platform->rename("Z.DAT", "Y.DAT"); }), kFileNotFound);
  platform->rename("A.DAT", "C.OLD");
  EXPECT_EQ(get("C.OLD"), "abc");
  platform->remove("c.old");
  EXPECT_FALSE(fs::exists(root / "C.OLD"));
  EXPECT_EQ(errorOf([&] { platform->remove("C.OLD"); }), kFileNotFound);
  EXPECT_EQ(errorOf([&] { platform->close(42); }), kBadFileNumber);
}

TEST_F(RealPlatformTest, OpenModes) {
  put("f", "abc");
  int h = platform->open("F", OpenMode::append);
  EXPECT_EQ(platform->size(h), 3u);
  platform->write(h, 3, "d", 1);
  platform->close(h);
  EXPECT_EQ(get("f"), "abcd");
  platform->close(platform->open("F", OpenMode::create));
  EXPECT_EQ(get("f"), "");
}

TEST_F(RealPlatformTest, ListsFoldersWithWildcards) {
  put("files/B.ZIP", "12345");
  put("files/a.zip", "1");
  put("files/c.txt", "");
  fs::create_directory(root / "files/sub.zip");
  DirListing zips = platform->listDirectory("D:\\FILES\\*.ZIP");
  EXPECT_EQ(zips.dosFolder, "D:\\FILES");
  ASSERT_EQ(zips.entries.size(), 3u);
  EXPECT_EQ(zips.entries[0].name, "B.ZIP");
  EXPECT_EQ(zips.entries[0].size, 5u);
  EXPECT_EQ(zips.entries[1].name, "a.zip");
  EXPECT_TRUE(zips.entries[2].isDirectory);
  EXPECT_EQ(platform->listDirectory("d:\\files").entries.size(), 4u);
  EXPECT_EQ(platform->listDirectory("D:\\FILES\\*.*").entries.size(), 4u);
  EXPECT_EQ(platform->listDirectory("D:\\FILES\\?.TXT").entries.size(), 1u);
  EXPECT_EQ(errorOf([&] { platform->listDirectory("D:\\NONE\\*.*"); }), kPathNotFound);
  EXPECT_EQ(errorOf([&] { platform->listDirectory("D:\\FILES\\C.TXT"); }), kPathNotFound);
}

TEST_F(RealPlatformTest, FreeBytesOfMountedDrivesOnly) {
  EXPECT_GT(platform->freeBytes("D:\\"), 0u);
  EXPECT_GT(platform->freeBytes(""), 0u);
  EXPECT_EQ(platform->freeBytes("Q:"), 0u);
  EXPECT_EQ(platform->currentDrive(), 'C');
}

// Random reads, writes and size checks on two handles of one file, against a
// plain string: every answer of the buffered platform must match the model.
TEST_F(RealPlatformTest, BuffersNeverChangeWhatIsRead) {
  std::mt19937 random(12345);
  std::string model;
  int first = platform->open("MODEL.DAT", OpenMode::create);
  int second = 0;
  uint64_t readCursor = 0, writeCursor = 0;  // where sequential passes go on
  for (int step = 0; step < 6000; ++step) {
    if (step == 3000) second = platform->open("model.dat", OpenMode::readWrite);
    int h = (second != 0 && random() % 3 == 0) ? second : first;
    auto kind = static_cast<unsigned>(random() % 10);
    size_t n = 1 + random() % (kind == 9 ? 300000 : 300);
    uint64_t offset = kind < 5 ? (kind < 2 ? writeCursor : readCursor) : random() % (model.size() + 1000);
    if (kind < 2 || kind == 5 || kind == 9) {
      std::string bytes(n, static_cast<char>('a' + step % 26));
      platform->write(h, offset, bytes.data(), n);
      if (model.size() < offset + n) model.resize(offset + n, '\0');
      model.replace(offset, n, bytes);
      writeCursor = offset + n;
    } else if (kind < 8) {
      std::string buffer(n, '?');
      size_t got = platform->read(h, offset, buffer.data(), n);
      std::string expected = offset < model.size() ? model.substr(offset, n) : "";
      ASSERT_EQ(buffer.substr(0, got), expected) << "step " << step << " offset " << offset;
      readCursor = offset + got;
    } else {
      ASSERT_EQ(platform->size(h), model.size()) << "step " << step;
    }
  }
  platform->close(first);
  platform->close(second);
  EXPECT_EQ(get("MODEL.DAT"), model);
}

TEST_F(RealPlatformTest, ReadAheadSeesWaitingWrites) {
  put("R", std::string(4000, 'o'));
  int h = platform->open("R", OpenMode::readWrite);
  platform->write(h, 1000, "new", 3);  // waits in the write-behind buffer
  char buffer[3];
  platform->read(h, 0, buffer, 3);  // reads ahead over offset 1000
  platform->flush(h);
  ASSERT_EQ(platform->read(h, 1000, buffer, 3), 3u);
  EXPECT_EQ(std::string(buffer, 3), "new");
  platform->write(h, 2000, "xyz", 3);  // lands inside the window read ahead
  platform->read(h, 2000, buffer, 3);
  EXPECT_EQ(std::string(buffer, 3), "xyz");
  platform->close(h);
}

// A pass of record reads that skips forward and steps back, near and far,
// with writes landing inside, before and behind the window read ahead.
TEST_F(RealPlatformTest, ReadsThatSkipAndStepBackSeeEveryWrite) {
  std::string model(1'000'000, '\0');
  for (size_t i = 0; i < model.size(); ++i) model[i] = static_cast<char>('A' + (i * 7 + i / 128) % 26);
  put("PASS.DAT", model);
  int h = platform->open("PASS.DAT", OpenMode::readWrite);
  std::mt19937 random(1989);
  uint64_t offset = 0;
  for (int step = 0; step < 4000; ++step) {
    const int kind = static_cast<int>(random() % 10);
    if (kind < 6) {
      offset += random() % 40'000;  // forward, mostly within the window
    } else if (kind < 8) {
      offset -= std::min<uint64_t>(offset, random() % 200'000);  // a step back
    } else if (kind == 8) {
      offset = random() % (model.size() + 5'000);  // anywhere, past the end too
    } else {
      const uint64_t at = (offset + random() % 300'000) % (model.size() + 300);
      const std::string bytes(1 + random() % 200, static_cast<char>('a' + step % 26));
      platform->write(h, at, bytes.data(), bytes.size());
      if (model.size() < at + bytes.size()) model.resize(at + bytes.size(), '\0');
      model.replace(at, bytes.size(), bytes);
      continue;
    }
    char buffer[128];
    const size_t got = platform->read(h, offset, buffer, sizeof buffer);
    const std::string expected = offset < model.size() ? model.substr(offset, sizeof buffer) : "";
    ASSERT_EQ(std::string(buffer, got), expected) << "step " << step << " offset " << offset;
  }
  platform->close(h);
  EXPECT_EQ(get("PASS.DAT"), model);
}

TEST_F(RealPlatformTest, WaitingWritesReachTheFileAtClose) {
  int h = platform->open("W", OpenMode::create);
  for (int i = 0; i < 1000; ++i) platform->write(h, static_cast<uint64_t>(i) * 4, "rec.", 4);
  platform->close(h);
  EXPECT_EQ(get("W").size(), 4000u);
}

}  // namespace
}  // namespace dos

namespace dos {
namespace {

// A terminating signal removes the files the run created exclusively and
// still holds under their first name, and nothing else; the log gets its note.
TEST_F(RealPlatformTest, TerminatingSignalRemovesOnlyTheRunsOwnNewFiles) {
  put("KEEP.DAT", "original");
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    Platform& p = *platform;
    p.close(p.open("MINE.NEW", OpenMode::createNew));
    p.close(p.open("MOVED.NEW", OpenMode::createNew));
    p.rename("MOVED.NEW", "MOVED.DAT");              // renamed: no longer only the run's
    p.close(p.open("OTHER.DAT", OpenMode::create));  // not created exclusively
    int log = p.open("RUN.LOG", OpenMode::append);
    p.setInterruptNote(log, "interrupted");
    ::raise(SIGTERM);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
  EXPECT_FALSE(fs::exists(root / "MINE.NEW"));
  EXPECT_TRUE(fs::exists(root / "MOVED.DAT"));
  EXPECT_TRUE(fs::exists(root / "OTHER.DAT"));
  EXPECT_EQ(get("KEEP.DAT"), "original");
  EXPECT_EQ(get("RUN.LOG"), "interrupted\r\n");
}

}  // namespace
}  // namespace dos
