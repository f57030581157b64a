#include "purge/users/user_purge.h"

#include "purge/output.h"

namespace purge {

// Not built yet; says so instead of pretending to purge.
void purgeUsers(RunState& state, const std::string& group1, const std::string& group2, const std::string& group3) {
  (void)group1;
  (void)group2;
  (void)group3;
  consoleLine(state, "The user purge is not built yet: " + state.usersFileName + " left as it was");
}

}  // namespace purge
