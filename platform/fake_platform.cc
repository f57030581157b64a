/*
 * Stands in for the host platform with everything held in memory: file contents keyed by a
 * normalised DOS name, open handles mapping numbers to those keys, locks, links and a clock. Every
 * name passes through normalise first, so spellings that differ only in case, separators, "." or
 * ".." reach the same entry. Most calls append a line to log and go through countCall, which lets
 * a test fail a chosen call of a kind with a chosen error. Handles follow their file through
 * rename, replace and exchange, and writes are bounded by diskCapacity summed over all files.
 */
#include "platform/fake_platform.h"

#include <algorithm>
#include <cstring>

#include "platform/dos_names.h"

namespace dos {

namespace {

// "C:\\A\\B.DAT" -> "C:\\A"; a root stays itself.
std::string folderOf(const std::string& key) {
  // Keys hold a backslash after the drive at index 2, so a cut at 2 means an entry directly in the
  // root, whose folder is the three-character root key.
  size_t cut = key.rfind('\\');
  if (cut <= 2) return key.substr(0, 3);
  return key.substr(0, cut);
}

std::string nameOf(const std::string& key) { return key.substr(key.rfind('\\') + 1); }

// Carries hundredths upwards through the calendar.
void advance(DateTime& t, int64_t hundredths) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int64_t total = t.hundredths + hundredths;
  t.hundredths = static_cast<int>(total % 100);
  int64_t seconds = t.second + total / 100;
  t.second = static_cast<int>(seconds % 60);
  int64_t minutes = t.minute + seconds / 60;
  t.minute = static_cast<int>(minutes % 60);
  int64_t hours = t.hour + minutes / 60;
  t.hour = static_cast<int>(hours % 24);
  // Days are stepped one at a time so each month's own length and leap years apply: 23:59:59.99 on
  // 31 December plus 1 hundredth becomes 00:00:00.00 on 1 January of the next year.
  for (int64_t days = hours / 24; days > 0; --days) {
    bool leap = (t.year % 4 == 0 && t.year % 100 != 0) || t.year % 400 == 0;
    int length = kDays[t.month - 1] + (t.month == 2 && leap ? 1 : 0);
    if (++t.day > length) {
      t.day = 1;
      if (++t.month > 12) {
        t.month = 1;
        ++t.year;
      }
    }
  }
}

}  // namespace

// Builds the key every other method looks files up by: the drive in capitals (C when none is
// given), then components in capitals joined by backslashes, empty parts and "." dropped, ".."
// removing the previous part but never climbing above the root. For example "a\\..\\sub/x.dat"
// becomes "C:\\SUB\\X.DAT".
std::string FakePlatform::normalise(std::string_view dosSpec) {
  char drive = 'C';
  if (dosSpec.size() >= 2 && dosSpec[1] == ':') {
    drive = upperLetter(dosSpec[0]);
    dosSpec.remove_prefix(2);
  }
  std::vector<std::string> parts;
  size_t i = 0;
  while (i <= dosSpec.size()) {
    size_t end = i;
    while (end < dosSpec.size() && !isSeparator(dosSpec[end])) ++end;
    std::string part(dosSpec.substr(i, end - i));
    for (char& c : part) c = upperLetter(c);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    i = end + 1;
  }
  std::string key{drive, ':', '\\'};
  for (size_t k = 0; k < parts.size(); ++k) {
    if (k > 0) key += '\\';
    key += parts[k];
  }
  return key;
}

// The call is counted before any check, so an injected fault fires even for an open that would
// fail anyway. A missing file is an error for the read modes; other modes create it empty, though
// createNew also refuses a name that is a link. An existing file is refused by createNew and
// emptied by create; other modes keep its bytes.
int FakePlatform::open(std::string_view dosSpec, OpenMode mode) {
  std::string key = normalise(dosSpec);
  log.push_back("open " + key);
  countCall(FakeCall::open, "open " + key);
  if (specialFiles.count(key) != 0) raise(kPathFileAccessError, key + ": not a regular file");
  auto it = files.find(key);
  if (it == files.end()) {
    if (mode == OpenMode::read || mode == OpenMode::readWriteExisting) raise(kFileNotFound, key);
    if (mode == OpenMode::createNew && links.count(key) != 0) raise(kFileAlreadyExists, key);
    files[key];
  } else if (mode == OpenMode::createNew) {
    raise(kFileAlreadyExists, key);
  } else if (mode == OpenMode::create) {
    it->second.clear();
  }
  int handle = nextHandle_++;
  handles_[handle] = key;
  return handle;
}

