// The user purge with every write, rename, delete, open and read made to fail in
// turn, with a full disk (61) and a write-protected disk (70), rebuilding and
// packing in place, with the message file to update.
//
// Rebuilding: whatever fails, the users file as it was stays whole under its
// own name or its ".old" backup (or the run completed with the file a
// faultless run makes), a ".new" file that stays behind is complete, the
// message file's user count changes only with a rebuilt file in place, and
// the screen says the purge was not applied. Packing in place: every slot
// holds what it held before or what a faultless run writes there, so no kept
// user is touched, and an unwritten slot is reported, whether a write or a
// read failed.
#include <gtest/gtest.h>

#include <functional>

#include "common/numbers.h"
#include "platform/fake_platform.h"
#include "platform/test_faults.h"
#include "purge/bx_sweep.h"
#include "purge/messages/test_message_file.h"
#include "purge/users/test_users_file.h"

namespace purge {
namespace {

using dos::callName;
using dos::callsOf;
using dos::failCall;
using dos::FakeCall;
using dos::kFakeCalls;
using dos::loggedCall;

std::string key(std::string_view dosSpec) { return dos::FakePlatform::normalise(dosSpec); }

// Twenty slots: active, exempt, locked-out and purged users, a NEWUSER slot,
// a deleted-user marker and a record without a valid date.
std::string usersFile() {
  TestUsersFile users(20);
  users.addUser({"JOHN SMITH", 50, "12-01-26"});
  users.addUser({"MARY JONES", 99, "01-01-20"});    // exempt
  users.addUser({"ROBERT BROWN", 5, "01-01-20"});   // locked out
  users.addUser({"LINDA WILSON", 50, "01-01-25"});  // purged
  users.addUser({"JAMES MOORE", 50, "11-30-26"});
  users.addUser({"SUSAN THOMAS", 50, "06-01-24"});  // purged
  users.addUser({"DAVID ANDERSON", 60, "12-10-26"});
  users.putNewUser(19);
  users.putDeleted(20);
  users.putInvalid(18, "NO DATE");
  return users.bytes();
}

std::string messageFile() {
  TestMessageFile messages;
  messages.addMessage(2);
  return messages.bytes();
}

struct Sweep {
  dos::FakePlatform fake;
  bool completed = false;  // the summary was shown
};

Sweep sweep(const std::string& group1, const std::function<void(dos::FakePlatform&)>& arm) {
  Sweep run;
  run.fake.clock = dos::DateTime{2026, 12, 12, 10, 0, 0, 0};
  run.fake.files[key("USERS")] = usersFile();
  run.fake.files[key("MSGS")] = messageFile();
  arm(run.fake);
  runBxSweep(run.fake, {"USERS /USR:DELD90 REMOTE " + group1 + "/10/90 (MSGS)"});
  run.completed = run.fake.output.find("\r\nusers: ") != std::string::npos;
  return run;
}

bool shows(const Sweep& run, std::string_view text) { return run.fake.output.find(text) != std::string::npos; }

TEST(UserPurgeFaults, RebuildKeepsTheUsersWholeWhateverFails) {
  const std::string original = usersFile();
  for (const char* group1 : {"", "K LOG"}) {
    SCOPED_TRACE(group1);
    const Sweep clean = sweep(group1, [](dos::FakePlatform&) {});
    ASSERT_TRUE(clean.completed) << clean.fake.output;
    const std::string result = clean.fake.files.at(key("USERS"));
    const std::string countedMessages = clean.fake.files.at(key("MSGS"));
    ASSERT_NE(result, original);
    ASSERT_NE(countedMessages, messageFile());
    ASSERT_GT(callsOf(clean.fake, FakeCall::read), 1);  // the sweep covers the reads too
    for (FakeCall kind : kFakeCalls) {
      for (int n = 1; n <= callsOf(clean.fake, kind); ++n) {
        for (int error : {dos::kDiskFull, dos::kPermissionDenied}) {
          SCOPED_TRACE(std::string(callName(kind)) + " " + std::to_string(n) + " fails with " + std::to_string(error));
          const Sweep run = sweep(group1, [&](dos::FakePlatform& p) { failCall(p, kind, n, error); });
          const auto& files = run.fake.files;
          auto holds = [&](const char* name, const std::string& bytes) {
            return files.count(key(name)) == 1 && files.at(key(name)) == bytes;
          };
          const std::string call = loggedCall(run.fake, kind, n);
          EXPECT_EQ(run.fake.openHandles(), 0u);
          const bool rebuilt = holds("USERS", result);
          EXPECT_TRUE(holds("USERS", original) || holds("USERS.OLD", original) || rebuilt)
              << "the users must stay whole under the file's name or its backup";
          if (files.count(key("USERS.NEW")) == 1) {
            EXPECT_EQ(files.at(key("USERS.NEW")), result) << "only a complete new file may stay behind";
          }
          // The count goes into the message file with the rebuilt file only.
          if (!rebuilt) {
            EXPECT_EQ(files.at(key("MSGS")), messageFile());
          }
          for (const auto& [name, bytes] : files) {
            EXPECT_TRUE(name == key("USERS") || name == key("USERS.OLD") || name == key("USERS.NEW") ||
                        name == key("MSGS") || name == key("B-SWEEP.LOG"))
                << "stray file " << name;
          }
          if (call == "open " + key("USERS") || call == "open " + key("MSGS")) {
            // A file that cannot be opened is reported as not found.
            EXPECT_TRUE(shows(run, " not found")) << run.fake.output;
          } else if (call.rfind("write " + key("B-SWEEP.LOG"), 0) == 0 || call == "open " + key("B-SWEEP.LOG")) {
            // The log's failures are the driver's to report.
            EXPECT_TRUE(shows(run, "acurred in line") || shows(run, "write protected")) << run.fake.output;
          } else if (!rebuilt) {
            EXPECT_TRUE(shows(run, "-- Purge not applied (") && shows(run, "error " + std::to_string(error) + ")"))
                << run.fake.output;
          }
        }
      }
    }
  }
}

TEST(UserPurgeFaults, PackInPlaceTouchesNoKeptUser) {
  const std::string original = usersFile();
  const Sweep clean = sweep("PIP", [](dos::FakePlatform&) {});
  ASSERT_TRUE(clean.completed);
  const std::string result = clean.fake.files.at(key("USERS"));
  ASSERT_EQ(result.size(), original.size());
  ASSERT_GT(callsOf(clean.fake, FakeCall::write), 1);
  ASSERT_GT(callsOf(clean.fake, FakeCall::read), 1);
  for (FakeCall kind : {FakeCall::write, FakeCall::read})
    for (int n = 1; n <= callsOf(clean.fake, kind); ++n) {
      for (int error : {dos::kDiskFull, dos::kPermissionDenied}) {
        SCOPED_TRACE(std::string(callName(kind)) + " " + std::to_string(n) + " fails with " + std::to_string(error));
        const Sweep run = sweep("PIP", [&](dos::FakePlatform& p) { failCall(p, kind, n, error); });
        const std::string& after = run.fake.files.at(key("USERS"));
        ASSERT_EQ(after.size(), original.size());
        int unwritten = 0;
        for (size_t at = 0; at < after.size(); at += kUserRecordBytes) {
          const std::string_view slot = std::string_view(after).substr(at, kUserRecordBytes);
          const bool asBefore = slot == std::string_view(original).substr(at, kUserRecordBytes);
          EXPECT_TRUE(asBefore || slot == std::string_view(result).substr(at, kUserRecordBytes))
              << "slot " << at / kUserRecordBytes + 1;
          if (asBefore && original.compare(at, kUserRecordBytes, result, at, kUserRecordBytes) != 0) ++unwritten;
        }
        if (unwritten > 0) {
          EXPECT_TRUE(shows(run, "-- Pack in place incomplete (error" + common::formatInteger(error) + ")"))
              << run.fake.output;
        }
      }
    }
}

}  // namespace
}  // namespace purge
