// The message purge with every write, rename, delete, open and read made to fail in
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
// A failed read of the pack keeps every message whole the same way.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "platform/fake_platform.h"
#include "platform/test_faults.h"
#include "purge/bx_sweep.h"
#include "purge/messages/message_file.h"
#include "purge/messages/test_message_file.h"
#include "purge/test_diagnostics.h"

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
  run.fake.diagnostics = failuresAndWarnings(run.fake.diagnostics);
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
    ASSERT_GT(callsOf(clean.fake, FakeCall::read), 1);  // the sweep covers the reads too
    for (FakeCall kind : kFakeCalls) {
      for (int n = 1; n <= callsOf(clean.fake, kind); ++n) {
        for (int error : {dos::kDiskFull, dos::kPermissionDenied}) {
          SCOPED_TRACE(std::string(callName(kind)) + " " + std::to_string(n) + " fails with " + std::to_string(error));
          const Sweep run =
              sweep(original, s.group1, s.staleBackup, [&](dos::FakePlatform& p) { failCall(p, kind, n, error); });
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
    ASSERT_GT(callsOf(clean.fake, FakeCall::write), 10);
    const int nodeWrites = std::string(group1).find("IN") != std::string::npos ? messages.nodes : 0;
    int brokenRuns = 0;
    for (int n = 1; n <= callsOf(clean.fake, FakeCall::write); ++n) {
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

// How often the records of `message` stand whole, record-aligned, in the
// message area that the file's control record names.
int copiesInArea(const std::string& file, const std::string& message) {
  const ControlCounts c = readControlCounts(file.substr(0, kMessageRecordBytes));
  const size_t begin = static_cast<size_t>(c.firstMessageRecord - 1) * kMessageRecordBytes;
  const size_t end = std::min(file.size(), static_cast<size_t>(c.nextFreeRecord - 1) * kMessageRecordBytes);
  int copies = 0;
  for (size_t at = begin; at + message.size() <= end; at += kMessageRecordBytes)
    copies += file.compare(at, message.size(), message) == 0 ? 1 : 0;
  return copies;
}

// The file a whole pack in place makes: the kept messages in order from the
// first message record, blanks up to the old nextFreeRecord, the free
// records as they were, and the new nextFreeRecord.
std::string packedFile(const TestMessageFile& m, const std::vector<size_t>& kept) {
  std::string file = m.bytes();
  const size_t recordBytes = kMessageRecordBytes;
  size_t at = static_cast<size_t>(m.firstMessageRecord() - 1) * recordBytes;
  const size_t areaEnd = static_cast<size_t>(m.nextFreeRecord() - 1) * recordBytes;
  for (size_t i : kept) {
    const std::string bytes = m.messageBytes(i);
    file.replace(at, bytes.size(), bytes);
    at += bytes.size();
  }
  file.replace(at, areaEnd - at, std::string(areaEnd - at, ' '));
  std::string control = file.substr(0, recordBytes);
  putCount(control, kNextFreeRecordField, static_cast<int64_t>(at / recordBytes) + 1);
  file.replace(0, recordBytes, control);
  return file;
}

struct PackCase {
  const char* what;
  TestMessageFile file;
  std::vector<size_t> kept;
};

// Messages that overlap their old place (small gaps), that land below it
// (large gaps), and longer than the copy buffer either way; free records
// that hold a whole batch, or a long message, or too little.
std::vector<PackCase> packCases() {
  std::vector<PackCase> cases;
  auto add = [&](const char* what, int freeRecords, const std::vector<int>& script) {
    PackCase c{what, {}, {}};
    c.file.freeRecords = freeRecords;
    c.file.nodes = 1;
    // A positive count is a kept message, a negative one a killed message.
    for (int count : script) {
      const size_t i = c.file.addMessage(count < 0 ? -count : count);
      if (count < 0)
        c.file.killMessage(i);
      else
        c.kept.push_back(i);
    }
    cases.push_back(std::move(c));
  };
  add("small gaps, room for a batch", 140, {3, -2, 9, -2, 12, -3, 6, 40, -2, 70, -2, 20});
  add("small gaps, no room", 4, {3, -2, 9, -2, 12, -3, 6, 40});
  add("large gaps", 3, {2, -20, 5, -30, 8, 3, -40, 6});
  add("long message overlapping its old place", 150, {4, -3, 140, -2, 5});
  add("long message landing below its old place", 2, {3, -140, 130, -3, 4});
  add("long message, too little room", 20, {3, -3, 140, 4});
  return cases;
}

TEST(MessagePurgeFaults, PackInPlaceKeepsEveryMessageWholeWhereverItStops) {
  for (const PackCase& c : packCases()) {
    SCOPED_TRACE(c.what);
    std::string original = c.file.bytes();
    // Free records that are not blank: a copy staged there must give them back.
    for (size_t at = static_cast<size_t>(c.file.nextFreeRecord() - 1) * kMessageRecordBytes; at < original.size(); ++at)
      original[at] = static_cast<char>('A' + at % 23);
    const Sweep clean = sweep(original, "PIP", false, [](dos::FakePlatform&) {});
    ASSERT_TRUE(clean.completed) << clean.fake.output;
    std::string expected = packedFile(c.file, c.kept);
    expected.replace(static_cast<size_t>(c.file.nextFreeRecord() - 1) * kMessageRecordBytes, std::string::npos,
                     original.substr(static_cast<size_t>(c.file.nextFreeRecord() - 1) * kMessageRecordBytes));
    EXPECT_EQ(clean.fake.files.at(key("MSGS")), expected);
    EXPECT_TRUE(clean.fake.diagnostics.empty());
    const auto& log = clean.fake.log;
    const auto synced = std::find(log.begin(), log.end(), "sync " + key("MSGS"));
    EXPECT_NE(synced, log.end());
    EXPECT_EQ(std::find(synced, log.end(), "write " + key("MSGS")), log.end()) << "synced after the last write";

    const bool roomy = std::string(c.what).find("no room") == std::string::npos &&
                       std::string(c.what).find("too little") == std::string::npos;
    int mostCopies = 0;
    for (FakeCall kind : {FakeCall::write, FakeCall::read})
      for (int n = 1; n <= callsOf(clean.fake, kind); ++n) {
        SCOPED_TRACE(std::string(callName(kind)) + " " + std::to_string(n) + " fails");
        const Sweep run =
            sweep(original, "PIP", false, [&](dos::FakePlatform& p) { failCall(p, kind, n, dos::kDiskMediaError); });
        const std::string& file = run.fake.files.at(key("MSGS"));
        if (run.completed) {
          // Only a staged copy's write can fail without ending the pass.
          EXPECT_EQ(file, expected);
          EXPECT_EQ(run.fake.diagnostics.size(), 1u);
          continue;
        }
        EXPECT_EQ(file.size(), original.size());
        int broken = 0;
        for (size_t i : c.kept) {
          const int copies = copiesInArea(file, c.file.messageBytes(i));
          broken += copies == 0 ? 1 : 0;
          mostCopies = std::max(mostCopies, copies);
        }
        if (roomy) {
          EXPECT_EQ(broken, 0) << "every kept message stands whole in the area";
        } else {
          EXPECT_LE(broken, 1) << "only the message moving without a copy may be broken";
        }
      }
    EXPECT_LE(mostCopies, 2);
  }
}

// When the free records cannot be written, packing goes on without a staged
// copy, says so on standard error only, and makes the same file.
TEST(MessagePurgeFaults, FreeRecordsThatCannotBeWrittenAreDoneWithout) {
  PackCase c = std::move(packCases().front());
  const std::string original = c.file.bytes();
  const Sweep clean = sweep(original, "PIP", false, [](dos::FakePlatform&) {});
  // The first write of the pass is the staged copy of the first batch.
  const Sweep run =
      sweep(original, "PIP", false, [&](dos::FakePlatform& p) { failCall(p, FakeCall::write, 1, dos::kDiskFull); });
  EXPECT_TRUE(run.completed);
  EXPECT_EQ(run.fake.output, clean.fake.output);
  EXPECT_EQ(run.fake.files.at(key("MSGS")), clean.fake.files.at(key("MSGS")));
  ASSERT_EQ(run.fake.diagnostics.size(), 1u);
  EXPECT_NE(run.fake.diagnostics[0].find("bx-sweep: warning: "), std::string::npos);
  EXPECT_NE(run.fake.diagnostics[0].find("without a staged copy"), std::string::npos);
}

}  // namespace
}  // namespace purge
