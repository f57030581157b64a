#include "purge/messages/node_reinit.h"

#include "common/numbers.h"
#include "platform/files.h"
#include "purge/error_trap.h"
#include "purge/messages/message_file.h"
#include "purge/output.h"

namespace purge {

std::string nodeImage() {
  std::string image(kMessageRecordBytes, ' ');
  image.replace(kNodeImageTextOffset, kNodeImageText.size(), kNodeImageText);
  return image;
}

void reinitNodes(RunState& state, MessagePurge& purge) {
  consoleLine(state, "Node Reinitialization Option Selected");
  const std::string image = nodeImage();
  // The new file already holds copies of the old node records; it takes the
  // images too, or the purged file would come out with the old ones while
  // only the backup got the fresh ones.
  const bool toNewFile = !state.packInPlace && state.newFile.handle != 0;
  // Each record is flushed at once, so a failure belongs to its own line.
  auto writeNode = [&](dos::RecordFile& file, int64_t r) {
    return step(state, kLocationDriver, [&] {
      dos::writeRecord(file, r, image);
      state.platform->flush(file.handle);
    });
  };
  for (int64_t r = 2; r < purge.control.firstMessageRecord; ++r) {
    bool written = writeNode(state.messageFile, r);
    if (toNewFile) written = writeNode(state.newFile, r) && written;
    if (written) consoleLine(state, "Node Record" + common::formatInteger(r - 1) + " reinitialized");
  }
  consoleLine(state, "");
}

}  // namespace purge
