// An open host file with its own write-behind and read-ahead buffers.
//
// Writes gather in the file's buffer (up to 256 KB) and go to the host in one
// call; reads fetch a window of 256 KB, aligned to 4 KB, that stays while
// the reads move about inside it and moves along with them: a pass that
// skips records forward, or steps a little back, costs about what a plain
// copy costs. A file's first read, a read far from the last one (a lookup)
// and a large one go to the host as they are. What waits is written at a
// non-adjacent write, a read that touches it, flushWaiting() (size, flush,
// sync, close).
//
// Once a long run of bytes is written, the host is told to start putting it
// on the disk, so that a later sync of the file has less left to wait for.
//
// Every failure is a DosError naming the file's DOS specification. Waiting
// bytes are dropped before the host call that writes them, so a failure is
// reported once, by the call that brought it about.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace dos {

struct BufferedFile {
  int fd = -1;
  std::string dosSpec;
  dev_t device = 0;
  ino_t inode = 0;
  bool shared = false;    // another handle has the same host file open
  uint64_t diskSize = 0;  // bytes the host file holds, as far as this handle knows
  // Bytes waiting to be written at [pendingStart, pendingStart + pendingSize),
  // in `behind`.
  std::unique_ptr<char[]> behind;
  size_t pendingSize = 0;
  uint64_t pendingStart = 0;
  // Bytes read ahead from [aheadStart, aheadStart + aheadSize), in `window`.
  std::unique_ptr<char[]> window;
  size_t aheadSize = 0;
  uint64_t aheadStart = 0;
  // Where the last read ended: reads near it move the window. The first
  // read of a file (a control record, a lookup) goes to the host as it is.
  uint64_t lastReadEnd = UINT64_MAX;
  // Bytes written to the host whose way to the disk has not been started yet.
  uint64_t unstartedStart = 0, unstartedEnd = 0;
};

// Reads up to n bytes at offset; how many were there (short at the end).
size_t readBuffered(BufferedFile& file, uint64_t offset, void* buffer, size_t n);
// Writes n bytes at offset, perhaps only into the buffer.
void writeBuffered(BufferedFile& file, uint64_t offset, const void* buffer, size_t n);
// Writes out what waits.
void flushWaiting(BufferedFile& file);
// Forgets what was read ahead.
void forgetReadAhead(BufferedFile& file);
// The host file's size, what waits written out first.
uint64_t hostSize(BufferedFile& file);

// Two handles on one host file: before a call on `file`, `other` writes out
// what it holds back and forgets what it read ahead, so each sees the other's
// writes.
void yieldTo(BufferedFile& file, BufferedFile& other);

// A failed host call on the file: the error names it.
[[noreturn]] void failOn(const BufferedFile& file, int hostErrno, const std::string& detail);

}  // namespace dos
