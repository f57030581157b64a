#include "purge/messages/node_reinit.h"

namespace purge {

// Not built yet: the node records are left as they are.
void reinitNodes(RunState& state, MessagePurge& purge) {
  (void)state;
  (void)purge;
}

}  // namespace purge
