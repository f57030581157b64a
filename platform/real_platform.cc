#include "platform/real_platform.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>

#include "platform/dos_names.h"
#include "platform/screen_fit.h"
#include "platform/terminal.h"

namespace dos {

namespace {

// ---- DOS specifications onto host paths.

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (upperLetter(a[i]) != upperLetter(b[i])) return false;
  }
  return true;
}

// The drive table: DOSDRIVES="C=/srv/bbs;D=/mnt/files". Drive C: is "/" unless
// the table mounts it elsewhere; any other drive exists only when mounted.
std::string driveRoot(char drive) {
  drive = upperLetter(drive);
  if (const char* table = std::getenv("DOSDRIVES")) {
    std::string_view rest(table);
    while (!rest.empty()) {
      size_t cut = rest.find(';');
      std::string_view entry = rest.substr(0, cut);
      rest = cut == std::string_view::npos ? std::string_view{} : rest.substr(cut + 1);
      while (!entry.empty() && entry.front() == ' ') entry.remove_prefix(1);
      if (entry.size() < 3 || upperLetter(entry[0]) != drive) continue;
      entry.remove_prefix(1);
      if (entry.front() == ':') entry.remove_prefix(1);
      if (entry.empty() || entry.front() != '=') continue;
      entry.remove_prefix(1);
      std::string root(entry);
      while (root.size() > 1 && root.back() == '/') root.pop_back();
      if (!root.empty()) return root;
    }
  }
  if (drive == 'C') return "/";
  raise(kDiskNotReady, std::string("drive ") + drive + ": is not mounted");
}

std::string currentDirectory() {
  std::string buffer(4096, '\0');
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) raiseFromErrno(errno, "current directory");
    buffer.resize(buffer.size() * 2);
  }
  buffer.resize(std::strlen(buffer.c_str()));
  return buffer;
}

std::vector<std::string> splitHost(const std::string& path) {
  std::vector<std::string> parts;
  size_t i = 0;
  while (i < path.size()) {
    size_t end = path.find('/', i);
    if (end == std::string::npos) end = path.size();
    if (end > i) parts.push_back(path.substr(i, end - i));
    i = end + 1;
  }
  return parts;
}

std::string joinHost(const std::vector<std::string>& parts, size_t count) {
  std::string path;
  for (size_t i = 0; i < count; ++i) path += "/" + parts[i];
  return path.empty() ? "/" : path;
}

// A file specification taken apart: the drive, whether it starts at the drive's
// root, and its components with "." dropped (".." is kept for the walk).
struct SpecParts {
  char drive = 'C';
  bool absolute = false;
  std::vector<std::string> components;
};

SpecParts splitSpec(std::string_view dosSpec) {
  SpecParts parts;
  if (dosSpec.size() >= 2 && dosSpec[1] == ':') {
    char d = upperLetter(dosSpec[0]);
    if (d < 'A' || d > 'Z') raise(kBadFileName, std::string(dosSpec));
    parts.drive = d;
    dosSpec.remove_prefix(2);
  }
  parts.absolute = !dosSpec.empty() && isSeparator(dosSpec[0]);
  size_t i = 0;
  while (i < dosSpec.size()) {
    size_t end = i;
    while (end < dosSpec.size() && !isSeparator(dosSpec[end])) ++end;
    std::string_view part = dosSpec.substr(i, end - i);
    if (!part.empty() && part != ".") parts.components.emplace_back(part);
    i = end + 1;
  }
  return parts;
}

// The entry of `folder` that `name` names: the exact name when it exists,
// otherwise the first (in byte order) that matches ignoring case; empty when
// none does.
std::string findEntry(const std::string& folder, const std::string& name) {
  struct stat st;
  std::string exact = folder == "/" ? "/" + name : folder + "/" + name;
  if (::lstat(exact.c_str(), &st) == 0) return name;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return {};
  std::string best;
  while (dirent* entry = ::readdir(dir)) {
    std::string_view candidate(entry->d_name);
    if (sameIgnoringCase(candidate, name) && (best.empty() || candidate < best)) best = candidate;
  }
  ::closedir(dir);
  return best;
}

