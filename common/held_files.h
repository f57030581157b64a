// Files that a run holds while it rewrites them: the existing file locked
// against other runs, and the new file built under a temporary name, created
// exclusively and locked, until it is moved into place.
#pragma once

#include <string_view>

#include "platform/platform.h"

namespace common {

// An open, locked file. handle 0: not open; lockId 0: not locked.
struct HeldFile {
  int handle = 0;
  int lockId = 0;
};

// Opens an existing file for reading and writing and locks it. Nothing when
// no file has the name (none is created); 70 when another run holds it; 75
// for a folder, a FIFO or a device.
HeldFile holdExisting(dos::Platform& platform, std::string_view dosSpec);

// Creates dosSpec exclusively and locks it; 58 when any entry has the name.
HeldFile holdNew(dos::Platform& platform, std::string_view dosSpec);

// Frees a name that a stopped run left a temporary file under: removes it
// when it is a regular file that no live run holds. False when a live run
// holds it; 75 when the name is a symbolic link or anything but a regular
// file, which is never removed.
bool clearStale(dos::Platform& platform, std::string_view dosSpec);

// holdNew, after clearing a stale file of that name; 70 when a live run
// holds it.
HeldFile holdFresh(dos::Platform& platform, std::string_view dosSpec);

// Closes the handle (when open) and releases the lock. Never throws.
void release(dos::Platform& platform, HeldFile& file);

}  // namespace common
