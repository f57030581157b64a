// The conversion stages: after an older file has been read into the 17.3
// item numbers, each stage fills what one older version lacks and reshapes
// what it held differently. A file of version n runs its first stage and
// every later one: 14.1D from 2000, 15.1A 2100, 15.1B 2200, 15.1C 2300,
// 16.1A 2400, 17.1A-17.1D 2500, 17.2A/17.2B 2600 (the one every file runs).
//
// What the stages set is kept as one table of rules (kStageRules), in the
// order they run; a rule that names another item takes that item's value at
// the moment its stage runs.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "confconvert/config_file.h"

namespace confconvert {

// The two integers that versions 14.1D to 15.1C keep where 17.3 has items 256
// and 257; only stage 2300 uses them.
struct OldValues {
  int16_t a = 0;
  int16_t b = 0;
};

enum class Rule : char {
  setInteger,     // item = number
  setText,        // item = text
  copyItem,       // item = item `number` (same type)
  itemPlusOne,    // item = item `number` + 1 (16-bit wrap)
  driveText,      // item = drive prefix + text
  driveTextItem,  // item = drive prefix + text + item `number`
  appendText,     // item = item + text
  insertLetter,   // a set shorter than `length`: its first `number` characters,
                  // text, and its last (length - 1 - number) characters
  stripDrive,     // a text loses everything up to and including its first ":"
  oldANotZero,    // item = 1200 when old value A != 0, else 0
  oldAMinusOne,   // item = 1200 when old value A == -1, else 0
  oldB,           // item = old value B
};

struct StageRule {
  int stage;
  int item;
  Rule rule;
  int number;
  const char* text;
  int length = 0;  // insertLetter only
};

extern const std::span<const StageRule> kStageRules;

// The stages in the order they run.
inline constexpr int kStages[] = {2000, 2100, 2200, 2300, 2400, 2500, 2600};

// First stage for versionIndex 1..11.
int firstStage(int versionIndex);

// The drive part of item 33: up to and including its first ":", or empty.
std::string drivePrefix(const ConfigItems& config);

// Runs the rules of one stage on `config`.
void runStage(ConfigItems& config, const OldValues& old, const std::string& drive, int stage);

// Works out the drive prefix (step 1020) and runs the stages from the
// version's first to 2600. `step` shows the step under way, for the caller's
// failure message.
void convertItems(ConfigItems& config, const OldValues& old, int versionIndex, int& step);

}  // namespace confconvert