bool isDirectory(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void checkName(std::string_view dosSpec, const std::string& component) {
  for (char c : component) {
    if (c == '\0' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' || c == '|')
      raise(kBadFileName, std::string(dosSpec));
  }
}

std::string canonicalFolder(const std::string& path);

// The host folders of C:'s current directory: the directory the program was
// started in when it lies inside C:'s folder, else C:'s root (as after a
// change of drive on DOS), so relative names never reach outside the drive.
std::vector<std::string> currentOfC(const std::string& rootPath) {
  std::vector<std::string> root = splitHost(rootPath);
  const std::vector<std::string> cwd = splitHost(currentDirectory());
  auto inside = [&](const std::vector<std::string>& folder) {
    return cwd.size() >= folder.size() && std::equal(folder.begin(), folder.end(), cwd.begin());
  };
  if (inside(root)) return cwd;
  // A drive folder that does not exist (warned about at the start) has no
  // root to stand in: names stay relative to the start directory.
  const std::string real = canonicalFolder(rootPath);
  if (real.empty()) return cwd;
  // The drive's folder named through a symbolic link: the start directory
  // is in its real form.
  const std::vector<std::string> realRoot = splitHost(real);
  if (inside(realRoot)) root.insert(root.end(), cwd.begin() + static_cast<std::ptrdiff_t>(realRoot.size()), cwd.end());
  return root;
}

// Walks the file specification down from its drive's root or the current
// directory, matching each component ignoring case.
std::string resolve(std::string_view dosSpec) {
  SpecParts parts = splitSpec(dosSpec);
  std::string root = driveRoot(parts.drive);
  std::vector<std::string> host = splitHost(root);
  size_t floor = host.size();  // ".." never climbs above the drive's root
  if (!parts.absolute && parts.drive == 'C') {
    std::vector<std::string> current = currentOfC(root);
    // Outside the drive's folder there is no root of the drive to stop at.
    if (current.size() < floor || !std::equal(host.begin(), host.end(), current.begin())) floor = 0;
    host = std::move(current);
  }
  for (size_t i = 0; i < parts.components.size(); ++i) {
    const std::string& component = parts.components[i];
    if (component == "..") {
      if (host.size() > floor) host.pop_back();
      continue;
    }
    checkName(dosSpec, component);
    std::string folder = joinHost(host, host.size());
    std::string found = findEntry(folder, component);
    bool last = i + 1 == parts.components.size();
    if (last) {
      host.push_back(found.empty() ? component : found);
    } else {
      if (found.empty()) raise(kPathNotFound, std::string(dosSpec));
      host.push_back(found);
      if (!isDirectory(joinHost(host, host.size()))) raise(kPathNotFound, std::string(dosSpec));
    }
  }
  return joinHost(host, host.size());
}

// A file specification that must name a file, not only a drive or folder.
std::string resolveFile(std::string_view dosSpec) {
  SpecParts parts = splitSpec(dosSpec);
  if (parts.components.empty() || parts.components.back() == "..") raise(kBadFileName, std::string(dosSpec));
  return resolve(dosSpec);
}

// The folder of a file specification in DOS form: "C:\\FILES\\UPLOADS".
std::string dosFolderName(std::string_view folderSpec) {
  SpecParts parts = splitSpec(folderSpec);
  std::vector<std::string> names;
  if (!parts.absolute && parts.drive == 'C') {
    std::vector<std::string> cwd = currentOfC(driveRoot('C'));
    std::vector<std::string> root = splitHost(driveRoot('C'));
    if (cwd.size() >= root.size() && std::equal(root.begin(), root.end(), cwd.begin()))
      names.assign(cwd.begin() + static_cast<std::ptrdiff_t>(root.size()), cwd.end());
  }
  for (const std::string& component : parts.components) {
    if (component == "..") {
      if (!names.empty()) names.pop_back();
    } else {
      names.push_back(component);
    }
  }
  std::string result{parts.drive, ':', '\\'};
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) result += '\\';
    for (char c : names[i]) result += upperLetter(c);
  }
  return result;
}

