#include "purge/messages/exclusions.h"

#include "purge/messages/message_purge.h"
#include "purge/run_state.h"

namespace purge {

bool exclusionsEmpty(const ExclusionLists& lists) {
  return lists.excludedNumbers.empty() && lists.excludedNames.empty();
}

// The clauses are not read yet: no list grows, so nothing is protected.
void loadExclusions(RunState& state, MessagePurge& purge, std::string_view group2) {
  (void)state;
  (void)purge;
  (void)group2;
}

bool isExcludedByNumber(RunState& state, MessagePurge& purge, std::string_view header) {
  (void)state;
  (void)purge;
  (void)header;
  return false;
}

bool isExcludedByName(RunState& state, MessagePurge& purge, std::string_view header) {
  (void)state;
  (void)purge;
  (void)header;
  return false;
}

}  // namespace purge
