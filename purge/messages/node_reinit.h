// Node record reinitialisation ("IN"): every node record of the message file
// gets the fixed empty node image.
//
// The node image, 128 bytes (positions from 1):
//   1-31    blanks
//   32-59   " 0 0 0 0 0 0 0 0    0 0 0I-1"
//   60-128  blanks
#pragma once

#include <string>
#include <string_view>

#include "purge/core/run_state.h"
#include "purge/messages/message_purge.h"

namespace purge {

inline constexpr std::string_view kNodeImageText = " 0 0 0 0 0 0 0 0    0 0 0I-1";
inline constexpr size_t kNodeImageTextOffset = 31;
static_assert(kNodeImageTextOffset + kNodeImageText.size() == 59);

// The 128-byte empty node record.
std::string nodeImage();

// Overwrites records 2 .. firstMessageRecord - 1 of the message file with the node
// image, one console line per record. When the purge copies into a new file
// (the new file open), the images go into it as well, so that the rebuilt file
// carries them; a failed write there leaves its number in newFileError, so
// the new file is not put in place. Errors go to the driver's trap (2020); a record
// that could not be written gets no line.
void reinitNodes(RunState& state, MessagePurge& purge);

}  // namespace purge