void FakePlatform::close(int handle) {
  if (handles_.erase(handle) == 0) raise(kBadFileNumber, "close");
}

size_t FakePlatform::read(int handle, uint64_t offset, void* buffer, size_t n) {
  auto h = handles_.find(handle);
  if (h == handles_.end()) raise(kBadFileNumber, "read");
  countCall(FakeCall::read, "read " + h->second);
  // A read at or past the end gives 0 bytes; one across the end is cut short: 10 bytes at offset 8
  // of a 12-byte file return 4.
  const std::string& content = files[h->second];
  if (offset >= content.size()) return 0;
  size_t count = std::min<uint64_t>(n, content.size() - offset);
  std::memcpy(buffer, content.data() + offset, count);
  return count;
}

void FakePlatform::write(int handle, uint64_t offset, const void* buffer, size_t n) {
  auto h = handles_.find(handle);
  if (h == handles_.end()) raise(kBadFileNumber, "write");
  log.push_back("write " + h->second);
  countCall(FakeCall::write, "write " + h->second);
  std::string& content = files[h->second];
  // Only growth is checked against the disk: with capacity 100, 90 bytes used over all files and a
  // 10-byte file, writing up to offset 25 needs 15 more bytes than the 10 left and raises
  // kDiskFull before anything changes. Growing past the old end fills any gap with zero bytes.
  uint64_t end = offset + n;
  if (end > content.size()) {
    uint64_t used = 0;
    for (const auto& [name, bytes] : files) used += bytes.size();
    if (end - content.size() > diskCapacity - std::min(used, diskCapacity)) raise(kDiskFull, "write " + h->second);
    content.resize(end);
  }
  if (n > 0) std::memcpy(content.data() + offset, buffer, n);
}

void FakePlatform::flush(int handle) {
  if (handles_.find(handle) == handles_.end()) raise(kBadFileNumber, "flush");
}

const std::string& FakePlatform::handleName(int handle, const char* call) {
  auto h = handles_.find(handle);
  if (h == handles_.end()) raise(kBadFileNumber, call);
  return h->second;
}

// Raises only on the call whose running count equals failAt for that kind, so the calls after it
// go on.
void FakePlatform::countCall(FakeCall kind, const std::string& detail) {
  FakeFault& f = fault(kind);
  if (++f.calls == f.failAt) raise(f.error, detail);
}

void FakePlatform::sync(int handle) {
  const std::string& key = handleName(handle, "sync");
  log.push_back("sync " + key);
  countCall(FakeCall::sync, "sync " + key);
}

void FakePlatform::syncFolder(std::string_view dosSpec) { log.push_back("syncfolder " + folderOf(normalise(dosSpec))); }

// A name locked by another process or already locked here through any handle is refused; otherwise
// the lock gets a fresh id for unlock.
int FakePlatform::lock(int handle) {
  const std::string& key = handleName(handle, "lock");
  log.push_back("lock " + key);
  if (lockedElsewhere.count(key) != 0) raise(kPermissionDenied, key + ": in use by another process");
  for (const auto& [id, name] : locks) {
    if (name == key) raise(kPermissionDenied, key + ": locked already");
  }
  int id = nextLock_++;
  locks[id] = key;
  return id;
}

// Unknown ids, such as one already unlocked, are ignored without a log line.
void FakePlatform::unlock(int lockId) {
  auto it = locks.find(lockId);
  if (it == locks.end()) return;
  log.push_back("unlock " + it->second);
  locks.erase(it);
}

void FakePlatform::copyIdentity(int fromHandle, int toHandle) {
  log.push_back("identity " + handleName(fromHandle, "identity") + " " + handleName(toHandle, "identity"));
}

