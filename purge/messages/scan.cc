#include "purge/messages/scan.h"

namespace purge {

// Not built yet: the steps leave the file and the output alone.

void scanReport(RunState& state, MessagePurge& purge) {
  (void)state;
  purge.inRecord = purge.control.firstMessageRecord;
}

void expandMessageLimit(RunState& state, MessagePurge& purge) {
  (void)state;
  (void)purge;
}

void expandRecordLimit(RunState& state, MessagePurge& purge) {
  (void)state;
  (void)purge;
}

void recoverKilled(RunState& state, MessagePurge& purge) {
  (void)state;
  (void)purge;
}

}  // namespace purge