// Every drive letter the table mounts, C: first (it always exists).
std::vector<char> mountedDrives() {
  std::vector<char> drives{'C'};
  if (const char* table = std::getenv("DOSDRIVES")) {
    for (std::string_view rest(table); !rest.empty();) {
      size_t cut = rest.find(';');
      std::string_view entry = rest.substr(0, cut);
      rest = cut == std::string_view::npos ? std::string_view{} : rest.substr(cut + 1);
      while (!entry.empty() && entry.front() == ' ') entry.remove_prefix(1);
      if (entry.empty()) continue;
      char d = upperLetter(entry[0]);
      if (d >= 'A' && d <= 'Z' && std::find(drives.begin(), drives.end(), d) == drives.end()) drives.push_back(d);
    }
  }
  return drives;
}

std::string canonicalFolder(const std::string& path) {
  char* real = ::realpath(path.c_str(), nullptr);
  if (real == nullptr) return {};
  std::string result(real);
  std::free(real);
  return result;
}

// The DOS form of a host file: the drive whose folder holds it (the drive of
// `preferred` first), then its path below that folder. Empty when no drive
// holds it.
std::string dosSpecOfHostFile(const std::string& hostFile, char preferred) {
  size_t cut = hostFile.rfind('/');
  std::string folder = canonicalFolder(cut == 0 ? "/" : hostFile.substr(0, cut));
  std::string name = hostFile.substr(cut + 1);
  if (folder.empty()) return {};
  std::vector<char> drives = mountedDrives();
  std::stable_partition(drives.begin(), drives.end(), [&](char d) { return d == preferred; });
  for (char drive : drives) {
    std::string root;
    try {
      root = canonicalFolder(driveRoot(drive));
    } catch (const DosError&) {
      continue;
    }
    if (root.empty()) continue;
    std::string below;
    if (root == "/") {
      below = folder;
    } else if (folder == root) {
      below = "/";
    } else if (folder.compare(0, root.size() + 1, root + "/") == 0) {
      below = folder.substr(root.size());
    } else {
      continue;
    }
    std::string spec{drive, ':'};
    for (char c : below) spec += c == '/' ? '\\' : c;
    if (spec.back() != '\\') spec += '\\';
    return spec + name;
  }
  return {};
}

// Follows the symbolic links of the last component of a file specification.
std::string followLinkSpec(std::string_view dosSpec) {
  std::string path = resolveFile(dosSpec);
  bool followed = false;
  for (int hops = 0;; ++hops) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
    if (hops == 40) raise(kPathFileAccessError, std::string(dosSpec) + ": too many symbolic links", ELOOP);
    std::string target(static_cast<size_t>(st.st_size) + 256, '\0');
    ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    if (length < 0) raiseFromErrno(errno, std::string(dosSpec));
    target.resize(static_cast<size_t>(length));
    if (target.empty()) break;
    if (target.front() != '/') target = path.substr(0, path.rfind('/') + 1) + target;
    path = target;
    followed = true;
  }
  if (!followed) return std::string(dosSpec);
  SpecParts parts = splitSpec(dosSpec);
  std::string spec = dosSpecOfHostFile(path, parts.drive);
  if (spec.empty()) raise(kPathFileAccessError, std::string(dosSpec) + ": its link leads off every mounted drive, to " + path);
  return spec;
}

DateTime localDateTime(time_t seconds, long nanoseconds) {
  std::tm t{};
  ::localtime_r(&seconds, &t);
  DateTime result;
  result.year = t.tm_year + 1900;
  result.month = t.tm_mon + 1;
  result.day = t.tm_mday;
  result.hour = t.tm_hour;
  result.minute = t.tm_min;
  result.second = t.tm_sec;
  result.hundredths = static_cast<int>(nanoseconds / 10'000'000);
  return result;
}

// ---- Open files with write-behind and read-ahead.

// Sequential writes gather here and go to the host in one call; sequential
// reads fetch this much ahead. A record-by-record pass thus costs about what
// a plain copy costs.
constexpr size_t kWriteBehind = 256 * 1024;
constexpr size_t kReadAhead = 128 * 1024;

