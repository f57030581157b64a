#include "purge/messages/name_checks.h"

namespace purge {

// Not built yet: every name passes.
bool checkNames(RunState& state, MessagePurge& purge, std::string_view header, std::string_view group3) {
  (void)state;
  (void)purge;
  (void)header;
  (void)group3;
  return true;
}

}  // namespace purge
