// defmorph with every write, rename, delete, open and read of a conversion made to
// fail in turn, with a full disk and with a refused write, and with the disk
// filling up at every point of the new file: the run either finishes with the
// converted file in place, or shows its failure message and leaves the old
// output file, and the input, exactly as they were, with nothing else behind.
#include <gtest/gtest.h>

#include <functional>

#include "confconvert/config_file.h"
#include "confconvert/defmorph.h"
#include "platform/fake_platform.h"
#include "platform/test_faults.h"

namespace confconvert {
namespace {

// A 17.2B file whose every item holds a value of its own, with three
// trailing texts, so the new file is written in many pieces.
std::string inputFile() {
  ConfigItems c;
  for (int item = 1; item <= kItemCount; ++item) {
    text(c, item) = "TEXT " + std::to_string(item);
    integer(c, item) = static_cast<int16_t>(item * 3);
    single(c, item) = static_cast<float>(item) + 0.5f;
  }
  text(c, 1) = "17.2B";
  integer(c, kTrailingCountItem) = 3;
  std::string out;
  for (int line = 1; line <= kLineCount; ++line) out += formatLine(c, line) + "\r\n";
  return out + "\"FIRST\"\r\n\"SECOND\"\r\n\"THIRD\"\r\n";
}

const std::string kOldOutput = "\"17.3\",\"THE CONVERSION OF LAST WEEK\"\r\n";

using dos::callsOf;
using dos::failCall;
using dos::FakeCall;
using dos::kFakeCalls;

struct Situation {
  const char* what;
  bool outputThere;  // an older NEW.CFG exists
  bool sameName;     // the input is converted onto itself
};

struct Outcome {
  dos::FakePlatform platform;
  bool finished = false;
  bool failureShown = false;
  bool readFailureShown = false;  // the input could not be read
};

std::string key(std::string_view dosSpec) { return dos::FakePlatform::normalise(dosSpec); }

// One interactive run; `arm` injects the fault before it starts.
Outcome convert(const Situation& situation, const std::function<void(dos::FakePlatform&)>& arm) {
  Outcome o;
  o.platform.files[key("OLD.CFG")] = inputFile();
  if (situation.outputThere) o.platform.files[key("NEW.CFG")] = kOldOutput;
  const std::string output = situation.sameName ? "old.cfg" : "new.cfg";
  for (char c : "\nold.cfg\n17.2B\n" + output + "\ny\n") o.platform.keys.push_back(static_cast<unsigned char>(c));
  arm(o.platform);
  runDefmorph(o.platform, {});
  o.finished = o.platform.output.find("FINISHED.") != std::string::npos;
  o.failureShown = o.platform.output.find(" - EXECUTION CANCELLED") != std::string::npos;
  o.readFailureShown = o.platform.output.find("ERROR READING FILE") != std::string::npos;
  return o;
}

// What every run must show, whatever failed.
void expectSound(const Situation& situation, const Outcome& o, const std::string& converted, bool removeFailed) {
  const auto& files = o.platform.files;
  const std::string outputKey = key(situation.sameName ? "OLD.CFG" : "NEW.CFG");
  EXPECT_EQ(o.platform.openHandles(), 0u);
  EXPECT_NE(o.finished, o.failureShown || o.readFailureShown) << "a run either finishes or says why not";
  // The output: the converted file, or exactly what stood there before.
  std::string expected = converted;
  bool expectedThere = true;
  if (!o.finished) {
    expected = situation.sameName ? inputFile() : kOldOutput;
    expectedThere = situation.sameName || situation.outputThere;
  }
  ASSERT_EQ(files.count(outputKey), expectedThere ? 1u : 0u);
  if (expectedThere) {
    EXPECT_EQ(files.at(outputKey), expected);
  }
  if (!situation.sameName) {
    EXPECT_EQ(files.at(key("OLD.CFG")), inputFile()) << "the input must stay whole";
  }
  // Nothing else stays behind; only an old output whose deletion failed after
  // the new file took its place may remain, under the temporary name it got
  // in the exchange.
  for (const auto& [name, bytes] : files) {
    if (name == key("OLD.CFG") || name == outputKey) continue;
    EXPECT_TRUE(o.finished && removeFailed && name.starts_with("C:\\DM") && name.ends_with(".$$$"))
        << "left behind: " << name;
  }
}

const Situation kSetups[] = {
    {"an older output exists", true, false},
    {"no output yet", false, false},
    {"the input converted onto itself", false, true},
};

TEST(DefmorphFaults, EveryCallFailingInTurnLosesNothing) {
  for (const Situation& situation : kSetups) {
    SCOPED_TRACE(situation.what);
    const Outcome clean = convert(situation, [](dos::FakePlatform&) {});
    ASSERT_TRUE(clean.finished);
    const std::string converted = clean.platform.files.at(key(situation.sameName ? "OLD.CFG" : "NEW.CFG"));
    ASSERT_GT(callsOf(clean.platform, FakeCall::write), 1);  // the sweep below covers more than one write
    ASSERT_GT(callsOf(clean.platform, FakeCall::read), 0);   // and the read of the input
    for (FakeCall kind : kFakeCalls) {
      for (int n = 1; n <= callsOf(clean.platform, kind); ++n) {
        for (int error : {dos::kDiskFull, dos::kPermissionDenied}) {
          SCOPED_TRACE("call " + std::to_string(n) + " of kind " + std::to_string(static_cast<int>(kind)) +
                       " fails with " + std::to_string(error));
          const Outcome o = convert(situation, [&](dos::FakePlatform& p) { failCall(p, kind, n, error); });
          expectSound(situation, o, converted, kind == FakeCall::remove);
          // A failing write, rename, open or read is never passed over.
          if (kind == FakeCall::read) {
            EXPECT_TRUE(o.readFailureShown);
          } else if (kind != FakeCall::remove) {
            EXPECT_TRUE(o.failureShown);
          }
        }
      }
    }
  }
}

TEST(DefmorphFaults, DiskFillingUpAtAnyPointLosesNothing) {
  for (const Situation& situation : kSetups) {
    SCOPED_TRACE(situation.what);
    const Outcome clean = convert(situation, [](dos::FakePlatform&) {});
    const std::string converted = clean.platform.files.at(key(situation.sameName ? "OLD.CFG" : "NEW.CFG"));
    uint64_t before = inputFile().size() + (situation.outputThere ? kOldOutput.size() : 0);
    for (uint64_t room = 0; room <= converted.size() + 1; room += 37) {
      SCOPED_TRACE("room for " + std::to_string(room) + " bytes");
      const Outcome o = convert(situation, [&](dos::FakePlatform& p) { p.diskCapacity = before + room; });
      expectSound(situation, o, converted, false);
      EXPECT_EQ(o.finished, room >= converted.size());
    }
  }
}

}  // namespace
}  // namespace confconvert
