// A "MSG:" Command of bx-sweep over arbitrary message-file bytes and arbitrary
// group texts, run whole (runBxSweep) on the in-memory platform.
//
// The input, in order: the text after "MSG:" up to the second "/" (group1),
// group2 and group3, one line each; one byte of switches (bit 0: the disk has
// no free space, so the purge packs in place or, with "NO", aborts); a users
// file whose length stands in front of it in two bytes; the message file.
// Exclusion files NAMES and NUMS exist for EF$ and EF# clauses to name.
//
// Besides not crashing or hanging: the run writes no file but the message
// file, its ".old" and ".new" and the log; the users and exclusion files stay
// as they were; the control record keeps every byte but nextFreeRecord (and
// the limits EXPM and EXPR set); the message area afterwards is made of the
// original's records, in their order (survivors are copied, never changed);
// and when nothing changes the file in place, the original is still whole
// under the file's own name or its backup.
#include <set>

#include "common/numbers.h"
#include "common/text.h"
#include "fuzz/fuzz_input.h"
#include "platform/fake_platform.h"
#include "purge/bx_sweep.h"

using fuzz::check;

namespace {

constexpr size_t kRecord = 128;

std::string key(std::string_view dosSpec) { return dos::FakePlatform::normalise(dosSpec); }

bool has(std::string_view text, std::string_view word) { return text.find(word) != std::string_view::npos; }

// A count field of the control record; false when it does not read.
bool readCount(std::string_view record, size_t offset, int& value) {
  try {
    value = common::readInteger(record.substr(offset, 7));
    return true;
  } catch (const dos::DosError&) {
    return false;
  }
}

std::string_view recordOf(std::string_view file, int64_t number) {
  const size_t start = static_cast<size_t>(number - 1) * kRecord;
  if (number < 1 || start >= file.size()) return {};
  return file.substr(start, kRecord);
}

// True when records first..last of `after` appear, in order, among the
// records of `before` from `first` on (each a whole 128 bytes).
bool recordsInOrder(std::string_view before, std::string_view after, int64_t first, int64_t last) {
  int64_t source = first;
  const int64_t sourceEnd = static_cast<int64_t>(before.size() / kRecord);  // whole records only
  for (int64_t r = first; r <= last; ++r) {
    std::string_view wanted = recordOf(after, r);
    if (wanted.size() != kRecord) return false;
    while (source <= sourceEnd && recordOf(before, source) != wanted) ++source;
    if (source > sourceEnd) return false;
    ++source;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input = fuzz::asText(data, size);
  const std::string g1 = fuzz::commandText(fuzz::takeLine(input));
  const std::string g2 = fuzz::commandText(fuzz::takeLine(input));
  const std::string g3 = fuzz::commandText(fuzz::takeLine(input));
  const uint8_t switches = fuzz::takeByte(input);
  const std::string users(fuzz::takeSized(input, 16 * kRecord));
  const std::string original(input);

  dos::FakePlatform platform;
  if (switches & 1) platform.freeBytesByDrive['C'] = 0;
  const std::map<std::string, std::string> untouched = {
      {key("USERS"), users},
      {key("NAMES"), "JOHN SMITH\r\nmary jones\r\n\r\nA NAME FAR LONGER THAN THIRTY-ONE CHARACTERS\r\n"},
      {key("NUMS"), "5\r\n\r\n12\r\nX7\r\n99999\r\n"},
  };
  for (const auto& [name, bytes] : untouched) platform.files[name] = bytes;
  platform.files[key("MSGS")] = original;

  const std::string command = "MSGS /MSG:" + g1 + "/" + g2 + "/" + g3;
  purge::runBxSweep(platform, {command});
  // FUZZ_SHOW=FOLDER build-fuzz/fuzz/fuzz-message-purge INPUT shows one run.
  fuzz::showRun(command, platform.output, original, platform.files, key("ORIGINAL"));

  // Only the files the Command names.
  const std::set<std::string> allowed = {key("MSGS"),  key("MSGS.OLD"), key("MSGS.NEW"), key("B-SWEEP.LOG"),
                                         key("USERS"), key("NAMES"),    key("NUMS")};
  for (const auto& [name, bytes] : platform.files) check(allowed.count(name) == 1, "no file but those named");
  for (const auto& [name, bytes] : untouched) check(platform.files.at(name) == bytes, "read-only files unchanged");
  check(platform.openHandles() == 0, "every file closed");

  // group1 as the run sees it: in capitals, up to the next "/".
  const std::string group1 = common::upperCase("MSG:" + g1).substr(0, ("MSG:" + g1).find('/'));
  const bool limits = has(group1, "EXPM") || has(group1, "EXPR");
  const bool inPlace = limits || has(group1, "RCVR") || has(group1, "IN") || has(group1, "PIP") || (switches & 1);

  const auto found = platform.files.find(key("MSGS"));
  check(found != platform.files.end(), "the message file is there afterwards");
  if (!inPlace && !has(group1, "K")) {
    const auto backup = platform.files.find(key("MSGS.OLD"));
    check((found != platform.files.end() && found->second == original) ||
              (backup != platform.files.end() && backup->second == original),
          "the original is whole under its name or the backup");
  }
  if (found->second == original) return 0;
  const std::string& after = found->second;

  // The control record keeps every byte but nextFreeRecord (and the limits).
  const std::string_view controlBefore = std::string_view(original).substr(0, kRecord);
  const std::string_view controlAfter = std::string_view(after).substr(0, kRecord);
  check(controlAfter.size() == kRecord, "a changed file keeps a whole control record");
  for (size_t i = 0; i < controlBefore.size(); ++i) {
    const bool counted = (i >= 74 && i < 81) || (limits && i >= 81 && i < 95);
    if (!counted) check(controlAfter[i] == controlBefore[i], "control record bytes carried through");
  }

  int first = 0, nextBefore = 0, nextAfter = 0;
  check(readCount(controlBefore, 67, first) && readCount(controlBefore, 74, nextBefore),
        "a file whose counts do not read is left alone");
  if (!readCount(controlAfter, 74, nextAfter)) return 0;
  check(nextAfter <= std::max(nextBefore, first), "the area never grows");
  if (!has(group1, "RCVR")) {
    // A partial last record, and every record past the end, reads as NUL
    // bytes (an expansion may have written beyond a gap).
    std::string padded = original;
    padded.resize(std::max((original.size() + kRecord - 1) / kRecord * kRecord, after.size()), '\0');
    // The area as the control record now gives it, as far as the file goes
    // (a purge that did not run leaves a nextFreeRecord past a short file).
    const int64_t last = std::min<int64_t>(nextAfter - 1, static_cast<int64_t>(after.size() / kRecord));
    check(recordsInOrder(padded, after, first, last), "survivors are the original's records, in order");
  }
  return 0;
}
