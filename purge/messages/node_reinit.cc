#include "purge/messages/node_reinit.h"

#include "common/numbers.h"
#include "platform/files.h"
#include "purge/core/output.h"
#include "purge/core/trap.h"
#include "purge/messages/message_file.h"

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
  const bool toNewFile = !state.settings.packInPlace && state.files.newFile.handle != 0;
  for (int64_t r = 2; r < purge.control.firstMessageRecord; ++r) {
    // Flushed at once, so that a failure belongs to this record's line.
    bool written = guarded(DriverTrap{state}, DriverTrap::driver, [&] {
      dos::writeRecord(state.files.messages.file, r, image);
      state.platform->flush(state.files.messages.file.handle);
    });
    if (toNewFile) {
      // The new file's own failures surface when it is written out; one
      // here means it cannot be trusted, so the purge will not apply it.
      // It is reported by its number alone, under the Command's file.
      const Guarded copied =
          guarded(SilentTrap{state}, SilentTrap::passedOver, [&] { dos::writeRecord(state.files.newFile, r, image); });
      if (!copied) {
        state.files.newFileError = copied.error();
        report(DriverTrap{state}, DriverTrap::driver, copied.error());
        written = false;
      }
    }
    if (written) consoleLine(state, "Node Record" + common::formatInteger(r - 1) + " reinitialized");
  }
  // The images are on the disk before the purge goes on.
  if (purge.control.firstMessageRecord > 2)
    guarded(DriverTrap{state}, DriverTrap::driver, [&] { state.platform->sync(state.files.messages.file.handle); });
  consoleLine(state, "");
}

}  // namespace purge