unsigned FakePlatform::linkCount(int handle) {
  auto it = linkCounts.find(handleName(handle, "links"));
  return it == linkCounts.end() ? 1 : it->second;
}

uint64_t FakePlatform::size(int handle) {
  auto h = handles_.find(handle);
  if (h == handles_.end()) raise(kBadFileNumber, "size");
  return files[h->second].size();
}

bool FakePlatform::exists(std::string_view dosSpec) {
  std::string key = normalise(dosSpec);
  return files.count(key) != 0 || specialFiles.count(key) != 0;
}

// Removes a regular or a special file; a name in neither raises kFileNotFound.
void FakePlatform::remove(std::string_view dosSpec) {
  std::string key = normalise(dosSpec);
  log.push_back("remove " + key);
  countCall(FakeCall::remove, "remove " + key);
  if (files.erase(key) == 0 && specialFiles.erase(key) == 0) raise(kFileNotFound, key);
}

void FakePlatform::rename(std::string_view from, std::string_view to) {
  std::string source = normalise(from), target = normalise(to);
  log.push_back("rename " + source + " " + target);
  countCall(FakeCall::rename, "rename " + source);
  auto it = files.find(source);
  if (it == files.end()) raise(kFileNotFound, source);
  if (files.count(target) != 0) raise(kFileAlreadyExists, target);
  files[target] = std::move(it->second);
  files.erase(source);
  // Open handles follow the file, as on the host.
  for (auto& [handle, name] : handles_) {
    if (name == source) name = target;
  }
}

// Unlike rename, overwrites any file at the target; the source is erased before the target is
// written, so a name replaced by itself keeps its bytes. It is counted as a rename call, as
// exchange and link are, so rename faults fire in all of them.
void FakePlatform::replace(std::string_view from, std::string_view to) {
  std::string source = normalise(from), target = normalise(to);
  log.push_back("replace " + source + " " + target);
  countCall(FakeCall::rename, "rename " + source);
  auto it = files.find(source);
  if (it == files.end()) raise(kFileNotFound, source);
  std::string bytes = std::move(it->second);
  files.erase(it);
  files[target] = std::move(bytes);
  for (auto& [handle, name] : handles_) {
    if (name == source) name = target;
  }
}

void FakePlatform::exchange(std::string_view a, std::string_view b) {
  std::string first = normalise(a), second = normalise(b);
  log.push_back("exchange " + first + " " + second);
  countCall(FakeCall::rename, "exchange " + first);
  // Fails while canExchange is false; otherwise contents swap, and handles open on either name
  // swap with them.
  if (!canExchange) raise(kIllegalFunctionCall, "exchange " + first);
  auto one = files.find(first), two = files.find(second);
  if (one == files.end()) raise(kFileNotFound, first);
  if (two == files.end()) raise(kFileNotFound, second);
  std::swap(one->second, two->second);
  for (auto& [handle, name] : handles_) {
    if (name == first)
      name = second;
    else if (name == second)
      name = first;
  }
}

void FakePlatform::link(std::string_view from, std::string_view to) {
  std::string source = normalise(from), target = normalise(to);
  log.push_back("link " + source + " " + target);
  countCall(FakeCall::rename, "link " + source);
  auto it = files.find(source);
  if (it == files.end()) raise(kFileNotFound, source);
  if (files.count(target) != 0) raise(kFileAlreadyExists, target);
  // A copy: the fake keeps no shared content, and callers only read a backup.
  files[target] = it->second;
}

// Links map a normalised name to another DOS name, followed for up to 40 hops; a name with no link
// entry comes back as given, not normalised.
std::string FakePlatform::followLinks(std::string_view dosSpec) {
  std::string target(dosSpec);
  for (int hops = 0; hops < 40; ++hops) {
    auto it = links.find(normalise(target));
    if (it == links.end()) return target;
    target = it->second;
  }
  raise(kPathFileAccessError, std::string(dosSpec) + ": too many symbolic links");
}

