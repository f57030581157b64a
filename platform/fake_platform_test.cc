/*
 * Checks the FakePlatform that other tests run on: name normalisation, open modes, reads and
 * writes at offsets, failure of the chosen call of each kind, a full disk, rename and remove, free
 * space per drive, wildcard listings, scripted keys and the clock. Each test builds its own fake,
 * seeds `files` directly under normalised keys, and compares errorOf with the DOS error number a
 * call should fail with.
 */
#include "platform/fake_platform.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/test_faults.h"

namespace dos {
namespace {

// Relative names gain drive C and the root, and "/" becomes "\". Doubled separators collapse and
// "." drops out. ".." removes the folder before it but stops at the root, so "..\..\Y" is C:\Y. A
// bare drive or an empty name is that drive's root.
TEST(FakePlatform, NormalisesSpecifications) {
  struct Case {
    const char* dosSpec;
    const char* key;
  } cases[] = {
      {"msgs.dat", "C:\\MSGS.DAT"},
      {"c:users", "C:\\USERS"},
      {"C:\\BBS\\MSGS", "C:\\BBS\\MSGS"},
      {"d:/files/a.lst", "D:\\FILES\\A.LST"},
      {"A\\.\\B\\..\\C", "C:\\A\\C"},
      {"\\\\X\\\\", "C:\\X"},
      {"..\\..\\Y", "C:\\Y"},
      {"E:", "E:\\"},
      {"", "C:\\"},
  };
  for (const Case& c : cases) EXPECT_EQ(FakePlatform::normalise(c.dosSpec), c.key) << c.dosSpec;
}

TEST(FakePlatform, OpenModes) {
  FakePlatform fake;
  EXPECT_EQ(errorOf([&] { fake.open("NONE", OpenMode::read); }), kFileNotFound);
  fake.files["C:\\A"] = "abc";
  int h = fake.open("a", OpenMode::readWrite);
  EXPECT_EQ(fake.size(h), 3u);
  fake.close(h);
  fake.close(fake.open("a", OpenMode::append));
  EXPECT_EQ(fake.files["C:\\A"], "abc");
  fake.close(fake.open("a", OpenMode::create));
  EXPECT_EQ(fake.files["C:\\A"], "");
  fake.close(fake.open("new", OpenMode::readWrite));
  EXPECT_TRUE(fake.exists("NEW"));
  EXPECT_EQ(fake.openHandles(), 0u);
  // An unknown handle fails with kBadFileNumber for close and read alike.
  EXPECT_EQ(errorOf([&] { fake.close(99); }), kBadFileNumber);
  char byte;
  EXPECT_EQ(errorOf([&] { fake.read(99, 0, &byte, 1); }), kBadFileNumber);
}

TEST(FakePlatform, ReadsAndWritesAtOffsets) {
  FakePlatform fake;
  int h = fake.open("F", OpenMode::create);
  // Writing at offset 4 into an empty file fills the four bytes before it with NUL, giving six
  // bytes.
  fake.write(h, 4, "xy", 2);
  EXPECT_EQ(fake.files["C:\\F"], std::string("\0\0\0\0xy", 6));
  char buffer[8] = {};
  // Asking for 8 bytes at offset 3 returns only the 3 that exist; a read at the end returns 0
  // rather than failing.
  EXPECT_EQ(fake.read(h, 3, buffer, 8), 3u);
  EXPECT_EQ(std::string(buffer, 3), std::string("\0xy", 3));
  EXPECT_EQ(fake.read(h, 6, buffer, 8), 0u);
  // Reads have an empty log prefix in the call table, so only the open and the write are logged.
  EXPECT_EQ(fake.log, (std::vector<std::string>{"open C:\\F", "write C:\\F"}));
}

TEST(FakePlatform, FailsTheNthCallOfAKind) {
  FakePlatform fake;
  fake.fault(FakeCall::write).failAt = 2;
  fake.fault(FakeCall::write).error = kPermissionDenied;
  int h = fake.open("F", OpenMode::create);
  fake.write(h, 0, "a", 1);
  EXPECT_EQ(errorOf([&] { fake.write(h, 1, "b", 1); }), kPermissionDenied);
  // The failed write still counted as the second call and changed nothing, so this third write
  // puts "c" at offset 1 and the count reaches 3.
  fake.write(h, 1, "c", 1);
  EXPECT_EQ(fake.files["C:\\F"], "ac");
  EXPECT_EQ(fake.fault(FakeCall::write).calls, 3);

  // The create above was the first open, so the next open is the second and fails.
  fake.fault(FakeCall::open).failAt = 2;
  EXPECT_EQ(errorOf([&] { fake.open("F", OpenMode::read); }), kPermissionDenied);
  fake.fault(FakeCall::remove).failAt = 1;
  EXPECT_EQ(errorOf([&] { fake.remove("F"); }), kPermissionDenied);
  EXPECT_TRUE(fake.exists("F"));
  fake.fault(FakeCall::rename).failAt = 1;
  fake.fault(FakeCall::rename).error = kDiskMediaError;
  EXPECT_EQ(errorOf([&] { fake.rename("F", "G"); }), kDiskMediaError);
}

// Every kind in the fault table fails at its turn with its own error unless
// a test sets another, and counts its calls.
TEST(FakePlatform, EveryKindOfCallFailsByTheTable) {
  for (const FakeCallInfo& info : kFakeCallTable) {
    SCOPED_TRACE(info.name);
    FakePlatform fake;
    fake.files["C:\\A"] = "abc";
    const int h = fake.open("A", OpenMode::readWrite);
    char byte;
    // Indexed by the FakeCall value, so this array must keep the enum's order.
    const std::function<void()> calls[] = {
        [&] { fake.open("A", OpenMode::read); }, [&] { fake.read(h, 0, &byte, 1); },
        [&] { fake.write(h, 0, "x", 1); },       [&] { fake.sync(h); },
        [&] { fake.rename("A", "B"); },          [&] { fake.remove("A"); },
    };
    const std::function<void()>& call = calls[static_cast<size_t>(info.kind)];
    // The open in the setup has already counted, so the counter is reset to make the next call the
    // first.
    fake.fault(info.kind).calls = 0;
    fake.fault(info.kind).failAt = 1;
    EXPECT_EQ(errorOf(call), info.defaultError);
    EXPECT_EQ(fake.fault(info.kind).calls, 1);
    // After one counted call, failAt 2 picks the very next call, which now fails with the error
    // set here instead of the table's.
    fake.fault(info.kind).failAt = 2;
    fake.fault(info.kind).error = kTooManyFiles;
    EXPECT_EQ(errorOf(call), kTooManyFiles);
  }
}

TEST(FakePlatform, FullDiskFailsGrowingWrites) {
  FakePlatform fake;
  // Capacity 10 less OLD's 6 bytes leaves 4. NEW takes them and free space reads 0; a byte at
  // offset 4 would make 11 in all and fails.
  fake.diskCapacity = 10;
  fake.files["C:\\OLD"] = "123456";
  int h = fake.open("NEW", OpenMode::create);
  fake.write(h, 0, "abcd", 4);
  EXPECT_EQ(fake.freeBytes("C:"), 0u);
  EXPECT_EQ(errorOf([&] { fake.write(h, 4, "e", 1); }), kDiskFull);
  fake.write(h, 0, "ABCD", 4);  // overwriting takes no room
  EXPECT_EQ(fake.files["C:\\NEW"], "ABCD");
}

TEST(FakePlatform, RemoveAndRename) {
  FakePlatform fake;
  fake.files["C:\\A"] = "1";
  fake.files["C:\\B"] = "2";
  EXPECT_EQ(errorOf([&] { fake.rename("A", "b"); }), kFileAlreadyExists);
  EXPECT_EQ(errorOf([&] { fake.rename("Z", "Y"); }), kFileNotFound);
  int h = fake.open("A", OpenMode::readWrite);
  fake.rename("a", "c:c");
  fake.write(h, 1, "x", 1);  // the handle follows the file
  EXPECT_EQ(fake.files["C:\\C"], "1x");
  fake.remove("B");
  EXPECT_EQ(errorOf([&] { fake.remove("B"); }), kFileNotFound);
  EXPECT_EQ(fake.log.back(), "remove C:\\B");
  EXPECT_EQ(fake.files.size(), 1u);
}

TEST(FakePlatform, FreeBytesByDrive) {
  FakePlatform fake;
  fake.freeBytesByDrive['D'] = 5000;
  EXPECT_EQ(fake.freeBytes(""), 100'000'000u);
  EXPECT_EQ(fake.freeBytes("d:\\x"), 5000u);
  // An empty specification means the current drive C; a drive missing from freeBytesByDrive
  // reports 0.
  EXPECT_EQ(fake.freeBytes("Q:"), 0u);
  EXPECT_EQ(fake.currentDrive(), 'C');
}

TEST(FakePlatform, ListsFoldersWithWildcards) {
  FakePlatform fake;
  fake.files["C:\\FILES\\A.ZIP"] = "12345";
  fake.files["C:\\FILES\\B.TXT"] = "1";
  fake.files["C:\\FILES\\SUB\\C.ZIP"] = "";
  fake.folders.insert("C:\\EMPTY");
  DirListing all = fake.listDirectory("c:\\files");
  EXPECT_EQ(all.dosFolder, "C:\\FILES");
  // Direct entries only: A.ZIP, B.TXT, then SUB, which exists because a file lies inside it.
  ASSERT_EQ(all.entries.size(), 3u);
  EXPECT_EQ(all.entries[0].name, "A.ZIP");
  EXPECT_EQ(all.entries[0].size, 5u);
  EXPECT_TRUE(all.entries[2].isDirectory);
  DirListing zips = fake.listDirectory("C:\\FILES\\*.zip");
  ASSERT_EQ(zips.entries.size(), 1u);
  EXPECT_EQ(zips.entries[0].name, "A.ZIP");
  EXPECT_EQ(fake.listDirectory("C:\\FILES\\?.TXT").entries.size(), 1u);
  EXPECT_TRUE(fake.listDirectory("C:\\EMPTY").entries.empty());
  EXPECT_EQ(fake.listDirectory("\\").entries.size(), 2u);
  // A pattern in a folder that does not exist fails with kPathNotFound rather than listing
  // nothing.
  EXPECT_EQ(errorOf([&] { fake.listDirectory("C:\\NONE\\*.*"); }), kPathNotFound);
}

TEST(FakePlatform, KeysOutputAndClock) {
  FakePlatform fake;
  fake.keys = {'Y', kNoKey};
  EXPECT_EQ(fake.readKey(-1), 'Y');
  // A kNoKey entry comes back as a wait that ran out; once the queue is empty every read gives
  // kEndOfInput.
  EXPECT_EQ(fake.readKey(1000), kNoKey);
  EXPECT_EQ(fake.readKey(-1), kEndOfInput);
  fake.writeOutput("hi");
  EXPECT_EQ(fake.output, "hi");

  fake.sleepMs(5000);
  EXPECT_EQ(fake.now().second, 9);  // the clock stands still unless it ticks
  fake.clockTicks = true;
  fake.clock = {1999, 12, 31, 23, 59, 59, 50};
  // With ticking on, 600 ms add 60 hundredths to 50, making 110. The carry rolls every field over
  // into the next year, leaving 10 hundredths.
  fake.sleepMs(600);
  DateTime t = fake.now();
  EXPECT_EQ((std::vector<int>{t.year, t.month, t.day, t.hour, t.minute, t.second, t.hundredths}),
            (std::vector<int>{2000, 1, 1, 0, 0, 0, 10}));
  fake.clock = {2000, 2, 28, 23, 59, 59, 0};
  fake.keys = {kNoKey};
  // The wait that ends on kNoKey moves the ticking clock on by its 1000 ms. From 23:59:59.00 that
  // crosses midnight into the 29th, since the year is a leap year.
  fake.readKey(1000);
  EXPECT_EQ(fake.now().day, 29);
}

}  // namespace
}  // namespace dos
