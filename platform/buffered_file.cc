#include "platform/buffered_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/dos_error.h"

namespace dos {

namespace {

constexpr size_t kWriteBehind = 256 * 1024;
constexpr size_t kReadAhead = 128 * 1024;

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
}

}  // namespace

void failOn(const BufferedFile& file, int hostErrno, const std::string& detail) {
  DosError error(errorFromErrno(hostErrno), hostErrno, detail);
  error.dosSpec = file.dosSpec;
  throw error;
}

void flushWaiting(BufferedFile& file) {
  if (file.pending.empty()) return;
  std::string bytes;
  bytes.swap(file.pending);
  writeAt(file, file.pendingStart, bytes.data(), bytes.size());
}

size_t readBuffered(BufferedFile& file, uint64_t offset, void* buffer, size_t n) {
  char* out = static_cast<char*>(buffer);
  // Bytes still waiting to be written go out first when the read touches
  // them, or touches the end of the file that they may lengthen.
  if (!file.pending.empty() && offset < file.pendingStart + file.pending.size() &&
      (offset + n > file.pendingStart || offset + n > file.diskSize))
    flushWaiting(file);

  if (offset >= file.aheadStart && offset + n <= file.aheadStart + file.ahead.size()) {
    std::memcpy(out, file.ahead.data() + (offset - file.aheadStart), n);
    file.lastReadEnd = offset + n;
    return n;
  }
  size_t got;
  if (offset == file.lastReadEnd && n < kReadAhead) {
    // The window read ahead must not hold bytes that are still waiting.
    if (!file.pending.empty() && file.pendingStart < offset + kReadAhead &&
        file.pendingStart + file.pending.size() > offset)
      flushWaiting(file);
    file.ahead.resize(kReadAhead);
    size_t filled = readAt(file, offset, file.ahead.data(), kReadAhead);
    file.ahead.resize(filled);
    file.aheadStart = offset;
    got = std::min(n, filled);
    std::memcpy(out, file.ahead.data(), got);
  } else {
    got = readAt(file, offset, out, n);
  }
  file.lastReadEnd = offset + got;
  return got;
}

void writeBuffered(BufferedFile& file, uint64_t offset, const void* buffer, size_t n) {
  if (n == 0) return;
  const char* in = static_cast<const char*>(buffer);
  if (!file.ahead.empty() && offset < file.aheadStart + file.ahead.size() && offset + n > file.aheadStart)
    file.ahead.clear();
  // Within or right after the waiting run: join it.
  if (!file.pending.empty() && offset >= file.pendingStart && offset <= file.pendingStart + file.pending.size() &&
      offset + n - file.pendingStart <= kWriteBehind) {
    size_t at = static_cast<size_t>(offset - file.pendingStart);
    if (at + n > file.pending.size()) file.pending.resize(at + n);
    std::memcpy(file.pending.data() + at, in, n);
    return;
  }
  flushWaiting(file);
  if (n >= kWriteBehind) {
    writeAt(file, offset, in, n);
    return;
  }
  file.pending.reserve(kWriteBehind);
  file.pending.assign(in, n);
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
  other.ahead.clear();
  file.diskSize = std::max(file.diskSize, other.diskSize);
}

}  // namespace dos