struct OpenFile {
  int fd = -1;
  std::string dosSpec;
  dev_t device = 0;
  ino_t inode = 0;
  bool shared = false;    // another handle has the same host file open
  uint64_t diskSize = 0;  // bytes the host file holds, as far as this handle knows
  // Bytes waiting to be written at [pendingStart, pendingStart + pending.size()).
  std::string pending;
  uint64_t pendingStart = 0;
  // Bytes read ahead from [aheadStart, aheadStart + ahead.size()).
  std::string ahead;
  uint64_t aheadStart = 0;
  uint64_t lastReadEnd = 0;  // a read starting here continues a sequential pass
};

// A failed host call on an open file: the error names that file.
[[noreturn]] void failOn(const OpenFile& file, int hostErrno, const std::string& detail) {
  DosError error(errorFromErrno(hostErrno), hostErrno, detail);
  error.dosSpec = file.dosSpec;
  throw error;
}

size_t readAt(OpenFile& file, uint64_t offset, char* buffer, size_t n) {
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

void writeAt(OpenFile& file, uint64_t offset, const char* buffer, size_t n) {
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

// Writes out what waits. The waiting bytes are dropped before the host call,
// so a failure is reported once, by the call that brought it about.
void flushPending(OpenFile& file) {
  if (file.pending.empty()) return;
  std::string bytes;
  bytes.swap(file.pending);
  writeAt(file, file.pendingStart, bytes.data(), bytes.size());
}

class RealPlatform : public Platform {
 public:
  ~RealPlatform() override {
    for (auto& [id, holder] : locks_) ::close(holder);
    for (auto& [handle, file] : files_) {
      try {
        flushPending(file);
      } catch (const DosError&) {
        // Nobody is left to tell; the programs close their files themselves.
      }
      ::close(file.fd);
    }
  }

  int open(std::string_view dosSpec, OpenMode mode) override {
    return onFile(std::string(dosSpec), [&] { return openFile(dosSpec, mode); });
  }

  int openFile(std::string_view dosSpec, OpenMode mode) {
    std::string path = resolveFile(dosSpec);
    // O_NONBLOCK: a FIFO or a device named as a file is refused below
    // instead of waiting for the other end.
    int flags = O_CLOEXEC | O_NONBLOCK;
    switch (mode) {
      case OpenMode::read: flags |= O_RDONLY; break;
      case OpenMode::readWriteExisting: flags |= O_RDWR; break;
      case OpenMode::readWrite:
      case OpenMode::append: flags |= O_RDWR | O_CREAT; break;
      case OpenMode::create: flags |= O_RDWR | O_CREAT; break;
      case OpenMode::createNew: flags |= O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW; break;
    }
    int fd;
    do {
      fd = ::open(path.c_str(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
      // A FIFO without a reader answers a write-only open so; it is no file.
      if (errno == ENXIO) raise(kPathFileAccessError, std::string(dosSpec) + ": not a regular file", errno);
      raiseFromErrno(errno, std::string(dosSpec));
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
      int error = errno;
      ::close(fd);
      raiseFromErrno(error, std::string(dosSpec));
    }
    if (!S_ISREG(st.st_mode)) {
      ::close(fd);
      raise(kPathFileAccessError,
            std::string(dosSpec) + (S_ISDIR(st.st_mode) ? ": is a folder" : ": not a regular file"), EISDIR);
    }
    // Truncated only once it is known to be a regular file.
    if (mode == OpenMode::create && st.st_size != 0 && ::ftruncate(fd, 0) != 0) {
      int error = errno;
      ::close(fd);
      raiseFromErrno(error, std::string(dosSpec));
    }
    if (mode == OpenMode::create) st.st_size = 0;
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    OpenFile file;
    file.fd = fd;
    file.dosSpec = std::string(dosSpec);
    file.device = st.st_dev;
    file.inode = st.st_ino;
    file.diskSize = static_cast<uint64_t>(st.st_size);
    for (auto& [other, openFile] : files_) {
      if (openFile.device == file.device && openFile.inode == file.inode) {
        openFile.shared = true;
        file.shared = true;
      }
    }
    int handle = nextHandle_++;
    files_.emplace(handle, std::move(file));
    // A file of the run's own making: an interrupted run removes it.
    if (mode == OpenMode::createNew) hostRememberCreated(path);
    return handle;
  }

  void close(int handle) override {
    auto it = files_.find(handle);
    if (it == files_.end()) raise(kBadFileNumber, "close");
    OpenFile file = std::move(it->second);
    files_.erase(it);
    bool shared = file.shared;
    try {
      flushPending(file);
    } catch (...) {
      ::close(file.fd);
      if (shared) unshare(file);
      throw;
    }
    hostForgetNoteFd(file.fd);
    int result = ::close(file.fd);
    if (shared) unshare(file);
    if (result != 0 && errno != EINTR) failOn(file, errno, "close " + file.dosSpec);
  }

  size_t read(int handle, uint64_t offset, void* buffer, size_t n) override {
    OpenFile& file = lookUp(handle);
    char* out = static_cast<char*>(buffer);
    // Bytes still waiting to be written go out first when the read touches
    // them, or touches the end of the file that they may lengthen.
    if (!file.pending.empty() && offset < file.pendingStart + file.pending.size() &&
        (offset + n > file.pendingStart || offset + n > file.diskSize))
      flushPending(file);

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
        flushPending(file);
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

  void write(int handle, uint64_t offset, const void* buffer, size_t n) override {
    OpenFile& file = lookUp(handle);
    if (n == 0) return;
    const char* in = static_cast<const char*>(buffer);
    if (!file.ahead.empty() && offset < file.aheadStart + file.ahead.size() && offset + n > file.aheadStart)
      file.ahead.clear();
    // Within or right after the waiting run: join it.
    if (!file.pending.empty() && offset >= file.pendingStart &&
        offset <= file.pendingStart + file.pending.size() && offset + n - file.pendingStart <= kWriteBehind) {
      size_t at = static_cast<size_t>(offset - file.pendingStart);
      if (at + n > file.pending.size()) file.pending.resize(at + n);
      std::memcpy(file.pending.data() + at, in, n);
      return;
    }
    flushPending(file);
    if (n >= kWriteBehind) {
      writeAt(file, offset, in, n);
      return;
    }
    file.pending.reserve(kWriteBehind);
    file.pending.assign(in, n);
    file.pendingStart = offset;
  }

  void flush(int handle) override { flushPending(lookUp(handle)); }

  void sync(int handle) override {
    OpenFile& file = lookUp(handle);
    flushPending(file);
    while (::fsync(file.fd) != 0) {
      if (errno != EINTR) failOn(file, errno, "sync " + file.dosSpec);
    }
  }

  void syncFolder(std::string_view dosSpec) override {
    std::string path = resolveFile(dosSpec);
    std::string folder = path.substr(0, path.rfind('/'));
    if (folder.empty()) folder = "/";
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) raiseFromErrno(errno, "sync folder of " + std::string(dosSpec));
    int result;
    do {
      result = ::fsync(fd);
    } while (result != 0 && errno == EINTR);
    int error = errno;
    ::close(fd);
    // Some file systems cannot sync a folder; their entries are as safe as they get.
    if (result != 0 && error != EINVAL && error != EROFS) raiseFromErrno(error, "sync folder of " + std::string(dosSpec));
  }

  int lock(int handle) override {
    OpenFile& file = lookUp(handle);
    return onFile(file.dosSpec, [&] { return lockFile(file); });
  }

  int lockFile(OpenFile& file) {
    // The lock lives on a second descriptor of the same open file, so that it
    // holds after the handle is closed (a file is closed before it is renamed).
    int holder = ::fcntl(file.fd, F_DUPFD_CLOEXEC, 0);
    if (holder < 0) raiseFromErrno(errno, "lock " + file.dosSpec);
    auto refuse = [&](int error, const std::string& why) {
      ::close(holder);
      raise(kPermissionDenied, file.dosSpec + why, error);
    };
    if (::flock(holder, LOCK_EX | LOCK_NB) != 0) refuse(errno, ": in use by another process (flock)");
    struct flock range {};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    if (::fcntl(holder, F_OFD_SETLK, &range) != 0) refuse(errno, ": in use by another process (fcntl lock)");
    // Locked, but perhaps only after another run renamed the file away: the
    // name must still lead to this very file.
    struct stat byName, byHandle;
    if (::fstat(holder, &byHandle) != 0) refuse(errno, ": " + std::string(std::strerror(errno)));
    std::string path;
    try {
      path = resolveFile(file.dosSpec);
    } catch (const DosError& error) {
      refuse(error.hostErrno, ": in use by another process (renamed while it was being locked)");
    }
    if (::stat(path.c_str(), &byName) != 0 || byName.st_dev != byHandle.st_dev || byName.st_ino != byHandle.st_ino)
      refuse(EAGAIN, ": in use by another process (renamed while it was being locked)");
    int id = nextLock_++;
    locks_[id] = holder;
    return id;
  }

  void unlock(int lockId) override {
    auto it = locks_.find(lockId);
    if (it == locks_.end()) return;
    ::close(it->second);  // both locks go with the last descriptor
    locks_.erase(it);
  }

  void copyIdentity(int fromHandle, int toHandle) override {
    OpenFile& from = lookUp(fromHandle);
    OpenFile& to = lookUp(toHandle);
    struct stat st;
    if (::fstat(from.fd, &st) != 0) raiseFromErrno(errno, "identity of " + from.dosSpec);
    // Owner and group first (a change of owner clears set-id bits), each only
    // as far as the process may: an owner who is no root can still give the
    // group of the original when it is one of the owner's groups.
    if (::fchown(to.fd, st.st_uid, st.st_gid) != 0) (void)::fchown(to.fd, static_cast<uid_t>(-1), st.st_gid);
    if (::fchmod(to.fd, st.st_mode & 07777) != 0) raiseFromErrno(errno, "mode of " + to.dosSpec);
  }

  unsigned linkCount(int handle) override {
    OpenFile& file = lookUp(handle);
    struct stat st;
    if (::fstat(file.fd, &st) != 0) raiseFromErrno(errno, "links of " + file.dosSpec);
    return static_cast<unsigned>(st.st_nlink);
  }

  uint64_t size(int handle) override {
    OpenFile& file = lookUp(handle);
    flushPending(file);
    struct stat st;
    if (::fstat(file.fd, &st) != 0) raiseFromErrno(errno, "size " + file.dosSpec);
    file.diskSize = static_cast<uint64_t>(st.st_size);
    return file.diskSize;
  }

  bool exists(std::string_view dosSpec) override {
    try {
      struct stat st;
      return ::stat(resolve(dosSpec).c_str(), &st) == 0;
    } catch (const DosError&) {
      return false;
    }
  }

  void remove(std::string_view dosSpec) override {
    onFile(std::string(dosSpec), [&] {
      std::string path = resolveFile(dosSpec);
      if (::unlink(path.c_str()) != 0) raiseFromErrno(errno, "remove " + std::string(dosSpec));
      hostForgetCreated(path);
    });
  }

  void rename(std::string_view from, std::string_view to) override {
    onFile(std::string(from), [&] { renameFile(from, to); });
  }

  void renameFile(std::string_view from, std::string_view to) {
    std::string source = resolveFile(from);
    std::string target = resolveFile(to);
    // Under another name the file is no longer the run's new file alone.
    hostForgetCreated(source);
    struct stat st;
    if (::lstat(source.c_str(), &st) != 0) raiseFromErrno(errno, "rename " + std::string(from));
    // As on DOS, a rename never replaces an existing file.
    if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return;
    int error = errno;
    if (error == EINVAL || error == ENOSYS) {
      // A file system without the no-replace rename.
      if (::lstat(target.c_str(), &st) == 0) raise(kFileAlreadyExists, std::string(to));
      if (::rename(source.c_str(), target.c_str()) == 0) return;
      error = errno;
    }
    raiseFromErrno(error, "rename " + std::string(from) + " " + std::string(to));
  }

  void replace(std::string_view from, std::string_view to) override {
    onFile(std::string(from), [&] {
      std::string source = resolveFile(from);
      std::string target = resolveFile(to);
      hostForgetCreated(source);
      if (::rename(source.c_str(), target.c_str()) != 0)
        raiseFromErrno(errno, "rename " + std::string(from) + " " + std::string(to));
    });
  }

  void exchange(std::string_view a, std::string_view b) override {
    onFile(std::string(a), [&] { exchangeFiles(a, b); });
  }

  void exchangeFiles(std::string_view a, std::string_view b) {
    std::string first = resolveFile(a);
    std::string second = resolveFile(b);
    // After the swap either name may hold the other file: neither is removed.
    hostForgetCreated(first);
    hostForgetCreated(second);
    if (::renameat2(AT_FDCWD, first.c_str(), AT_FDCWD, second.c_str(), RENAME_EXCHANGE) == 0) return;
    int error = errno;
    if (error == EINVAL || error == ENOSYS || error == EOPNOTSUPP)
      raise(kIllegalFunctionCall, "exchange " + std::string(a) + " " + std::string(b) + ": not on this file system", error);
    raiseFromErrno(error, "exchange " + std::string(a) + " " + std::string(b));
  }

  void link(std::string_view from, std::string_view to) override {
    onFile(std::string(to), [&] {
      std::string source = resolveFile(from);
      std::string target = resolveFile(to);
      if (::link(source.c_str(), target.c_str()) != 0)
        raiseFromErrno(errno, "link " + std::string(from) + " " + std::string(to));
    });
  }

  std::string followLinks(std::string_view dosSpec) override { return followLinkSpec(dosSpec); }

  uint64_t freeBytes(std::string_view dosSpec) override {
    std::string folder;
    try {
      SpecParts parts = splitSpec(dosSpec);
      if (!parts.absolute && parts.drive == 'C') {
        const std::vector<std::string> current = currentOfC(driveRoot('C'));
        folder = joinHost(current, current.size());
      } else {
        folder = driveRoot(parts.drive);
      }
    } catch (const DosError&) {
      return 0;
    }
    struct statvfs vfs;
    if (::statvfs(folder.c_str(), &vfs) != 0) return 0;
    return static_cast<uint64_t>(vfs.f_bavail) * vfs.f_frsize;
  }

  char currentDrive() override { return 'C'; }

  DirListing listDirectory(std::string_view dosSpec) override {
    std::string_view folderSpec = dosSpec, pattern = "*";
    size_t start = dosSpec.size() >= 2 && dosSpec[1] == ':' ? 2 : 0;
    size_t cut = dosSpec.find_last_of("\\/");
    std::string_view last = dosSpec.substr(cut == std::string_view::npos || cut < start ? start : cut + 1);
    if (hasWildcard(last)) {
      pattern = last;
      folderSpec = dosSpec.substr(0, dosSpec.size() - last.size());
    }
    std::string folder = resolve(folderSpec);
    if (!isDirectory(folder)) raise(kPathNotFound, std::string(dosSpec));
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) raiseFromErrno(errno, std::string(dosSpec));
    DirListing listing;
    listing.dosFolder = dosFolderName(folderSpec);
    while (dirent* entry = ::readdir(dir)) {
      std::string name(entry->d_name);
      if (name == "." || name == ".." || !wildcardMatch(pattern, name)) continue;
      DirEntry item;
      item.name = name;
      struct stat st;
      std::string path = folder == "/" ? "/" + name : folder + "/" + name;
      if (::stat(path.c_str(), &st) == 0) {
        item.isDirectory = S_ISDIR(st.st_mode);
        item.size = item.isDirectory ? 0 : static_cast<uint64_t>(st.st_size);
        item.modified = localDateTime(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
      }
      listing.entries.push_back(std::move(item));
    }
    ::closedir(dir);
    std::sort(listing.entries.begin(), listing.entries.end(),
              [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
    return listing;
  }

  DateTime now() override {
    timespec ts{};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    return localDateTime(ts.tv_sec, ts.tv_nsec);
  }

  void sleepMs(int milliseconds) override {
    if (milliseconds <= 0) return;
    timespec ts{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1'000'000};
    while (::nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
  }

  void writeDiagnostic(std::string_view line) override {
    std::string text(line);
    text += '\n';
    for (size_t done = 0; done < text.size();) {
      ssize_t put = ::write(STDERR_FILENO, text.data() + done, text.size() - done);
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) return;  // nowhere left to tell
      done += static_cast<size_t>(put);
    }
  }

  void setInterruptNote(int handle, std::string_view line) override {
    auto it = files_.find(handle);
    if (handle == 0 || it == files_.end() || line.empty()) {
      hostSetInterruptNote(-1, {});
      return;
    }
    std::string bytes(line);
    bytes += "\r\n";
    hostSetInterruptNote(it->second.fd, bytes);
  }

  std::string hostName(std::string_view dosSpec) override {
    try {
      return resolve(dosSpec);
    } catch (const DosError&) {
      return std::string(dosSpec);
    }
  }

  bool outputIsTerminal() override { return hostOutputIsTerminal() && hostScreenFits(); }
  void writeOutput(std::string_view bytes) override { hostWriteOutput(bytes); }
  bool inputIsTerminal() override { return hostInputIsTerminal(); }
  int readKey(int timeoutMs) override { return hostReadKey(timeoutMs); }
  void terminalBegin() override { hostTerminalBegin(); }
  void terminalEnd() override { hostTerminalEnd(); }

 private:
  OpenFile& lookUp(int handle) {
    auto it = files_.find(handle);
    if (it == files_.end()) raise(kBadFileNumber, "handle " + std::to_string(handle));
    OpenFile& file = it->second;
    if (file.shared) syncWithOthers(handle, file);
    return file;
  }

  // The same host file open under two handles: each call on one first pushes
  // out what the others hold back and forgets what they read ahead.
  void syncWithOthers(int handle, OpenFile& file) {
    for (auto& [other, openFile] : files_) {
      if (other == handle || openFile.device != file.device || openFile.inode != file.inode) continue;
      flushPending(openFile);
      openFile.ahead.clear();
      file.diskSize = std::max(file.diskSize, openFile.diskSize);
    }
    file.ahead.clear();
  }

  void unshare(const OpenFile& closed) {
    int left = 0;
    OpenFile* last = nullptr;
    for (auto& [other, openFile] : files_) {
      if (openFile.device == closed.device && openFile.inode == closed.inode) {
        ++left;
        last = &openFile;
      }
    }
    if (left == 1) last->shared = false;
  }

  std::map<int, OpenFile> files_;
  int nextHandle_ = 1;
  std::map<int, int> locks_;  // lock id -> the descriptor holding the locks
  int nextLock_ = 1;
};

}  // namespace

std::string hostPath(std::string_view dosSpec) { return resolve(dosSpec); }

std::vector<std::string> driveTableWarnings() {
  std::vector<std::string> warnings;
  const char* table = std::getenv("DOSDRIVES");
  if (table == nullptr) return warnings;
  for (std::string_view rest(table); !rest.empty();) {
    size_t cut = rest.find(';');
    std::string_view entry = rest.substr(0, cut);
    rest = cut == std::string_view::npos ? std::string_view{} : rest.substr(cut + 1);
    while (!entry.empty() && entry.front() == ' ') entry.remove_prefix(1);
    if (entry.empty()) continue;
    const std::string quoted = "entry \"" + std::string(entry) + "\"";
    // The form driveRoot reads: a letter, an optional ":", "=", a folder.
    std::string_view folder = entry;
    const char drive = upperLetter(folder.front());
    folder.remove_prefix(1);
    if (!folder.empty() && folder.front() == ':') folder.remove_prefix(1);
    if (drive < 'A' || drive > 'Z' || folder.empty() || folder.front() != '=' || folder.size() < 2) {
      warnings.push_back("DOSDRIVES: " + quoted + " is not of the form LETTER=FOLDER; it is ignored");
      continue;
    }
    folder.remove_prefix(1);
    if (folder.front() != '/') {
      warnings.push_back("DOSDRIVES: " + quoted + " names a relative folder; it is taken from the directory " +
                         "the program started in");
      continue;
    }
    if (!isDirectory(std::string(folder)))
      warnings.push_back("DOSDRIVES: " + quoted + " names a folder that does not exist");
  }
  return warnings;
}

std::unique_ptr<Platform> makeRealPlatform() {
  // A file-size limit then fails the write (error 61) instead of ending the program.
  std::signal(SIGXFSZ, SIG_IGN);
  // SIGINT, SIGTERM and SIGHUP clean up after the run, whatever the console does.
  hostInstallInterruptHandlers();
  return std::make_unique<RealPlatform>();
}

}  // namespace dos
