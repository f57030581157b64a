/*
 * Keeps every change a run makes in memory over another Platform, which it reads, opens, locks and
 * asks, but on which it never calls write, rename, remove or link. A name table maps keys (host
 * paths, last component in capitals) to shared Nodes. find() enters a file beneath on first
 * mention, and a nullptr entry hides a name so that later lookups never fall back to the file
 * beneath. A Node opens its file beneath read-only on first need (openBase). Reads come from
 * written blocks of kOverlayBlock bytes, else from the bytes beneath up to baseVisible, else NUL,
 * and a write copies a block in before changing it. Handles and locks are this platform's own ids
 * pointing at Nodes, so a file renamed or removed stays readable through a handle already open.
 */
#include "platform/overlay_platform.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>

#include "platform/dos_names.h"

namespace dos {

namespace {

// Rounds a length up to whole blocks: 5000 bytes gives 8192, 4096 stays 4096, 0 stays 0.
uint64_t inBlocks(uint64_t bytes) { return (bytes + kOverlayBlock - 1) / kOverlayBlock * kOverlayBlock; }

// Index just past the last backslash or slash, or 0 when there is none: "C:\BBS\MSGS" gives 7, the
// start of its last component.
size_t lastSeparator(std::string_view path) {
  size_t cut = path.find_last_of("\\/");
  return cut == std::string_view::npos ? 0 : cut + 1;
}

}  // namespace

OverlayPlatform::OverlayPlatform(Platform& below) : below_(below) {}

// Releases every lock still taken beneath (a lock in memory has belowId 0 and needs nothing), then
// closes each read handle that openBase opened.
OverlayPlatform::~OverlayPlatform() {
  for (auto& [id, held] : locks_) {
    if (held.belowId != 0) below_.unlock(held.belowId);
  }
  auto closeBase = [&](Node& node) {
    if (!node.baseOpened) return;
    node.baseOpened = false;
    try {
      below_.close(node.baseHandle);
    } catch (const DosError&) {
      // Only read: nothing of it can be lost.
    }
  };
  for (auto& node : based_) closeBase(*node);
}

// ---- Names.

std::string OverlayPlatform::key(std::string_view dosSpec) {
  // The host's name of the entry (its spelling beneath when it exists), the
  // last component in capitals: DOS names match without regard to case.
  std::string path = below_.hostName(dosSpec);
  // Only the last component is changed; the folder part stays exactly as hostName returned it.
  for (size_t i = lastSeparator(path); i < path.size(); ++i) path[i] = upperLetter(path[i]);
  return path;
}

// A table entry answers even when it is nullptr, so a removed or renamed-away name stays gone
// although the file beneath still exists. A file beneath is entered once, under its key and in
// based_, with its handle not yet opened: its size stays 0 until openBase runs.
std::shared_ptr<OverlayPlatform::Node> OverlayPlatform::find(std::string_view dosSpec) {
  const std::string k = key(dosSpec);
  auto it = names_.find(k);
  if (it != names_.end()) return it->second;
  if (!below_.exists(dosSpec)) return nullptr;
  auto node = std::make_shared<Node>();
  node->baseSpec = std::string(dosSpec);
  names_[k] = node;
  based_.push_back(node);
  return node;
}

// Does nothing for a file the run made or one already opened. If the size cannot be had, the fresh
// handle is closed before the error goes on, and the node changes only after both steps succeed;
// baseSize, baseVisible and size all start at the length beneath.
void OverlayPlatform::openBase(Node& node) {
  if (node.baseSpec.empty() || node.baseOpened) return;
  const int handle = below_.open(node.baseSpec, OpenMode::read);
  uint64_t length = 0;
  try {
    length = below_.size(handle);
  } catch (const DosError&) {
    below_.close(handle);
    throw;
  }
  node.baseHandle = handle;
  node.baseOpened = true;
  node.baseSize = node.baseVisible = node.size = length;
}

// An id this platform never gave out, or one already closed, fails with kBadFileNumber.
OverlayPlatform::Handle& OverlayPlatform::lookUp(int handle) {
  auto it = handles_.find(handle);
  if (it == handles_.end()) raise(kBadFileNumber, "handle " + std::to_string(handle));
  return it->second;
}

// ---- Bytes.

void OverlayPlatform::readNode(Node& node, uint64_t offset, char* out, size_t n) {
  // Walks the range block by block: a written block answers from memory, else everything up to the
  // next written block (or the end) comes from beneath. Example: offset 4090 and n 10 with block 0
  // written take 6 bytes from block 0 (within 4090), then continue at 4096 in block 1.
  const uint64_t end = offset + n;
  uint64_t at = offset;
  while (at < end) {
    const uint64_t index = at / kOverlayBlock;
    // lower_bound serves twice: it finds the block at index when that block is written, else the
    // first written block after it, whose start ends the stretch read beneath.
    auto block = node.blocks.lower_bound(index);
    if (block != node.blocks.end() && block->first == index) {
      const uint64_t within = at - index * kOverlayBlock;
      const uint64_t take = std::min(end - at, kOverlayBlock - within);
      std::memcpy(out + (at - offset), block->second.data() + within, take);
      at += take;
      continue;
    }
    // Untouched up to the next written block: the bytes beneath, NUL past them.
    uint64_t cleanEnd = end;
    if (block != node.blocks.end()) cleanEnd = std::min(cleanEnd, block->first * kOverlayBlock);
    size_t got = 0;
    // Only bytes below baseVisible are read beneath; after create that is 0, so a truncated file
    // never shows its old bytes. A short read beneath leaves got small, and the rest is filled
    // with NUL.
    if (at < node.baseVisible) {
      const uint64_t wanted = std::min(cleanEnd, node.baseVisible) - at;
      got = below_.read(node.baseHandle, at, out + (at - offset), wanted);
    }
    std::memset(out + (at - offset) + got, 0, cleanEnd - at - got);
    at = cleanEnd;
  }
}

// Copies a block in before its first write: a new block holds the bytes beneath it up to
// baseVisible and NUL past them. Example: with baseVisible 10000, index 2 starts at 8192 and reads
// 1808 bytes beneath, leaving 2288 NULs. The reference returned stays valid, since std::map does
// not move its elements.
std::vector<char>& OverlayPlatform::dirtyBlock(Node& node, uint64_t index) {
  auto it = node.blocks.find(index);
  if (it != node.blocks.end()) return it->second;
  std::vector<char> bytes(kOverlayBlock, '\0');
  const uint64_t start = index * kOverlayBlock;
  if (start < node.baseVisible)
    below_.read(node.baseHandle, start, bytes.data(), std::min(kOverlayBlock, node.baseVisible - start));
  return node.blocks.emplace(index, std::move(bytes)).first->second;
}

// ---- What the run would have left.

std::string OverlayPlatform::addedBytes(std::string_view dosSpec) {
  // A name that is unknown or removed, or that is no regular file beneath, gives an empty string.
  std::shared_ptr<Node> node = find(dosSpec);
  if (!node) return {};
  try {
    openBase(*node);
  } catch (const DosError&) {
    return {};
  }
  // The bytes beneath count as kept only while create has not cut them (baseVisible still equals
  // baseSize); then only what lies past baseSize is new. Example: "earlier run\r\n" is 13 bytes,
  // and appending "this run\r\n" makes size 23, so bytes 13 to 22 are returned; after create,
  // start is 0 and the whole file is returned.
  const bool keepsBase = !node->baseSpec.empty() && node->baseVisible == node->baseSize;
  const uint64_t start = keepsBase ? node->baseSize : 0;
  if (start >= node->size) return {};
  std::string bytes(node->size - start, '\0');
  readNode(*node, start, bytes.data(), bytes.size());
  return bytes;
}

std::optional<uint64_t> OverlayPlatform::fileSize(std::string_view dosSpec) {
  try {
    // The file a link leads to; the link's own name is left alone, so that
    // the run still follows it.
    std::shared_ptr<Node> node = find(followLinks(dosSpec));
    if (!node) return std::nullopt;
    // openBase gives a file beneath its size; any failure there, such as 75 for no regular file,
    // becomes nothing.
    openBase(*node);
    return node->size;
  } catch (const DosError&) {
    return std::nullopt;
  }
}

// Counts each node once by its address, whether it is reached by a name or by an open handle, so a
// file with two names counts once and a removed file still open still counts. Each written block
// counts kOverlayBlock bytes.
uint64_t OverlayPlatform::heldBytes() const {
  std::set<const Node*> counted;
  uint64_t total = 0;
  auto count = [&](const std::shared_ptr<Node>& node) {
    if (node && counted.insert(node.get()).second) total += node->blocks.size() * kOverlayBlock;
  };
  for (const auto& [k, node] : names_) count(node);
  for (const auto& [h, handle] : handles_) count(handle.node);
  return total;
}

// ---- Files.

int OverlayPlatform::open(std::string_view dosSpec, OpenMode mode) {
  std::shared_ptr<Node> node = find(dosSpec);
  // missing holds both for a name unknown beneath and for one the run removed or renamed away,
  // since find answers nullptr for both.
  const bool missing = node == nullptr;
  switch (mode) {
    case OpenMode::read:
    case OpenMode::readWriteExisting:
      if (missing) raise(kFileNotFound, std::string(dosSpec), ENOENT);
      break;
    case OpenMode::readWrite:
    case OpenMode::append:
    case OpenMode::create:
      break;
    case OpenMode::createNew: {
      if (!missing) raise(kFileAlreadyExists, std::string(dosSpec), EEXIST);
      // A symbolic link beneath, even one that leads nowhere, holds the name
      // (unless the run removed it).
      if (names_.count(key(dosSpec)) != 0) break;
      std::string target;
      try {
        target = below_.followLinks(dosSpec);
      } catch (const DosError&) {
        raise(kFileAlreadyExists, std::string(dosSpec), EEXIST);
      }
      // exists was false beneath, so a target differing from dosSpec means a link beneath that
      // leads nowhere, and it holds the name; a followLinks failure (75) is taken the same way.
      if (target != dosSpec) raise(kFileAlreadyExists, std::string(dosSpec), EEXIST);
      break;
    }
  }
  // A new file goes into the name table only, not into based_, so freeBytes counts all of its
  // blocks as growth.
  if (missing) {
    node = std::make_shared<Node>();
    names_[key(dosSpec)] = node;
  } else {
    openBase(*node);
    // A file beneath that the run would write must let it: the same open,
    // which changes nothing, fails as the real run's would.
    if (mode != OpenMode::read && !node->baseSpec.empty())
      below_.close(below_.open(node->baseSpec, OpenMode::readWriteExisting));
    // create on an existing file truncates in memory. Written blocks go, and baseVisible 0 hides
    // every byte beneath, while baseSize stays for addedBytes and freeBytes to compare against.
    if (mode == OpenMode::create) {
      node->blocks.clear();
      node->baseVisible = 0;
      node->size = 0;
    }
  }
  // Handle ids run upward from 1 and are never reused, so a stale id cannot reach a later file.
  const int handle = nextHandle_++;
  // A handle holds a share of its node, so the file stays readable through it after a remove or a
  // rename.
  handles_[handle] = Handle{node, std::string(dosSpec), mode != OpenMode::read};
  return handle;
}

void OverlayPlatform::close(int handle) {
  // Only the handle is dropped: the bytes live on in the node, which the name table still reaches.
  if (handles_.erase(handle) == 0) raise(kBadFileNumber, "close");
}

size_t OverlayPlatform::read(int handle, uint64_t offset, void* buffer, size_t n) {
  Node& node = *lookUp(handle).node;
  // Reads clamp at the run's length: with 10014 bytes, asking for 100 at 10000 gives 14, and any
  // offset at or past the end gives 0.
  if (offset >= node.size) return 0;
  n = static_cast<size_t>(std::min<uint64_t>(n, node.size - offset));
  readNode(node, offset, static_cast<char*>(buffer), n);
  return n;
}

void OverlayPlatform::write(int handle, uint64_t offset, const void* buffer, size_t n) {
  Handle& opened = lookUp(handle);
  // A handle opened with OpenMode::read refuses writes with EBADF, as a read-only descriptor
  // would.
  if (!opened.writable) raiseFromErrno(EBADF, "write " + opened.dosSpec);
  // A zero-length write returns before size is touched, so it never lengthens the file.
  if (n == 0) return;
  Node& node = *opened.node;
  const char* from = static_cast<const char*>(buffer);
  // Each pass fills one block: 10 bytes at 4090 put 6 into block 0 and 4 into block 1.
  for (uint64_t at = offset, end = offset + n; at < end;) {
    const uint64_t index = at / kOverlayBlock;
    const uint64_t within = at - index * kOverlayBlock;
    const uint64_t take = std::min(end - at, kOverlayBlock - within);
    std::memcpy(dirtyBlock(node, index).data() + within, from + (at - offset), take);
    at += take;
  }
  // Writing past the end lengthens the file, and the gap reads as NUL through dirtyBlock and
  // readNode.
  node.size = std::max(node.size, offset + n);
}

// flush and sync only check the handle, so a bad id still fails with kBadFileNumber while nothing
// reaches the disk.
void OverlayPlatform::flush(int handle) { lookUp(handle); }
void OverlayPlatform::sync(int handle) { lookUp(handle); }
void OverlayPlatform::syncFolder(std::string_view) {}
uint64_t OverlayPlatform::size(int handle) { return lookUp(handle).node->size; }

int OverlayPlatform::lock(int handle) {
  Handle& opened = lookUp(handle);
  std::shared_ptr<Node> node = opened.node;
  // A node already locked here refuses a second lock, even one through another handle to the same
  // file, with EAGAIN as a lock beneath would.
  if (node->locked) raise(kPermissionDenied, opened.dosSpec + ": in use by another process (flock)", EAGAIN);
  // The name must still lead to this node: after a rename or remove since the open, find returns
  // another node or nullptr.
  if (find(opened.dosSpec) != node)
    raise(kPermissionDenied, opened.dosSpec + ": in use by another process (renamed while it was being locked)",
          EAGAIN);
  int belowId = 0;
  if (!node->baseSpec.empty()) {
    // The real lock, as the run takes it: on a handle that may write (a lock
    // for writing needs one), which is closed at once and never written.
    int lockHandle = 0;
    try {
      lockHandle = below_.open(node->baseSpec, OpenMode::readWriteExisting);
    } catch (const DosError&) {
      // A file beneath that cannot be opened for writing is locked through a read handle instead.
      lockHandle = below_.open(node->baseSpec, OpenMode::read);
    }
    try {
      belowId = below_.lock(lockHandle);
    } catch (const DosError&) {
      below_.close(lockHandle);
      throw;
    }
    // The handle beneath closes right after locking; by the Platform contract the lock holds until
    // unlock(belowId).
    below_.close(lockHandle);
  }
  // For a file the run made, belowId stays 0, and only locked marks the lock.
  node->locked = true;
  const int id = nextLock_++;
  locks_[id] = Lock{node, belowId};
  return id;
}

void OverlayPlatform::unlock(int lockId) {
  auto it = locks_.find(lockId);
  // An unknown or already released id is ignored.
  if (it == locks_.end()) return;
  if (it->second.belowId != 0) below_.unlock(it->second.belowId);
  it->second.node->locked = false;
  locks_.erase(it);
}

void OverlayPlatform::copyIdentity(int fromHandle, int toHandle) {
  // Only checks both handles; permission bits and owners beneath stay as they are.
  lookUp(fromHandle);
  lookUp(toHandle);
}

unsigned OverlayPlatform::linkCount(int handle) {
  Node& node = *lookUp(handle).node;
  // The names beneath, plus the run's links, less its removes and replaces, never below 0. One
  // name beneath and then a remove gives 0; a file the run made starts from 1.
  const int beneath = node.baseSpec.empty() ? 1 : static_cast<int>(below_.linkCount(node.baseHandle));
  return static_cast<unsigned>(std::max(0, beneath + node.linkDelta));
}

bool OverlayPlatform::exists(std::string_view dosSpec) {
  auto it = names_.find(key(dosSpec));
  // A nullptr entry answers false, even though the file beneath exists.
  if (it != names_.end()) return it->second != nullptr;
  return below_.exists(dosSpec);
}

void OverlayPlatform::remove(std::string_view dosSpec) {
  std::shared_ptr<Node> node = find(dosSpec);
  if (!node) raise(kFileNotFound, "remove " + std::string(dosSpec), ENOENT);
  // The entry is set to nullptr, not erased, so find never enters the file beneath again; handles
  // open on the node keep reading it.
  names_[key(dosSpec)] = nullptr;
  --node->linkDelta;
}

void OverlayPlatform::rename(std::string_view from, std::string_view to) {
  std::shared_ptr<Node> node = find(from);
  if (!node) raise(kFileNotFound, "rename " + std::string(from), ENOENT);
  const std::string fromKey = key(from), toKey = key(to);
  // Keys ignore case in the last component, so a change of case alone is a rename onto itself and
  // changes nothing.
  if (fromKey == toKey) return;
  // find also enters a target that exists beneath, so a rename onto a file that exists only
  // beneath fails with 58 too.
  if (find(to)) raise(kFileAlreadyExists, std::string(to), EEXIST);
  names_[toKey] = node;
  names_[fromKey] = nullptr;
}

void OverlayPlatform::replace(std::string_view from, std::string_view to) {
  std::shared_ptr<Node> node = find(from);
  if (!node) raise(kFileNotFound, "rename " + std::string(from), ENOENT);
  const std::string fromKey = key(from), toKey = key(to);
  if (fromKey == toKey) return;
  // The file that held `to` loses that name, which linkCount then shows.
  if (std::shared_ptr<Node> replaced = find(to)) --replaced->linkDelta;
  names_[toKey] = node;
  names_[fromKey] = nullptr;
}

void OverlayPlatform::exchange(std::string_view a, std::string_view b) {
  std::shared_ptr<Node> first = find(a), second = find(b);
  if (!first || !second) raise(kFileNotFound, "exchange " + std::string(a) + " " + std::string(b), ENOENT);
  // The two nodes trade places in the table, and no bytes move.
  names_[key(a)] = second;
  names_[key(b)] = first;
}

void OverlayPlatform::link(std::string_view from, std::string_view to) {
  std::shared_ptr<Node> node = find(from);
  if (!node) raise(kFileNotFound, "link " + std::string(from), ENOENT);
  if (find(to)) raise(kFileAlreadyExists, std::string(to), EEXIST);
  names_[key(to)] = node;
  ++node->linkDelta;
}

std::string OverlayPlatform::followLinks(std::string_view dosSpec) {
  // A name the run has touched is a file of the run's own, no link.
  if (names_.count(key(dosSpec)) != 0) return std::string(dosSpec);
  return below_.followLinks(dosSpec);
}

uint64_t OverlayPlatform::freeBytes(std::string_view dosSpec) {
  const uint64_t free = below_.freeBytes(dosSpec);
  // 0 means no such drive beneath, and it is passed on as is.
  if (free == 0) return 0;
  // What the run's files take, against what the files beneath them take.
  int64_t growth = 0;
  for (const auto& node : based_) {
    try {
      openBase(*node);
    } catch (const DosError&) {
      continue;  // no regular file: not counted either way
    }
    // Every regular file met beneath gives back its blocks beneath, whether or not a name still
    // leads to it.
    growth -= static_cast<int64_t>(inBlocks(node->baseSize));
  }
  std::set<const Node*> counted;
  // Then each distinct node still named takes its present length in blocks, and a file with two
  // names counts once. A file beneath that the run never named appears in neither loop. Example:
  // OLD, 5000 bytes beneath, removed (-8192) and NEW, 10000 bytes, made (+12288) give growth 4096,
  // so 1,000,000 free becomes 995,904.
  for (const auto& [k, node] : names_) {
    if (!node || !counted.insert(node.get()).second) continue;
    if (node->baseSpec.empty() || node->baseOpened) growth += static_cast<int64_t>(inBlocks(node->size));
  }
  // Growth beyond the free space gives 0, not a wrapped value; negative growth adds the freed
  // bytes.
  if (growth >= 0) return free > static_cast<uint64_t>(growth) ? free - static_cast<uint64_t>(growth) : 0;
  return free + static_cast<uint64_t>(-growth);
}

char OverlayPlatform::currentDrive() { return below_.currentDrive(); }

DirListing OverlayPlatform::listDirectory(std::string_view dosSpec) {
  DirListing listing = below_.listDirectory(dosSpec);
  // A folder that already ends in a backslash, such as "C:\", gets no second one before entry
  // names.
  const std::string prefix =
      listing.dosFolder + (listing.dosFolder.empty() || listing.dosFolder.back() == '\\' ? "" : "\\");
  std::set<std::string> listed;
  std::vector<DirEntry> entries;
  for (DirEntry& entry : listing.entries) {
    const std::string k = key(prefix + entry.name);
    listed.insert(k);
    // An entry the run never touched stays as it is beneath; one the run removed or renamed away
    // (nullptr) is dropped; one still named takes the run's size once its length is known.
    auto it = names_.find(k);
    if (it == names_.end()) {
      entries.push_back(std::move(entry));
    } else if (it->second) {
      if (it->second->baseSpec.empty() || it->second->baseOpened) entry.size = it->second->size;
      entries.push_back(std::move(entry));
    }
  }
  // Files the run made or moved into the folder.
  std::string_view pattern = "*";
  const size_t cut = lastSeparator(dosSpec);
  if (hasWildcard(dosSpec.substr(cut))) pattern = dosSpec.substr(cut);
  // The key of a placeholder last component gives the folder's host path; its part up to the last
  // separator is the prefix that every key in that folder starts with.
  const std::string folderKey = key(prefix + "X");
  const std::string folderPart = folderKey.substr(0, lastSeparator(folderKey));
  for (const auto& [k, node] : names_) {
    if (!node || listed.count(k) != 0 || k.size() <= folderPart.size() ||
        k.compare(0, folderPart.size(), folderPart) != 0)
      continue;
    const std::string name = k.substr(folderPart.size());
    // Only names directly in the folder that match the last component's wildcard (else "*") are
    // added, named by the key's capitalized last component and dated now.
    if (name.find_first_of("\\/") != std::string::npos || !wildcardMatch(pattern, name)) continue;
    DirEntry entry;
    entry.name = name;
    entry.size = node->size;
    entry.modified = below_.now();
    entries.push_back(std::move(entry));
  }
  // Merged entries are sorted by name again, as DirListing promises.
  std::sort(entries.begin(), entries.end(), [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
  listing.entries = std::move(entries);
  return listing;
}

std::string OverlayPlatform::hostName(std::string_view dosSpec) { return below_.hostName(dosSpec); }

// ---- Clock, terminal and diagnostics: those beneath.

DateTime OverlayPlatform::now() { return below_.now(); }
void OverlayPlatform::sleepMs(int milliseconds) { below_.sleepMs(milliseconds); }
bool OverlayPlatform::outputIsTerminal() { return below_.outputIsTerminal(); }
void OverlayPlatform::writeOutput(std::string_view bytes) { below_.writeOutput(bytes); }
bool OverlayPlatform::inputIsTerminal() { return below_.inputIsTerminal(); }
int OverlayPlatform::readKey(int timeoutMs) { return below_.readKey(timeoutMs); }
void OverlayPlatform::terminalBegin() { below_.terminalBegin(); }
void OverlayPlatform::terminalEnd() { below_.terminalEnd(); }
void OverlayPlatform::writeDiagnostic(std::string_view line) { below_.writeDiagnostic(line); }

// Handle 0 clears any note held beneath, so a signal leaves the platform beneath no line to
// append.
void OverlayPlatform::setInterruptNote(int, std::string_view) {
  // A terminating signal must leave every file as it was: no note is written.
  below_.setInterruptNote(0, {});
}

}  // namespace dos
