#include "platform/buffered_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/dos_error.h"

namespace dos {

namespace {

constexpr size_t kWriteBehind = 256 * 1024;
constexpr size_t kWindow = 256 * 1024;
constexpr uint64_t kWindowAlign = 4096;
// Reads up to this long go through the window; longer ones (a text file's
// chunks, a pass's blocks) go to the host as they are.
constexpr size_t kWindowedRead = 32 * 1024;
// A run of written bytes this long starts on its way to the disk.
constexpr uint64_t kStartWriteBack = 256 * 1024;

uint64_t alignDown(uint64_t offset) { return offset & ~(kWindowAlign - 1); }

size_t readAt(BufferedFile& file, uint64_t offset, char* buffer, size_t n) {
  size_t done = 0;
  while (done < n) {
    ssize_t got = ::pread(file.fd, buffer + done, n - done, static_cast<off_t>(offset + done));
    if (got < 0) {
      if (errno == EINTR) continue;
      failOn(file, errno, "read " + file.dosSpec);
    }
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  return done;
}

// Written bytes that continue a long run start on their way to the disk
// once the run is long enough. Only a hint to the host: a failure on the
// way surfaces at the sync that waits for it.
void startWriteBack(BufferedFile& file, uint64_t offset, size_t n) {
  if (offset != file.unstartedEnd) file.unstartedStart = offset;
  file.unstartedEnd = offset + n;
  if (file.unstartedEnd - file.unstartedStart < kStartWriteBack) return;
  (void)::sync_file_range(file.fd, static_cast<off_t>(file.unstartedStart),
                          static_cast<off_t>(file.unstartedEnd - file.unstartedStart), SYNC_FILE_RANGE_WRITE);
  file.unstartedStart = file.unstartedEnd;
}

void writeAt(BufferedFile& file, uint64_t offset, const char* buffer, size_t n) {
  size_t done = 0;
  while (done < n) {
    ssize_t put = ::pwrite(file.fd, buffer + done, n - done, static_cast<off_t>(offset + done));
    if (put < 0) {
      if (errno == EINTR) continue;
      int error = errno;
      file.diskSize = std::max(file.diskSize, offset + done);
      failOn(file, error, "write " + file.dosSpec);
    }
    // A write that puts nothing (it should not happen) is a full disk, not a loop.
    if (put == 0) failOn(file, ENOSPC, "write " + file.dosSpec);
    done += static_cast<size_t>(put);
  }
  file.diskSize = std::max(file.diskSize, offset + n);
  startWriteBack(file, offset, n);
}

bool pendingOverlaps(const BufferedFile& file, uint64_t start, uint64_t end) {
  return file.pendingSize > 0 && file.pendingStart < end && file.pendingStart + file.pendingSize > start;
}

// Where the window goes for a read of n bytes at offset: from the read on
// when it moves forward, around it when it stepped back.
uint64_t windowStart(const BufferedFile& file, uint64_t offset, size_t n) {
  if (offset >= file.lastReadEnd) return alignDown(offset);
  const uint64_t end = offset + n;
  return alignDown(end > kWindow / 2 ? end - kWindow / 2 : 0);
}

}  // namespace

void failOn(const BufferedFile& file, int hostErrno, const std::string& detail) {
  DosError error(errorFromErrno(hostErrno), hostErrno, detail);
  error.dosSpec = file.dosSpec;
  throw error;
}

void flushWaiting(BufferedFile& file) {
  if (file.pendingSize == 0) return;
  const size_t n = file.pendingSize;
  file.pendingSize = 0;  // dropped whatever the host call does
  writeAt(file, file.pendingStart, file.behind.get(), n);
}

void forgetReadAhead(BufferedFile& file) { file.aheadSize = 0; }

size_t readBuffered(BufferedFile& file, uint64_t offset, void* buffer, size_t n) {
  if (n == 0) return 0;
  char* out = static_cast<char*>(buffer);
  // Bytes still waiting to be written go out first when the read touches
  // them, or touches the end of the file that they may lengthen.
  if (file.pendingSize > 0 && offset < file.pendingStart + file.pendingSize &&
      (offset + n > file.pendingStart || offset + n > file.diskSize))
    flushWaiting(file);

  if (offset >= file.aheadStart && offset + n <= file.aheadStart + file.aheadSize) {
    std::memcpy(out, file.window.get() + (offset - file.aheadStart), n);
    file.lastReadEnd = offset + n;
    return n;
  }
  const uint64_t distance = file.lastReadEnd == UINT64_MAX ? UINT64_MAX
                            : offset >= file.lastReadEnd   ? offset - file.lastReadEnd
                                                           : file.lastReadEnd - offset;
  size_t got;
  if (n <= kWindowedRead && distance <= kWindow) {
    const uint64_t start = windowStart(file, offset, n);
    // The window must not hold bytes that are still waiting.
    if (pendingOverlaps(file, start, start + kWindow)) flushWaiting(file);
    if (!file.window) file.window.reset(new char[kWindow]);
    file.aheadSize = 0;
    file.aheadSize = readAt(file, start, file.window.get(), kWindow);
    file.aheadStart = start;
    const uint64_t filledEnd = start + file.aheadSize;
    got = offset < filledEnd ? static_cast<size_t>(std::min<uint64_t>(n, filledEnd - offset)) : 0;
    std::memcpy(out, file.window.get() + (offset - start), got);
  } else {
    got = readAt(file, offset, out, n);
  }
  file.lastReadEnd = offset + got;
  return got;
}

void writeBuffered(BufferedFile& file, uint64_t offset, const void* buffer, size_t n) {
  if (n == 0) return;
  const char* in = static_cast<const char*>(buffer);
  if (file.aheadSize > 0 && offset < file.aheadStart + file.aheadSize && offset + n > file.aheadStart)
    forgetReadAhead(file);
  // Within or right after the waiting run: join it.
  if (file.pendingSize > 0 && offset >= file.pendingStart && offset <= file.pendingStart + file.pendingSize &&
      offset + n - file.pendingStart <= kWriteBehind) {
    const size_t at = static_cast<size_t>(offset - file.pendingStart);
    std::memcpy(file.behind.get() + at, in, n);
    file.pendingSize = std::max(file.pendingSize, at + n);
    return;
  }
  flushWaiting(file);
  if (n >= kWriteBehind) {
    writeAt(file, offset, in, n);
    return;
  }
  if (!file.behind) file.behind.reset(new char[kWriteBehind]);
  std::memcpy(file.behind.get(), in, n);
  file.pendingSize = n;
  file.pendingStart = offset;
}

uint64_t hostSize(BufferedFile& file) {
  flushWaiting(file);
  struct stat st;
  if (::fstat(file.fd, &st) != 0) raiseFromErrno(errno, "size " + file.dosSpec);
  file.diskSize = static_cast<uint64_t>(st.st_size);
  return file.diskSize;
}

void yieldTo(BufferedFile& file, BufferedFile& other) {
  flushWaiting(other);
  forgetReadAhead(other);
  file.diskSize = std::max(file.diskSize, other.diskSize);
}

}  // namespace dos
