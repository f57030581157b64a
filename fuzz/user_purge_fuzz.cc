// A "USR:" Command of bx-sweep over arbitrary users-file bytes and arbitrary
// group texts, run whole (runBxSweep) on the in-memory platform; then
// findUser over the file it leaves.
//
// The input, in order: the text after "USR:" up to the second "/" (group1),
// group2 and group3 (which may name the message file, "(MSGS)"), one line
// each; one byte of switches (bit 0: the disk has no free space); a message
// file whose length stands in front of it in two bytes; the users file.
//
// Besides not crashing or hanging: the run writes no file but the users file,
// its ".old" and ".new", the message file and the log; the message file
// changes only in its user count (positions 57-61); unless the file is packed
// in place or K deletes the backup, the users file as it was is whole under
// its own name or its backup; packing in place leaves every slot as it was or
// a deleted-user marker; a rebuilt file holds original records only, each
// once; and findUser finds every user of a rebuilt file (whose names do not
// begin with a blank), each search ending within N reads.
#include <map>
#include <set>

#include "common/console.h"
#include "common/text.h"
#include "fuzz/fuzz_input.h"
#include "platform/fake_platform.h"
#include "purge/bx_sweep.h"
#include "purge/core/run_state.h"
#include "purge/users/users_file.h"

using fuzz::check;

namespace {

constexpr size_t kRecord = 128;

std::string key(std::string_view dosSpec) { return dos::FakePlatform::normalise(dosSpec); }

bool has(std::string_view text, std::string_view word) { return text.find(word) != std::string_view::npos; }

std::string_view slotOf(std::string_view file, size_t slot) { return file.substr((slot - 1) * kRecord, kRecord); }

// Looks every user of the users file on `platform` up by its 31-character
// name, as the message purge's name checks do.
void findEveryUser(dos::FakePlatform& platform) {
  purge::RunState state;
  state.platform = &platform;
  common::consoleOpen(state.console, platform, common::ScreenKind::lines, common::kRemoteBottom);
  state.files.users.file = dos::openRecordFile(platform, "USERS", static_cast<int>(kRecord));
  const std::string& file = platform.files.at(key("USERS"));
  const size_t slots = file.size() / kRecord;
  state.files.usersRecordCount = static_cast<int16_t>(slots);
  for (size_t slot = 1; slot <= slots; ++slot) {
    const std::string_view record = slotOf(file, slot);
    if (record.substr(0, 7) == "       ") continue;
    std::string name(record.substr(0, 31));
    purge::UserLookup lookup;
    const bool found = purge::findUser(state, name, lookup);
    check(lookup.reads <= static_cast<int>(slots), "a search ends within N reads");
    if (found) {
      check(lookup.userSlot >= 1 && static_cast<size_t>(lookup.userSlot) <= slots, "a found user has a slot");
      check(slotOf(file, static_cast<size_t>(lookup.userSlot)).substr(0, name.size()) == name,
            "a found slot begins with the name");
    }
    check(found || record[0] == ' ' || name.empty(), "every user of a rebuilt file is found");
  }
  dos::closeRecordFile(state.files.users.file);
  common::consoleClose(state.console);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input = fuzz::asText(data, size);
  const std::string g1 = fuzz::commandText(fuzz::takeLine(input));
  const std::string g2 = fuzz::commandText(fuzz::takeLine(input));
  const std::string g3 = fuzz::commandText(fuzz::takeLine(input));
  const uint8_t switches = fuzz::takeByte(input);
  const std::string messages(fuzz::takeSized(input, 8 * kRecord));
  const std::string original(input);

  dos::FakePlatform platform;
  if (switches & 1) platform.freeBytesByDrive['C'] = 0;
  platform.files[key("USERS")] = original;
  platform.files[key("MSGS")] = messages;
  const std::string command = "USERS /USR:" + g1 + "/" + g2 + "/" + g3;
  purge::runBxSweep(platform, {command});
  // FUZZ_SHOW=FOLDER build-fuzz/fuzz/fuzz-user-purge INPUT shows one run.
  fuzz::showRun(command, platform.output, original, platform.files, key("ORIGINAL"));

  const std::set<std::string> allowed = {key("USERS"), key("USERS.OLD"), key("USERS.NEW"), key("MSGS"),
                                         key("B-SWEEP.LOG")};
  for (const auto& [name, bytes] : platform.files) check(allowed.count(name) == 1, "no file but those named");
  check(platform.openHandles() == 0, "every file closed");

  // The message file: only the user count may change.
  const std::string& messagesAfter = platform.files.at(key("MSGS"));
  check(messagesAfter.size() == messages.size() || (messages.size() < kRecord && messagesAfter.size() == kRecord),
        "the message file keeps its length");
  for (size_t i = 0; i < messages.size(); ++i)
    if (i < 56 || i >= 61) check(messagesAfter[i] == messages[i], "the message file changes only in its count");

  const std::string group1 = common::upperCase("USR:" + g1).substr(0, ("USR:" + g1).find('/'));
  const auto found = platform.files.find(key("USERS"));
  const auto backup = platform.files.find(key("USERS.OLD"));
  const bool packed = has(group1, "PIP") || (switches & 1);
  if (!packed && !has(group1, "K")) {
    check((found != platform.files.end() && found->second == original) ||
              (backup != platform.files.end() && backup->second == original),
          "the users are whole under the file's name or its backup");
  }
  check(found != platform.files.end(), "the users file is there afterwards");
  const std::string& after = found->second;
  if (after == original) return 0;

  // A partial last slot reads as if NUL bytes filled it.
  std::string padded = original;
  padded.resize((original.size() + kRecord - 1) / kRecord * kRecord, '\0');
  if (packed) {
    // A marker written in a partial last slot makes it whole.
    check(after.size() == original.size() || after.size() == padded.size(), "packing in place keeps the length");
    for (size_t at = 0; at + kRecord <= after.size(); at += kRecord) {
      const std::string_view slot = std::string_view(after).substr(at, kRecord);
      check(slot == std::string_view(padded).substr(at, kRecord) ||
                slot.substr(0, 13) == std::string_view("\0deleted user", 13),
            "packing in place writes markers only");
    }
    return 0;
  }

  // A rebuilt file: original records, each at most once, in blank slots.
  check(after.size() % kRecord == 0, "a rebuilt file of whole slots");
  std::map<std::string_view, int> left;
  for (size_t at = 0; at < padded.size(); at += kRecord) ++left[std::string_view(padded).substr(at, kRecord)];
  const std::string blank(kRecord, ' ');
  bool leadingBlank = false;
  for (size_t at = 0; at < after.size(); at += kRecord) {
    const std::string_view slot = std::string_view(after).substr(at, kRecord);
    if (slot == blank) continue;
    check(left[slot]-- > 0, "a rebuilt file holds original records, each once");
    leadingBlank = leadingBlank || slot[0] == ' ';
  }
  if (!leadingBlank) findEveryUser(platform);
  return 0;
}
