// Exclusion lists: messages protected from the purge by number or by the
// names of their sender and addressee, given in group 2 of a "MSG:" Command as
// lists ("EL$", "EL#") or as files of names or numbers ("EF$", "EF#").
//
// The lists belong to the whole run: entries loaded by one Command protect
// messages in every later Command of the same run.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace purge {

struct RunState;
struct MessagePurge;

inline constexpr size_t kMaxExcludedNumbers = 999;
inline constexpr size_t kMaxExcludedNames = 128;
inline constexpr size_t kExcludedNameWidth = 31;

struct ExclusionLists {
  std::vector<int16_t> excludedNumbers;
  std::vector<std::string> excludedNames;  // capitals, blank-padded to 31
  // Text of the last clause of each kind that added at least one entry.
  std::string lastNamesFile, lastNumbersFile, lastNamesList, lastNumbersList;
};

// True when neither list holds an entry (the leading-message skip needs this).
bool exclusionsEmpty(const ExclusionLists& lists);

// Runs the names-file, numbers-file, names-list and numbers-list clauses of
// group 2, each only when its three-character form occurs there. Reports its
// own errors through purgeErrorTrap.
void loadExclusions(RunState& state, MessagePurge& purge, std::string_view group2);

// Whether a valid, not killed header is protected by its number / by its names.
bool isExcludedByNumber(RunState& state, MessagePurge& purge, std::string_view header);
bool isExcludedByName(RunState& state, MessagePurge& purge, std::string_view header);

}  // namespace purge
