// The overlay of a report-only run over the fake: reads see the files
// beneath and the run's own writes; nothing ever reaches the files beneath.
#include "platform/overlay_platform.h"

#include <gtest/gtest.h>

#include "platform/fake_platform.h"
#include "platform/files.h"
#include "platform/test_faults.h"

namespace dos {
namespace {

// Each test builds an overlay over a fresh FakePlatform, whose files map, log and lock set show
// what reached the platform beneath.
struct OverlayTest : ::testing::Test {
  FakePlatform fake;
  OverlayPlatform overlay{fake};

  // Reads a whole file through the overlay at the length it reports; a short read fails the test.
  std::string content(const std::string& name) {
    const int handle = overlay.open(name, OpenMode::read);
    std::string bytes(overlay.size(handle), '\0');
    EXPECT_EQ(overlay.read(handle, 0, bytes.data(), bytes.size()), bytes.size());
    overlay.close(handle);
    return bytes;
  }
  // Nothing was created, written, renamed or removed beneath.
  void expectNothingChangedBeneath(const std::map<std::string, std::string>& before) {
    // The file map beneath must be unchanged, and no log entry may begin with write, rename,
    // remove or sync; opens, reads and locks may appear.
    EXPECT_EQ(fake.files, before);
    for (const std::string& entry : fake.log) {
      EXPECT_TRUE(entry.rfind("write ", 0) != 0 && entry.rfind("rename ", 0) != 0 && entry.rfind("remove ", 0) != 0 &&
                  entry.rfind("sync", 0) != 0)
          << entry;
    }
  }
};

TEST_F(OverlayTest, WritesAcrossBlocksAreReadBackAndStayInMemory) {
  const std::string base(10'000, 'b');
  fake.files["C:\\MSGS"] = base;
  const auto before = fake.files;
  const int handle = overlay.open("msgs", OpenMode::readWriteExisting);
  // Across the first block's end, and past the end of the file beneath.
  overlay.write(handle, 4090, "0123456789", 10);
  // 10,010 lies in block 2 (8192 to 12287), past the 10,000 bytes beneath, so bytes 10,000 to
  // 10,009 read back as NUL.
  overlay.write(handle, 10'010, "tail", 4);
  // The size is the end of the last write: 10,010 + 4.
  EXPECT_EQ(overlay.size(handle), 10'014u);
  std::string expected = base;
  expected.replace(4090, 10, "0123456789");
  expected += std::string(10, '\0') + "tail";
  overlay.close(handle);
  EXPECT_EQ(content("MSGS"), expected);
  // Only the blocks written are held: the first two and the third.
  EXPECT_EQ(overlay.heldBytes(), 3 * kOverlayBlock);
  expectNothingChangedBeneath(before);
}

TEST_F(OverlayTest, ARebuildsExchangeHappensInMemory) {
  fake.files["C:\\MSGS"] = "old messages";
  fake.files["C:\\MSGS.OLD"] = "an earlier backup";
  const auto before = fake.files;
  overlay.remove("MSGS.old");
  const int fresh = overlay.open("MSGS.new", OpenMode::createNew);
  overlay.write(fresh, 0, "purged", 6);
  overlay.close(fresh);
  // MSGS still exists, so a rename onto it is refused with 58 rather than replacing it.
  EXPECT_EQ(errorOf([&] { overlay.rename("MSGS.new", "MSGS"); }), kFileAlreadyExists);
  // This rename onto MSGS.OLD works because the earlier remove left that name empty.
  overlay.rename("MSGS", "MSGS.old");
  overlay.rename("MSGS.new", "MSGS");
  EXPECT_EQ(content("MSGS"), "purged");
  EXPECT_EQ(content("msgs.OLD"), "old messages");
  EXPECT_FALSE(overlay.exists("MSGS.NEW"));
  overlay.remove("MSGS.old");
  EXPECT_FALSE(overlay.exists("MSGS.old"));
  EXPECT_EQ(errorOf([&] { overlay.open("MSGS.old", OpenMode::read); }), kFileNotFound);
  expectNothingChangedBeneath(before);
}

TEST_F(OverlayTest, CreateOverAnExistingFileStartsItEmpty) {
  fake.files["C:\\LOG"] = "abc";
  const int handle = overlay.open("LOG", OpenMode::create);
  EXPECT_EQ(overlay.size(handle), 0u);
  overlay.write(handle, 0, "x", 1);
  overlay.close(handle);
  EXPECT_EQ(content("LOG"), "x");
  // After create, the bytes beneath no longer count as kept, so addedBytes returns the whole new
  // content.
  EXPECT_EQ(overlay.addedBytes("LOG"), "x");
  EXPECT_EQ(fake.files["C:\\LOG"], "abc");
}

TEST_F(OverlayTest, AddedBytesAreWhatTheRunAppended) {
  fake.files["C:\\B-SWEEP.LOG"] = "earlier run\r\n";
  TextWriter log = openTextWriter(overlay, "b-sweep.log", OpenMode::append);
  writeLine(log, "this run");
  closeTextWriter(log);
  // Only what follows the 13 bytes beneath is returned, and a name with no file gives an empty
  // string.
  EXPECT_EQ(overlay.addedBytes("B-SWEEP.LOG"), "this run\r\n");
  EXPECT_EQ(overlay.addedBytes("NONE"), "");
  EXPECT_EQ(fake.files["C:\\B-SWEEP.LOG"], "earlier run\r\n");
}

TEST_F(OverlayTest, FreeSpaceCountsWhatTheRunWouldTakeAndFree) {
  fake.freeBytesByDrive['C'] = 1'000'000;
  fake.files["C:\\OLD"] = std::string(5000, 'o');  // two blocks
  const int handle = overlay.open("NEW", OpenMode::createNew);
  overlay.write(handle, 0, std::string(10'000, 'n').data(), 10'000);  // three blocks
  overlay.close(handle);
  EXPECT_EQ(overlay.freeBytes("C:NEW"), 1'000'000u - 3 * kOverlayBlock);
  overlay.remove("OLD");
  // The removed OLD gives back its two blocks: 3 blocks taken less 2 leaves 1.
  EXPECT_EQ(overlay.freeBytes("C:NEW"), 1'000'000u - kOverlayBlock);
  fake.freeBytesByDrive['C'] = 0;
  // A drive with 0 free bytes beneath stays at 0, whatever the run freed.
  EXPECT_EQ(overlay.freeBytes("C:NEW"), 0u);
}

TEST_F(OverlayTest, LocksAreTheRealOnesOnFilesBeneath) {
  fake.files["C:\\MSGS"] = "m";
  const int handle = overlay.open("MSGS", OpenMode::readWriteExisting);
  const int lock = overlay.lock(handle);
  ASSERT_EQ(fake.locks.size(), 1u);
  EXPECT_EQ(fake.locks.begin()->second, "C:\\MSGS");
  overlay.unlock(lock);
  EXPECT_TRUE(fake.locks.empty());
  // Held by another process: refused as the real run would be.
  fake.lockedElsewhere.insert("C:\\MSGS");
  // The fake refuses the lock beneath, and the overlay passes kPermissionDenied on.
  EXPECT_EQ(errorOf([&] { overlay.lock(handle); }), kPermissionDenied);
  // A file of the run's own is locked in memory.
  const int fresh = overlay.open("MSGS.NEW", OpenMode::createNew);
  const int freshLock = overlay.lock(fresh);
  EXPECT_TRUE(fake.locks.empty());
  const int again = overlay.open("MSGS.NEW", OpenMode::readWriteExisting);
  // A second handle to the run's own file is refused while the lock in memory is held.
  EXPECT_EQ(errorOf([&] { overlay.lock(again); }), kPermissionDenied);
  overlay.unlock(freshLock);
}

TEST_F(OverlayTest, AFileTheRunWouldWriteMustBeWritableBeneath) {
  fake.files["C:\\MSGS"] = "m";
  // The first open beneath reads the file; the second, for writing, fails.
  fake.fault(FakeCall::open).failAt = 2;
  EXPECT_EQ(errorOf([&] { overlay.open("MSGS", OpenMode::readWriteExisting); }), kPermissionDenied);
  const int handle = overlay.open("MSGS", OpenMode::read);
  // The read open needs no open beneath for writing, and its handle refuses writes with
  // kBadFileNumber.
  EXPECT_EQ(errorOf([&] { overlay.write(handle, 0, "x", 1); }), kBadFileNumber);
  overlay.close(handle);
}

TEST_F(OverlayTest, SizesFollowLinksAndLeaveThemToTheRun) {
  fake.files["C:\\TARGET"] = "12345";
  fake.links["C:\\LINK"] = "C:\\TARGET";
  EXPECT_EQ(overlay.fileSize("LINK"), 5u);
  // A link the run never touched is followed as it is beneath.
  EXPECT_EQ(overlay.followLinks("LINK"), "C:\\TARGET");
  EXPECT_EQ(overlay.fileSize("NONE"), std::nullopt);
}

TEST_F(OverlayTest, ASignalNotesNothing) {
  fake.files["C:\\B-SWEEP.LOG"] = "";
  TextWriter log = openTextWriter(overlay, "b-sweep.log", OpenMode::append);
  // The note goes nowhere: the fake beneath is left with an empty one.
  overlay.setInterruptNote(log.handle, "-- Run interrupted --");
  EXPECT_TRUE(fake.interruptNote.empty());
  closeTextWriter(log);
}

TEST_F(OverlayTest, ListingsShowTheRunsNames) {
  fake.files["C:\\A.DAT"] = "aa";
  fake.files["C:\\B.DAT"] = "b";
  overlay.remove("B.DAT");
  const int handle = overlay.open("C.DAT", OpenMode::createNew);
  overlay.write(handle, 0, "ccc", 3);
  overlay.close(handle);
  overlay.rename("A.DAT", "D.TXT");
  // B.DAT is removed and A.DAT is renamed to D.TXT, which does not match *.DAT, so only the run's
  // C.DAT is listed, with its 3 bytes.
  DirListing listing = overlay.listDirectory("C:\\*.DAT");
  ASSERT_EQ(listing.entries.size(), 1u);
  EXPECT_EQ(listing.entries[0].name, "C.DAT");
  EXPECT_EQ(listing.entries[0].size, 3u);
}

}  // namespace
}  // namespace dos
