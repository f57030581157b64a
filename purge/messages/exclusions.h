// Exclusion lists: messages protected from the purge by number or by the
// names of their sender and addressee, given in group 2 of a "MSG:" Command as
// lists ("EL$", "EL#") or as files of names or numbers ("EF$", "EF#").
//
// The lists belong to the whole run: entries loaded by one Command protect
// messages in every later Command of the same run.
//
// A clause is a two-character key, its text and a closing character; it is
// looked for when its three-character form occurs in group 2, but its text
// is taken after the first occurrence of the key, up to the next closing
// character:
//   clause        form   key   closing   text
//   names file    EF$    F$    $         a file, one name per line
//   numbers file  EF#    F#    #         a file, one number per line
//   names list    EL$    L$    $         names separated by ";"
//   numbers list  EL#    L#    #         numbers separated by ";"
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "purge/core/run_state.h"

namespace purge {

struct MessagePurge;

// Room in the lists over the whole run. An entry that finds its list full is
// not added, and the clause says how many it could not add; no entry already
// in a list is ever dropped.
inline constexpr size_t kMaxExcludedNumbers = 999;
inline constexpr size_t kMaxExcludedNames = 128;
inline constexpr size_t kExcludedNameWidth = 31;

// True when neither list holds an entry (the leading-message skip needs this).
bool exclusionsEmpty(const ExclusionLists& lists);

// The text of a clause: what stands between the first occurrence of `key` in
// group2 and the first `closing` character after it. Throws DosError 5 when
// there is no closing character (or no key).
std::string clauseText(std::string_view group2, std::string_view key, char closing);

// Runs the names-file, numbers-file, names-list and numbers-list clauses of
// group 2, each only when its three-character form occurs there, and shows
// what each loads. Errors go to the message purge's trap with the clause's location
// code; a clause without its closing character or an exclusion file that
// cannot be opened disables the clauses that follow (and the age purge).
void loadExclusions(RunState& state, std::string_view group2);

// Whether a valid, not killed header is protected by its number: it equals
// an entry of the numbers list.
bool isExcludedByNumber(RunState& state, MessagePurge& purge, std::string_view header);
// Whether it is protected by a name: with "CHR$(" in group 2, its sender
// equals an entry and its subject starts with the special character;
// otherwise its sender (31 characters) equals an entry or its addressee (21)
// equals an entry's first 21 characters. Exact comparison.
bool isExcludedByName(RunState& state, MessagePurge& purge, std::string_view header);

}  // namespace purge
