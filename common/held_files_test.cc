/*
 * Drives held_files through FakePlatform. A table covers what can stand under a temporary name,
 * and a sequence runs holdExisting, holdNew, holdFresh and release against one name. Every case
 * checks that a bystander file keeps its content and that no lock or open handle is left over.
 */
#include "common/held_files.h"

#include <gtest/gtest.h>

#include "platform/fake_platform.h"
#include "platform/test_faults.h"

namespace common {
namespace {

// What stands under a temporary name when a run wants it.
TEST(ClearStale, OnlyAPlainFileNoLiveRunHoldsGoes) {
  struct Case {
    const char* what;
    bool file, link, held;
    int error;     // what clearStale throws; 0: none
    bool cleared;  // what it returns
  };
  const Case cases[] = {
      {"nothing", false, false, false, 0, true},
      {"a stopped run's file", true, false, false, 0, true},
      {"a live run's file", true, false, true, 0, false},
      {"a symbolic link", false, true, false, dos::kPathFileAccessError, false},
      {"a link to a file", true, true, false, dos::kPathFileAccessError, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dos::FakePlatform platform;
    platform.files["C:\\KEEP.TXT"] = "somebody's";
    if (c.file) platform.files["C:\\T.$$$"] = "half";
    // The link points at KEEP.TXT, so the expected kPathFileAccessError comes from the link check,
    // before anything is opened or removed.
    if (c.link) platform.links["C:\\T.$$$"] = "C:\\KEEP.TXT";
    if (c.held) platform.lockedElsewhere.insert("C:\\T.$$$");
    bool cleared = false;
    // errorOf yields 0 when nothing throws. cleared keeps its false start when clearStale throws.
    EXPECT_EQ(dos::errorOf([&] { cleared = clearStale(platform, "T.$$$"); }), c.error);
    EXPECT_EQ(cleared, c.cleared);
    // The file must survive exactly in the cases that are not cleared: the live run's file and the
    // file behind a link.
    EXPECT_EQ(platform.files.count("C:\\T.$$$") != 0, c.file && !c.cleared);
    // The link target is never opened for writing or removed.
    EXPECT_EQ(platform.files.at("C:\\KEEP.TXT"), "somebody's");
    EXPECT_TRUE(platform.locks.empty());
    EXPECT_EQ(platform.openHandles(), 0u);
  }
}

TEST(HoldFiles, ExistingNewAndFresh) {
  dos::FakePlatform platform;
  // A missing name gives lockId 0.
  EXPECT_EQ(holdExisting(platform, "NONE.TXT").lockId, 0);
  EXPECT_EQ(platform.files.count("C:\\NONE.TXT"), 0u) << "the probe creates nothing";

  platform.files["C:\\OLD.TXT"] = "old";
  // The lowercase name locks the entry stored as "C:\\OLD.TXT"; the refusals below depend on the
  // two names being the same file.
  HeldFile old = holdExisting(platform, "old.txt");
  EXPECT_NE(old.handle, 0);
  EXPECT_EQ(dos::errorOf([&] { holdExisting(platform, "OLD.TXT"); }), dos::kPermissionDenied);
  EXPECT_EQ(dos::errorOf([&] { holdNew(platform, "OLD.TXT"); }), dos::kFileAlreadyExists);
  // A fresh file under a name that a live run holds is refused.
  EXPECT_EQ(dos::errorOf([&] { holdFresh(platform, "OLD.TXT"); }), dos::kPermissionDenied);
  release(platform, old);
  HeldFile fresh = holdFresh(platform, "OLD.TXT");
  // Once the lock is released, clearStale removes the old file and holdNew creates it again, so
  // its content is empty.
  EXPECT_EQ(platform.files.at("C:\\OLD.TXT"), "");
  release(platform, fresh);
  EXPECT_TRUE(platform.locks.empty());
  EXPECT_EQ(platform.openHandles(), 0u);
}

}  // namespace
}  // namespace common
