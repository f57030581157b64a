// The message purge with every write, rename, delete and open made to fail in
// turn, with a full disk (61) and with a write-protected disk (70).
//
// Copy mode: whatever fails, the message file as it was stays whole under its
// own name or its ".old" backup (or the run completed with the same file a
// faultless run makes), a ".new" file that stays behind is complete, and the
// screen shows the failure. Pack in place: a failed write ends the pass at
// once, nothing more is moved or blanked, the control record keeps its
// counts, the part-packed line is shown, and every message that was to stay
// is still whole in the file except, at most, the one whose records the
// failed write was storing.
#include <gtest/gtest.h>

#include <functional>

#include "platform/fake_platform.h"
#include "platform/test_faults.h"
#include "purge/bx_sweep.h"
#include "purge/messages/message_file.h"
#include "purge/messages/test_message_file.h"

namespace purge {
namespace {

using dos::callName;
using dos::callsOf;
using dos::failCall;
using dos::FakeCall;
using dos::kFakeCalls;
using dos::logIndexOfCall;

std::string key(std::string_view dosSpec) { return dos::FakePlatform::normalise(dosSpec); }

// A message file with something of everything the pass meets: messages kept
// and purged (killed, too old), a damaged record, a message longer than the
// copy buffer, and free records after the area.
TestMessageFile sampleFile(std::vector<size_t>& kept) {
  TestMessageFile m;
  m.freeRecords = 6;
  kept.push_back(m.addMessage(3));
  m.killMessage(m.addMessage(2));
  kept.push_back(m.addMessage(4));
  m.addMessage(2, "01-01-26");  // 345 days old
  m.addDamagedRecord();
  kept.push_back(m.addMessage(130));
  kept.push_back(m.addMessage(2));
  m.killMessage(m.addMessage(5));
  kept.push_back(m.addMessage(3));
  return m;
}

struct Sweep {
  dos::FakePlatform fake;
  bool completed = false;  // the summary was shown
};

Sweep sweep(const std::string& original, const std::string& group1, bool staleBackup,
          const std::function<void(dos::FakePlatform&)>& arm) {
  Sweep run;
  run.fake.clock = dos::DateTime{2026, 12, 12, 10, 0, 0, 0};
  run.fake.files[key("MSGS")] = original;
  if (staleBackup) run.fake.files[key("MSGS.OLD")] = "A BACKUP FROM AN EARLIER RUN";
  arm(run.fake);
  runBxSweep(run.fake, {"MSGS /MSG:DELD30 REMOTE " + group1});
  run.completed = run.fake.output.find("\r\nNODE Records:") != std::string::npos;
  return run;
}

bool shows(const Sweep& run, std::string_view text) { return run.fake.output.find(text) != std::string::npos; }

// The screen names the failure: its error line (for the numbers that have a
// text of their own, that text), the line that says the new file is not
// used, or, for a file that cannot be opened, its "not found" line.
bool failureShown(const Sweep& run, int error, FakeCall kind) {
  const std::string number = std::to_string(error);
  if (shows(run, " " + number + " acurred") || shows(run, "error " + number + ")")) return true;
  if (error == dos::kPermissionDenied && shows(run, "Diskette is write protected")) return true;
  if (error == dos::kDiskMediaError && shows(run, "Diskette is not formatted")) return true;
  return kind == FakeCall::open && shows(run, "  not found");
}

struct CopySituation {
  const char* what;
  const char* group1;
  bool staleBackup;
};

TEST(MessagePurgeFaults, CopyModeKeepsTheFileWholeWhateverFails) {
  std::vector<size_t> kept;
  const std::string original = sampleFile(kept).bytes();
  for (const CopySituation& s : {CopySituation{"plain", "", false}, CopySituation{"K and LOG", "K LOG", false},
                                 CopySituation{"an earlier backup is there", "LOG", true}}) {
    SCOPED_TRACE(s.what);
    const Sweep clean = sweep(original, s.group1, s.staleBackup, [](dos::FakePlatform&) {});
    ASSERT_TRUE(clean.completed);
    const std::string result = clean.fake.files.at(key("MSGS"));
    ASSERT_NE(result, original);
    for (FakeCall kind : kFakeCalls) {
      for (int n = 1; n <= callsOf(clean.fake, kind); ++n) {
        for (int error : {dos::kDiskFull, dos::kPermissionDenied}) {
          SCOPED_TRACE(std::string(callName(kind)) + " " + std::to_string(n) + " fails with " + std::to_string(error));
          const Sweep run = sweep(original, s.group1, s.staleBackup,
                                [&](dos::FakePlatform& p) { failCall(p, kind, n, error); });
          const auto& files = run.fake.files;
          auto holds = [&](const char* name, const std::string& bytes) {
            return files.count(key(name)) == 1 && files.at(key(name)) == bytes;
          };
          EXPECT_EQ(run.fake.openHandles(), 0u);
          EXPECT_TRUE(holds("MSGS", original) || holds("MSGS.OLD", original) ||
                      (run.completed && holds("MSGS", result)))
              << "the messages must stay whole under the file's name or its backup";
          if (files.count(key("MSGS.NEW")) == 1) {
            EXPECT_EQ(files.at(key("MSGS.NEW")), result) << "only a complete new file may stay behind";
          }
          for (const auto& [name, bytes] : files) {
            EXPECT_TRUE(name == key("MSGS") || name == key("MSGS.OLD") || name == key("MSGS.NEW") ||
                        name == key("B-SWEEP.LOG"))
                << "stray file " << name;
          }
          // Deleting an earlier backup before the rebuild fails silently by
          // design; the rename that then meets it is what the screen reports.
          const size_t at = logIndexOfCall(run.fake, kind, n);
          const bool silentByDesign = kind == FakeCall::remove && s.staleBackup &&
                                      run.fake.log[at] == "remove " + key("MSGS.OLD") &&
                                      logIndexOfCall(run.fake, FakeCall::rename, 1) > at;
          if (!silentByDesign) {
            EXPECT_TRUE(failureShown(run, error, kind)) << run.fake.output;
          }
        }
      }
    }
  }
}

// Where message i of the file lies whole, if anywhere.
bool wholeIn(const std::string& file, const std::string& message) {
  for (size_t at = 0; at + message.size() <= file.size(); at += kMessageRecordBytes)
    if (file.compare(at, message.size(), message) == 0) return true;
  return false;
}

TEST(MessagePurgeFaults, PackInPlaceStopsAtTheFailedWrite) {
  std::vector<size_t> kept;
  const TestMessageFile messages = sampleFile(kept);
  const std::string original = messages.bytes();
  for (const char* group1 : {"PIP", "PIP IN"}) {
    SCOPED_TRACE(group1);
    const Sweep clean = sweep(original, group1, false, [](dos::FakePlatform&) {});
    ASSERT_TRUE(clean.completed);
    ASSERT_GT(clean.fake.writes, 10);
    const int nodeWrites = std::string(group1).find("IN") != std::string::npos ? messages.nodes : 0;
    int brokenRuns = 0;
    for (int n = 1; n <= clean.fake.writes; ++n) {
      for (int error : {dos::kDiskMediaError, dos::kPermissionDenied}) {
        SCOPED_TRACE("write " + std::to_string(n) + " fails with " + std::to_string(error));
        const Sweep run =
            sweep(original, group1, false, [&](dos::FakePlatform& p) { failCall(p, FakeCall::write, n, error); });
        const std::string& file = run.fake.files.at(key("MSGS"));
        const size_t failed = logIndexOfCall(run.fake, FakeCall::write, n);
        ASSERT_LT(failed, run.fake.log.size());
        EXPECT_EQ(run.fake.openHandles(), 0u);
        EXPECT_TRUE(failureShown(run, error, FakeCall::write)) << run.fake.output;
        if (n <= nodeWrites) {
          // A node record that cannot be rewritten is reported and the pass
          // still runs.
          EXPECT_TRUE(run.completed);
          continue;
        }
        EXPECT_EQ(file.size(), original.size());
        EXPECT_EQ(file.substr(0, kMessageRecordBytes), original.substr(0, kMessageRecordBytes))
            << "the control record keeps its counts";
        EXPECT_TRUE(shows(run, "-- Purge stopped:  MSGS  left part-packed --")) << run.fake.output;
        EXPECT_TRUE(shows(run, " acurred in line  0"));
        EXPECT_FALSE(run.completed);
        for (size_t i = failed + 1; i < run.fake.log.size(); ++i)
          EXPECT_NE(run.fake.log[i], "write " + key("MSGS")) << "nothing moved or blanked after the failure";
        int broken = 0;
        for (size_t i : kept) broken += wholeIn(file, messages.messageBytes(i)) ? 0 : 1;
        EXPECT_LE(broken, 1) << "at most the message being stored may be broken";
        brokenRuns += broken;
      }
    }
    // The sample file does move a message onto its own old place.
    EXPECT_GT(brokenRuns, 0);
  }
}

}  // namespace
}  // namespace purge