// A drive absent from freeBytesByDrive has 0 free bytes. A finite diskCapacity caps the result at
// the space left after all files: 500 free, capacity 100 and 70 bytes used give 30.
uint64_t FakePlatform::freeBytes(std::string_view dosSpec) {
  char drive = normalise(dosSpec)[0];
  auto it = freeBytesByDrive.find(drive);
  uint64_t free = it == freeBytesByDrive.end() ? 0 : it->second;
  if (diskCapacity != UINT64_MAX) {
    uint64_t used = 0;
    for (const auto& [name, bytes] : files) used += bytes.size();
    free = std::min(free, diskCapacity - std::min(used, diskCapacity));
  }
  return free;
}

char FakePlatform::currentDrive() { return 'C'; }

// A last component with * or ? is the pattern and its parent the folder; otherwise the whole name
// is the folder and every entry is listed.
DirListing FakePlatform::listDirectory(std::string_view dosSpec) {
  std::string key = normalise(dosSpec);
  std::string folder = key, pattern = "*";
  std::string last = nameOf(key);
  if (hasWildcard(last)) {
    folder = folderOf(key);
    pattern = last;
  }
  const std::string prefix = folder.size() == 3 ? folder : folder + "\\";
  bool found = folder.size() == 3 || folders.count(folder) != 0;
  DirListing listing;
  listing.dosFolder = folder.size() == 3 ? folder.substr(0, 2) + "\\" : folder;
  std::map<std::string, DirEntry> entries;
  auto consider = [&](const std::string& path, bool isFile, uint64_t bytes) {
    // The folder counts as found once anything lies below it, even when the pattern then filters
    // every name out, so an existing folder without matches lists nothing rather than raising
    // kPathNotFound.
    if (path.size() <= prefix.size() || path.compare(0, prefix.size(), prefix) != 0) return;
    found = true;
    std::string rest = path.substr(prefix.size());
    // Only the first component below the folder is listed: a file deeper down shows as a directory
    // of size 0, so C:\\A\\SUB\\X.DAT under C:\\A gives SUB.
    size_t cut = rest.find('\\');
    bool directory = !isFile || cut != std::string::npos;
    std::string name = rest.substr(0, cut);
    if (!wildcardMatch(pattern, name)) return;
    DirEntry& entry = entries[name];
    entry.name = name;
    entry.isDirectory = directory;
    entry.size = directory ? 0 : bytes;
    entry.modified = clock;
  };
  for (const auto& [path, bytes] : files) consider(path, true, bytes.size());
  for (const auto& path : folders) consider(path, false, 0);
  if (!found) raise(kPathNotFound, folder);
  for (auto& [name, entry] : entries) listing.entries.push_back(entry);
  return listing;
}

DateTime FakePlatform::now() { return clock; }

// Moves the clock only when clockTicks is set, in whole hundredths: a sleep under 10 ms moves it
// by nothing.
void FakePlatform::sleepMs(int milliseconds) {
  if (clockTicks && milliseconds > 0) advance(clock, milliseconds / 10);
}

void FakePlatform::writeDiagnostic(std::string_view line) { diagnostics.emplace_back(line); }
std::string FakePlatform::hostName(std::string_view dosSpec) { return normalise(dosSpec); }

// The note is cleared first; handle 0 or an empty line leaves none, otherwise it is tied to the
// handle's current name.
void FakePlatform::setInterruptNote(int handle, std::string_view line) {
  interruptNote.clear();
  interruptNoteFile.clear();
  if (handle == 0 || line.empty()) return;
  interruptNoteFile = handleName(handle, "note");
  interruptNote = std::string(line);
}

bool FakePlatform::outputIsTerminal() { return terminal; }
void FakePlatform::writeOutput(std::string_view bytes) { output += bytes; }
bool FakePlatform::inputIsTerminal() { return terminal; }

// Keys come from the scripted queue in order; an empty queue reads as kEndOfInput.
int FakePlatform::readKey(int timeoutMs) {
  if (keys.empty()) return kEndOfInput;
  int key = keys.front();
  keys.pop_front();
  // A scripted kNoKey is a wait that ran out: the clock moves by the wait.
  if (key == kNoKey && clockTicks && timeoutMs > 0) advance(clock, timeoutMs / 10);
  return key;
}

void FakePlatform::terminalBegin() { rawKeyboard = true; }
void FakePlatform::terminalEnd() { rawKeyboard = false; }

}  // namespace dos
