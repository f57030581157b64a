// The same cases against the real platform (a temporary folder mounted as
// drive C:) and the fake: what the programs rely on must hold on both.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

#include "platform/fake_platform.h"
#include "platform/files.h"
#include "platform/overlay_platform.h"
#include "platform/real_platform.h"
#include "platform/test_faults.h"

namespace dos {
namespace {

namespace fs = std::filesystem;

// Each side sets up files behind the platform's back and looks at them the
// same way. Names are plain capitals in the drive's root.
struct RealSide {
  fs::path root;
  std::unique_ptr<Platform> platform;

  // mkdtemp fills in the six X characters of pattern and creates the folder, and the path map then
  // serves that folder as drive C.
  RealSide() {
    char pattern[] = "/tmp/contract-XXXXXX";
    root = ::mkdtemp(pattern);
    platform = makeRealPlatform(makePathMap(("C=" + root.string()).c_str(), root.string()));
  }
  // The platform goes first, so its open files and lock descriptors are closed before remove_all
  // deletes the folder under them.
  ~RealSide() {
    platform.reset();
    fs::remove_all(root);
  }
  void put(const std::string& name, const std::string& bytes) { std::ofstream(root / name, std::ios::binary) << bytes; }
  // symlink_status looks at the entry itself, so a link counts as present even when its target is
  // missing.
  bool has(const std::string& name) { return fs::exists(fs::symlink_status(root / name)); }
  std::string get(const std::string& name) {
    std::ifstream in(root / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // A FIFO with mode 0600 gives a name that exists but is no regular file.
  void makeSpecial(const std::string& name) { ASSERT_EQ(::mkfifo((root / name).c_str(), 0600), 0); }
  void makeLink(const std::string& name, const std::string& target) { fs::create_symlink(target, root / name); }
};

struct FakeSide {
  // fake is declared before platform, so it is constructed first and platform can point into it.
  std::unique_ptr<FakePlatform> fake = std::make_unique<FakePlatform>();
  Platform* platform = fake.get();

  static std::string key(const std::string& name) { return FakePlatform::normalise(name); }
  void put(const std::string& name, const std::string& bytes) { fake->files[key(name)] = bytes; }
  // A name held only in links still counts, just as RealSide sees a link itself.
  bool has(const std::string& name) { return fake->exists(name) || fake->links.count(key(name)) != 0; }
  // A missing file reads as an empty string, as the failed ifstream gives on RealSide.
  std::string get(const std::string& name) { return fake->files.count(key(name)) ? fake->files.at(key(name)) : ""; }
  void makeSpecial(const std::string& name) { fake->specialFiles.insert(key(name)); }
  // The target is stored as a full drive spec, which is why followLinks on this side answers
  // "C:\\TARGET.DAT".
  void makeLink(const std::string& name, const std::string& target) { fake->links[key(name)] = "C:\\" + target; }
};

// The overlay of a report-only run over the real platform: the same answers,
// while the folder beneath keeps exactly what the test put there.
struct OverlaySide {
  // real must come before overlay: members are built in declaration order and overlay needs
  // real.platform.
  RealSide real;
  std::unique_ptr<OverlayPlatform> overlay = std::make_unique<OverlayPlatform>(*real.platform);
  Platform* platform = overlay.get();
  std::map<std::string, std::string> putBeneath;

  // The destructor body runs before any member is destroyed, so the folder still exists here, and
  // the overlay is destroyed before real.
  ~OverlaySide() {
    std::map<std::string, std::string> found;
    for (const auto& entry : fs::directory_iterator(real.root)) {
      // is_regular_file follows links, so the is_symlink test keeps a link to a regular file out;
      // FIFOs are skipped as well.
      if (entry.is_regular_file() && !entry.is_symlink())
        found[entry.path().filename().string()] = real.get(entry.path().filename().string());
    }
    EXPECT_EQ(found, putBeneath) << "the overlay changed the folder beneath";
  }
  void put(const std::string& name, const std::string& bytes) {
    real.put(name, bytes);
    putBeneath[name] = bytes;
  }
  // Whatever the overlay wrote stays in the overlay, so presence and contents are read through it
  // rather than from the folder.
  bool has(const std::string& name) { return overlay->exists(name); }
  std::string get(const std::string& name) {
    if (!overlay->exists(name)) return "";
    const int handle = overlay->open(name, OpenMode::read);
    // The buffer is sized from the overlay's own size, and the whole file is read in a single call
    // from offset 0.
    std::string bytes(overlay->size(handle), '\0');
    overlay->read(handle, 0, bytes.data(), bytes.size());
    overlay->close(handle);
    return bytes;
  }
  void makeSpecial(const std::string& name) { real.makeSpecial(name); }
  void makeLink(const std::string& name, const std::string& target) { real.makeLink(name, target); }
};

template <class Side>
struct PlatformContract : ::testing::Test {
  Side side;
  // Each test calls the platform through p(), whichever side it runs on.
  Platform& p() { return *side.platform; }
};

using Sides = ::testing::Types<RealSide, FakeSide, OverlaySide>;
// Every TYPED_TEST below runs three times, once for each side listed in Sides.
TYPED_TEST_SUITE(PlatformContract, Sides);

TYPED_TEST(PlatformContract, OpenModesOnMissingAndExistingFiles) {
  struct Case {
    OpenMode mode;
    bool existing;
    int error;              // what open throws; 0: it opens
    const char* afterward;  // the file's bytes after open and close; nullptr: no file
  } cases[] = {
      {OpenMode::read, false, kFileNotFound, nullptr},
      {OpenMode::readWriteExisting, false, kFileNotFound, nullptr},
      {OpenMode::readWrite, false, 0, ""},
      {OpenMode::append, false, 0, ""},
      {OpenMode::create, false, 0, ""},
      {OpenMode::createNew, false, 0, ""},
      {OpenMode::read, true, 0, "abc"},
      {OpenMode::readWriteExisting, true, 0, "abc"},
      {OpenMode::readWrite, true, 0, "abc"},
      {OpenMode::append, true, 0, "abc"},
      {OpenMode::create, true, 0, ""},
      {OpenMode::createNew, true, kFileAlreadyExists, "abc"},
  };
  int round = 0;
  for (const Case& c : cases) {
    // F1.DAT to F12.DAT: each case gets its own file, so no case sees what an earlier one left
    // behind.
    const std::string name = "F" + std::to_string(++round) + ".DAT";
    SCOPED_TRACE(name);
    if (c.existing) this->side.put(name, "abc");
    // 0 means open threw, since the real platform's handles start at 1.
    int handle = 0;
    EXPECT_EQ(errorOf([&] { handle = this->p().open(name, c.mode); }), c.error);
    if (handle != 0) {
      // For example, create over "abc" must leave size 0, while append over "abc" keeps size 3.
      EXPECT_EQ(this->p().size(handle), std::string(c.afterward).size());
      this->p().close(handle);
    }
    EXPECT_EQ(this->side.has(name), c.afterward != nullptr);
    if (c.afterward != nullptr) {
      EXPECT_EQ(this->side.get(name), c.afterward);
    }
  }
}

TYPED_TEST(PlatformContract, WhatIsNoRegularFileIsRefusedAtOnce) {
  this->side.makeSpecial("PIPE");
  for (OpenMode mode :
       {OpenMode::read, OpenMode::readWrite, OpenMode::readWriteExisting, OpenMode::append, OpenMode::create}) {
    EXPECT_EQ(errorOf([&] { this->p().open("PIPE", mode); }), kPathFileAccessError) << static_cast<int>(mode);
  }
  // The name is looked up without regard to case, and a FIFO still counts as existing.
  EXPECT_TRUE(this->p().exists("pipe"));
  // A name that cannot be opened can still be removed.
  this->p().remove("PIPE");
  EXPECT_FALSE(this->p().exists("PIPE"));
}

TYPED_TEST(PlatformContract, ReadsWritesAndSizes) {
  const int h = this->p().open("DATA", OpenMode::create);
  // Writing 2 bytes at offset 4 of an empty file gives size 6, with bytes 0 to 3 holding NUL.
  this->p().write(h, 4, "xy", 2);  // past the end: the gap is NUL
  this->p().sync(h);
  EXPECT_EQ(this->p().size(h), 6u);
  char buffer[8] = {};
  // Asking for 8 bytes from offset 3 returns only bytes 3 to 5, so the count is 3.
  EXPECT_EQ(this->p().read(h, 3, buffer, 8), 3u);  // short at the end
  EXPECT_EQ(std::string(buffer, 3), std::string("\0xy", 3));
  EXPECT_EQ(this->p().read(h, 6, buffer, 8), 0u);
  this->p().close(h);
  EXPECT_EQ(this->side.get("DATA"), std::string("\0\0\0\0xy", 6));
  // After close the handle is unknown, so both close and read report kBadFileNumber.
  EXPECT_EQ(errorOf([&] { this->p().close(h); }), kBadFileNumber);
  EXPECT_EQ(errorOf([&] { this->p().read(h, 0, buffer, 1); }), kBadFileNumber);
}

TYPED_TEST(PlatformContract, ShortRecordsAreFilledWithNul) {
  this->side.put("MSGS", std::string(200, 'm'));
  // Records are 128 bytes and numbered from 1, and the file is found under the lowercase name.
  RecordFile file = openRecordFile(this->p(), "msgs", 128, OpenMode::read);
  EXPECT_EQ(readRecord(file, 1), std::string(128, 'm'));
  // Record 2 covers bytes 128 to 255, but only 200 - 128 = 72 exist, so 56 NUL bytes fill the
  // rest.
  EXPECT_EQ(readRecord(file, 2), std::string(72, 'm') + std::string(56, '\0'));
  // Record 3 starts at 256, past the end, so it is all NUL.
  EXPECT_EQ(readRecord(file, 3), std::string(128, '\0'));
  EXPECT_EQ(fileBytes(file), 200u);
  closeRecordFile(file);
  EXPECT_EQ(this->side.get("MSGS"), std::string(200, 'm'));  // reading never lengthens
}

TYPED_TEST(PlatformContract, RenamesNeverReplaceButReplaceDoes) {
  this->side.put("A", "first");
  this->side.put("B", "second");
  // "b" names the existing B, so rename refuses instead of replacing it, and both files stay
  // unchanged.
  EXPECT_EQ(errorOf([&] { this->p().rename("A", "b"); }), kFileAlreadyExists);
  EXPECT_EQ(this->side.get("A"), "first");
  EXPECT_EQ(this->side.get("B"), "second");
  EXPECT_EQ(errorOf([&] { this->p().rename("NONE", "C"); }), kFileNotFound);
  // link, like rename, refuses a target name that already exists.
  EXPECT_EQ(errorOf([&] { this->p().link("A", "B"); }), kFileAlreadyExists);

  this->p().rename("a", "C");
  EXPECT_FALSE(this->side.has("A"));
  EXPECT_EQ(this->side.get("C"), "first");
  // Unlike rename, replace overwrites B, and the name C is gone afterwards.
  this->p().replace("C", "B");
  EXPECT_FALSE(this->side.has("C"));
  EXPECT_EQ(this->side.get("B"), "first");
  this->p().link("B", "D");
  EXPECT_EQ(this->side.get("D"), "first");

  this->p().remove("D");
  EXPECT_FALSE(this->p().exists("D"));
  EXPECT_EQ(errorOf([&] { this->p().remove("D"); }), kFileNotFound);
}

TYPED_TEST(PlatformContract, ExchangeSwapsTwoFiles) {
  this->side.put("ONE", "1");
  this->side.put("TWO", "22");
  const int error = errorOf([&] { this->p().exchange("ONE", "TWO"); });
  // The real platform answers kIllegalFunctionCall where the host file system has no atomic
  // exchange.
  if (error == kIllegalFunctionCall) GTEST_SKIP() << "the file system cannot exchange two names";
  ASSERT_EQ(error, 0);
  EXPECT_EQ(this->side.get("ONE"), "22");
  EXPECT_EQ(this->side.get("TWO"), "1");
  EXPECT_EQ(errorOf([&] { this->p().exchange("ONE", "NONE"); }), kFileNotFound);
}

TYPED_TEST(PlatformContract, LocksHoldPastCloseUntilUnlocked) {
  this->side.put("LOCKED", "x");
  const int first = this->p().open("LOCKED", OpenMode::readWriteExisting);
  const int lock = this->p().lock(first);
  // The lock outlives its handle; on the real platform it sits on a second descriptor.
  this->p().close(first);
  const int second = this->p().open("locked", OpenMode::readWriteExisting);
  // The second open is a separate open of the same file, and the lock taken through the first
  // still blocks it.
  EXPECT_EQ(errorOf([&] { this->p().lock(second); }), kPermissionDenied);
  this->p().unlock(lock);
  int again = 0;
  // Once unlocked, the same handle can lock.
  EXPECT_EQ(errorOf([&] { again = this->p().lock(second); }), 0);
  this->p().unlock(again);
  this->p().close(second);
}

TYPED_TEST(PlatformContract, FollowsSymbolicLinksOfTheLastComponent) {
  this->side.put("TARGET.DAT", "t");
  this->side.makeLink("LINK.DAT", "TARGET.DAT");
  EXPECT_EQ(this->p().followLinks("LINK.DAT"), "C:\\TARGET.DAT");
  // A name that is no link comes back unchanged, without a drive added.
  EXPECT_EQ(this->p().followLinks("TARGET.DAT"), "TARGET.DAT");  // no link: as given
  // createNew treats the link as an existing file and does not create the target through it.
  EXPECT_EQ(errorOf([&] { this->p().open("LINK.DAT", OpenMode::createNew); }), kFileAlreadyExists);
}

}  // namespace
}  // namespace dos
