// A platform that lets a run change nothing: an overlay over another platform
// (the real one) in which every read sees that platform's files, and every
// change (create, write, rename, remove, link) happens in memory only.
//
// - A file the run writes keeps its written bytes as dirty blocks of
//   kOverlayBlock bytes over the file beneath; a read of a touched region
//   sees the written bytes, of an untouched one the bytes beneath. A file
//   the run creates is all dirty blocks. Memory is what the run writes.
// - Names are kept in one table: a rename moves a file (no bytes are
//   copied), a remove hides the name. Names match without regard to case.
// - Locks are the real ones on the files beneath, taken as the run would
//   take them, so another run never rewrites a file while it is read here;
//   a file the run made gets a lock in memory.
// - flush, sync, syncFolder and copyIdentity change nothing and answer as
//   the platform beneath would; a terminating signal writes nothing.
// - Free space is the free space beneath, less what the run's changes would
//   take (and plus what they would free), counted in blocks.
// - Clock, terminal, standard output and standard error are those beneath.
//
// Nothing is ever written beneath: no file, no folder entry, no time stamp.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace dos {

inline constexpr uint64_t kOverlayBlock = 4096;

class OverlayPlatform final : public Platform {
 public:
  explicit OverlayPlatform(Platform& below);
  ~OverlayPlatform() override;
  OverlayPlatform(const OverlayPlatform&) = delete;
  OverlayPlatform& operator=(const OverlayPlatform&) = delete;

  // ---- What the run would have left.
  // The bytes of the file dosSpec names now that the file beneath does not
  // end with: what the run appended (all its bytes for a file the run made or
  // rewrote from the start). Empty when nothing is there.
  std::string addedBytes(std::string_view dosSpec);
  // The length of the file dosSpec names (a symbolic link followed) as the
  // run sees it; nothing when no file has the name (or it is no regular file).
  std::optional<uint64_t> fileSize(std::string_view dosSpec);
  // Bytes held in memory for written blocks.
  uint64_t heldBytes() const;

  // ---- Platform.
  int open(std::string_view dosSpec, OpenMode mode) override;
  void close(int handle) override;
  size_t read(int handle, uint64_t offset, void* buffer, size_t n) override;
  void write(int handle, uint64_t offset, const void* buffer, size_t n) override;
  void flush(int handle) override;
  void sync(int handle) override;
  void syncFolder(std::string_view dosSpec) override;
  uint64_t size(int handle) override;
  int lock(int handle) override;
  void unlock(int lockId) override;
  void copyIdentity(int fromHandle, int toHandle) override;
  unsigned linkCount(int handle) override;
  bool exists(std::string_view dosSpec) override;
  void remove(std::string_view dosSpec) override;
  void rename(std::string_view from, std::string_view to) override;
  void replace(std::string_view from, std::string_view to) override;
  void exchange(std::string_view a, std::string_view b) override;
  void link(std::string_view from, std::string_view to) override;
  std::string followLinks(std::string_view dosSpec) override;
  uint64_t freeBytes(std::string_view dosSpec) override;
  char currentDrive() override;
  DirListing listDirectory(std::string_view dosSpec) override;
  std::string hostName(std::string_view dosSpec) override;
  DateTime now() override;
  void sleepMs(int milliseconds) override;
  bool outputIsTerminal() override;
  void writeOutput(std::string_view bytes) override;
  bool inputIsTerminal() override;
  int readKey(int timeoutMs) override;
  void terminalBegin() override;
  void terminalEnd() override;
  void writeDiagnostic(std::string_view line) override;
  void setInterruptNote(int handle, std::string_view line) override;

 private:
  // One file as the run sees it.
  struct Node {
    std::string baseSpec;  // the file beneath (its DOS name there); empty: made by the run
    bool baseOpened = false;
    int baseHandle = 0;        // read handle beneath, opened on first need
    uint64_t baseSize = 0;     // its length beneath
    uint64_t baseVisible = 0;  // how much of it the run still reads (0 once rewritten from the start)
    uint64_t size = 0;         // length as the run sees it
    std::map<uint64_t, std::vector<char>> blocks;  // written blocks by index
    bool locked = false;                           // a lock of this platform holds it
    int linkDelta = 0;                             // names added (link) less names removed
  };
  struct Handle {
    std::shared_ptr<Node> node;
    std::string dosSpec;
    bool writable = false;
  };
  struct Lock {
    std::shared_ptr<Node> node;
    int belowId = 0;  // 0: a lock in memory only
  };

  std::string key(std::string_view dosSpec);
  // The file a name leads to: the table's entry, else the file beneath
  // (entered in the table); nullptr when there is none.
  std::shared_ptr<Node> find(std::string_view dosSpec);
  void openBase(Node& node);  // throws as the platform beneath (75 for no regular file)
  Handle& lookUp(int handle);
  void readNode(Node& node, uint64_t offset, char* out, size_t n);
  std::vector<char>& dirtyBlock(Node& node, uint64_t index);

  Platform& below_;
  std::map<std::string, std::shared_ptr<Node>> names_;  // key -> file; nullptr: the name is gone
  std::vector<std::shared_ptr<Node>> based_;            // every file met beneath, for free space
  std::map<int, Handle> handles_;
  std::map<int, Lock> locks_;
  int nextHandle_ = 1;
  int nextLock_ = 1;
};

}  // namespace dos
