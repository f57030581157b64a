#include "platform/real_platform.h"

#include <dirent.h>
#include <fcntl.h>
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

// Walks the file specification down from its drive's root or the current
// directory, matching each component ignoring case.
std::string resolve(std::string_view dosSpec) {
  SpecParts parts = splitSpec(dosSpec);
  std::string root = driveRoot(parts.drive);
  std::vector<std::string> host = splitHost(root);
  size_t floor = host.size();  // ".." never climbs above the drive's root
  if (!parts.absolute && parts.drive == 'C') {
    // C:'s current directory is the one the program started in. Inside the
    // drive's folder ".." stops at the drive's root, as on DOS; a start
    // outside it has no root of the drive to stop at.
    std::vector<std::string> cwd = splitHost(currentDirectory());
    if (cwd.size() < floor || !std::equal(host.begin(), host.end(), cwd.begin())) floor = 0;
    host = std::move(cwd);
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
    std::vector<std::string> cwd = splitHost(currentDirectory());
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

size_t readAt(OpenFile& file, uint64_t offset, char* buffer, size_t n) {
  size_t done = 0;
  while (done < n) {
    ssize_t got = ::pread(file.fd, buffer + done, n - done, static_cast<off_t>(offset + done));
    if (got < 0) {
      if (errno == EINTR) continue;
      raiseFromErrno(errno, "read " + file.dosSpec);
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
      raiseFromErrno(error, "write " + file.dosSpec);
    }
    // A write that puts nothing (it should not happen) is a full disk, not a loop.
    if (put == 0) raise(kDiskFull, "write " + file.dosSpec);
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
    std::string path = resolveFile(dosSpec);
    int flags = O_CLOEXEC;
    switch (mode) {
      case OpenMode::read: flags |= O_RDONLY; break;
      case OpenMode::readWrite:
      case OpenMode::append: flags |= O_RDWR | O_CREAT; break;
      case OpenMode::create: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
    }
    int fd;
    do {
      fd = ::open(path.c_str(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) raiseFromErrno(errno, std::string(dosSpec));
    struct stat st;
    if (::fstat(fd, &st) != 0) {
      int error = errno;
      ::close(fd);
      raiseFromErrno(error, std::string(dosSpec));
    }
    if (S_ISDIR(st.st_mode)) {
      ::close(fd);
      raise(kPathFileAccessError, std::string(dosSpec) + " is a folder");
    }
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
    int result = ::close(file.fd);
    if (shared) unshare(file);
    if (result != 0 && errno != EINTR) raiseFromErrno(errno, "close " + file.dosSpec);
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
    std::string path = resolveFile(dosSpec);
    if (::unlink(path.c_str()) != 0) raiseFromErrno(errno, "remove " + std::string(dosSpec));
  }

  void rename(std::string_view from, std::string_view to) override {
    std::string source = resolveFile(from);
    std::string target = resolveFile(to);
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

  uint64_t freeBytes(std::string_view dosSpec) override {
    std::string folder;
    try {
      SpecParts parts = splitSpec(dosSpec);
      folder = (!parts.absolute && parts.drive == 'C') ? currentDirectory() : driveRoot(parts.drive);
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

  bool outputIsTerminal() override { return hostOutputIsTerminal(); }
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
};

}  // namespace

std::string hostPath(std::string_view dosSpec) { return resolve(dosSpec); }

std::unique_ptr<Platform> makeRealPlatform() {
  // A file-size limit then fails the write (error 61) instead of ending the program.
  std::signal(SIGXFSZ, SIG_IGN);
  return std::make_unique<RealPlatform>();
}

}  // namespace dos
