// The real platform's system calls: files by the host paths the DOS path map
// gives (dos_paths.h), each open file with its own buffers (buffered_file.h),
// locks, renames, folders, the clock, standard error and the terminal.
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

#include "platform/buffered_file.h"
#include "platform/dos_names.h"
#include "platform/dos_paths.h"
#include "platform/screen_fit.h"
#include "platform/terminal.h"

namespace dos {

namespace {

bool isDirectory(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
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

class RealPlatform final : public Platform {
 public:
  explicit RealPlatform(PathMap map) : map_(std::move(map)) {}

  ~RealPlatform() override {
    for (auto& [id, holder] : locks_) ::close(holder);
    for (auto& [handle, file] : files_) {
      try {
        flushWaiting(file);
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
    std::string path = resolveFile(map_, dosSpec);
    // O_NONBLOCK: a FIFO or a device named as a file is refused below
    // instead of waiting for the other end.
    int flags = O_CLOEXEC | O_NONBLOCK;
    switch (mode) {
      case OpenMode::read:
        flags |= O_RDONLY;
        break;
      case OpenMode::readWriteExisting:
        flags |= O_RDWR;
        break;
      case OpenMode::readWrite:
      case OpenMode::append:
        flags |= O_RDWR | O_CREAT;
        break;
      case OpenMode::create:
        flags |= O_RDWR | O_CREAT;
        break;
      case OpenMode::createNew:
        flags |= O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW;
        break;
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
    BufferedFile file;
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
    BufferedFile file = std::move(it->second);
    files_.erase(it);
    lastHandle_ = 0;
    bool shared = file.shared;
    try {
      flushWaiting(file);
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
    return readBuffered(lookUp(handle), offset, buffer, n);
  }

  void write(int handle, uint64_t offset, const void* buffer, size_t n) override {
    writeBuffered(lookUp(handle), offset, buffer, n);
  }

  void flush(int handle) override { flushWaiting(lookUp(handle)); }

  void sync(int handle) override {
    BufferedFile& file = lookUp(handle);
    flushWaiting(file);
    while (::fsync(file.fd) != 0) {
      if (errno != EINTR) failOn(file, errno, "sync " + file.dosSpec);
    }
  }

  void syncFolder(std::string_view dosSpec) override {
    std::string path = resolveFile(map_, dosSpec);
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
    if (result != 0 && error != EINVAL && error != EROFS)
      raiseFromErrno(error, "sync folder of " + std::string(dosSpec));
  }

  int lock(int handle) override {
    BufferedFile& file = lookUp(handle);
    return onFile(file.dosSpec, [&] { return lockFile(file); });
  }

  int lockFile(BufferedFile& file) {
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
      path = resolveFile(map_, file.dosSpec);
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
    BufferedFile& from = lookUp(fromHandle);
    BufferedFile& to = lookUp(toHandle);
    struct stat st;
    if (::fstat(from.fd, &st) != 0) raiseFromErrno(errno, "identity of " + from.dosSpec);
    // Owner and group first (a change of owner clears set-id bits), each only
    // as far as the process may: an owner who is no root can still give the
    // group of the original when it is one of the owner's groups.
    if (::fchown(to.fd, st.st_uid, st.st_gid) != 0) (void)::fchown(to.fd, static_cast<uid_t>(-1), st.st_gid);
    if (::fchmod(to.fd, st.st_mode & 07777) != 0) raiseFromErrno(errno, "mode of " + to.dosSpec);
  }

  unsigned linkCount(int handle) override {
    BufferedFile& file = lookUp(handle);
    struct stat st;
    if (::fstat(file.fd, &st) != 0) raiseFromErrno(errno, "links of " + file.dosSpec);
    return static_cast<unsigned>(st.st_nlink);
  }

  uint64_t size(int handle) override { return hostSize(lookUp(handle)); }

  bool exists(std::string_view dosSpec) override {
    try {
      struct stat st;
      return ::stat(resolve(map_, dosSpec).c_str(), &st) == 0;
    } catch (const DosError&) {
      return false;
    }
  }

  void remove(std::string_view dosSpec) override {
    onFile(std::string(dosSpec), [&] {
      std::string path = resolveFile(map_, dosSpec);
      if (::unlink(path.c_str()) != 0) raiseFromErrno(errno, "remove " + std::string(dosSpec));
      hostForgetCreated(path);
    });
  }

  void rename(std::string_view from, std::string_view to) override {
    onFile(std::string(from), [&] { renameFile(from, to); });
  }

  void renameFile(std::string_view from, std::string_view to) {
    std::string source = resolveFile(map_, from);
    std::string target = resolveFile(map_, to);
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
      std::string source = resolveFile(map_, from);
      std::string target = resolveFile(map_, to);
      hostForgetCreated(source);
      if (::rename(source.c_str(), target.c_str()) != 0)
        raiseFromErrno(errno, "rename " + std::string(from) + " " + std::string(to));
    });
  }

  void exchange(std::string_view a, std::string_view b) override {
    onFile(std::string(a), [&] { exchangeFiles(a, b); });
  }

  void exchangeFiles(std::string_view a, std::string_view b) {
    std::string first = resolveFile(map_, a);
    std::string second = resolveFile(map_, b);
    // After the swap either name may hold the other file: neither is removed.
    hostForgetCreated(first);
    hostForgetCreated(second);
    if (::renameat2(AT_FDCWD, first.c_str(), AT_FDCWD, second.c_str(), RENAME_EXCHANGE) == 0) return;
    int error = errno;
    if (error == EINVAL || error == ENOSYS || error == EOPNOTSUPP)
      raise(kIllegalFunctionCall, "exchange " + std::string(a) + " " + std::string(b) + ": not on this file system",
            error);
    raiseFromErrno(error, "exchange " + std::string(a) + " " + std::string(b));
  }

  void link(std::string_view from, std::string_view to) override {
    onFile(std::string(to), [&] {
      std::string source = resolveFile(map_, from);
      std::string target = resolveFile(map_, to);
      if (::link(source.c_str(), target.c_str()) != 0)
        raiseFromErrno(errno, "link " + std::string(from) + " " + std::string(to));
    });
  }

  std::string followLinks(std::string_view dosSpec) override { return dos::followLinks(map_, dosSpec); }

  uint64_t freeBytes(std::string_view dosSpec) override {
    std::string folder;
    try {
      folder = freeSpaceFolder(map_, dosSpec);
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
    std::string folder = resolve(map_, folderSpec);
    if (!isDirectory(folder)) raise(kPathNotFound, std::string(dosSpec));
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) raiseFromErrno(errno, std::string(dosSpec));
    DirListing listing;
    listing.dosFolder = dosFolderName(map_, folderSpec);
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
      return resolve(map_, dosSpec);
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
  BufferedFile& lookUp(int handle) {
    // A pass calls on one file many times in a row: the last one found is
    // kept (entries of the map stay where they are until they are erased).
    if (handle != lastHandle_ || handle == 0) {
      auto it = files_.find(handle);
      if (it == files_.end()) raise(kBadFileNumber, "handle " + std::to_string(handle));
      lastHandle_ = handle;
      lastFile_ = &it->second;
    }
    BufferedFile& file = *lastFile_;
    if (file.shared) syncWithOthers(handle, file);
    return file;
  }

  // The same host file open under two handles: each call on one first pushes
  // out what the others hold back and forgets what they read ahead.
  void syncWithOthers(int handle, BufferedFile& file) {
    for (auto& [other, openFile] : files_) {
      if (other != handle && openFile.device == file.device && openFile.inode == file.inode) yieldTo(file, openFile);
    }
    forgetReadAhead(file);
  }

  void unshare(const BufferedFile& closed) {
    int left = 0;
    BufferedFile* last = nullptr;
    for (auto& [other, openFile] : files_) {
      if (openFile.device == closed.device && openFile.inode == closed.inode) {
        ++left;
        last = &openFile;
      }
    }
    if (left == 1) last->shared = false;
  }

  PathMap map_;
  std::map<int, BufferedFile> files_;
  int lastHandle_ = 0;  // 0: none kept
  BufferedFile* lastFile_ = nullptr;
  int nextHandle_ = 1;
  std::map<int, int> locks_;  // lock id -> the descriptor holding the locks
  int nextLock_ = 1;
};

}  // namespace

std::string hostPath(std::string_view dosSpec) { return resolve(pathMapFromEnvironment(), dosSpec); }

std::vector<std::string> driveTableWarnings() { return driveTableWarnings(std::getenv("DOSDRIVES")); }

std::unique_ptr<Platform> makeRealPlatform(PathMap map) {
  // A file-size limit then fails the write (error 61) instead of ending the program.
  std::signal(SIGXFSZ, SIG_IGN);
  // SIGINT, SIGTERM and SIGHUP clean up after the run, whatever the console does.
  hostInstallInterruptHandlers();
  return std::make_unique<RealPlatform>(std::move(map));
}

std::unique_ptr<Platform> makeRealPlatform() { return makeRealPlatform(pathMapFromEnvironment()); }

}  // namespace dos
