// An in-memory platform for unit tests: no disk, a fixed clock, scripted
// keys, captured standard output, and failures injected by call.
#pragma once

#include <array>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace dos {

// The kinds of call the fake counts and can be made to fail. A rename counts
// replace(), exchange() and link() too; a sync is sync() only, not syncFolder().
enum class FakeCall { open, read, write, sync, rename, remove };
inline constexpr size_t kFakeCallKinds = 6;

struct FakeFault {
  int failAt = 0;  // the call (from 1) that fails; 0: none
  int error = 0;   // the DOS error number it fails with
  int calls = 0;   // calls of the kind so far
};

// What each kind is called in a test's trace, how the fake's log starts its
// line (empty: reads are not logged), and the error a failure has unless a
// test sets another.
struct FakeCallInfo {
  FakeCall kind;
  const char* name;
  const char* logPrefix;
  int defaultError;
};
inline constexpr FakeCallInfo kFakeCallTable[kFakeCallKinds] = {
    {FakeCall::open, "open", "open ", kPermissionDenied},
    {FakeCall::read, "read", "", kDiskMediaError},
    {FakeCall::write, "write", "write ", kDiskFull},
    {FakeCall::sync, "sync", "sync ", kDiskMediaError},
    {FakeCall::rename, "rename", "rename ", kPermissionDenied},
    {FakeCall::remove, "delete", "remove ", kPermissionDenied},
};
inline constexpr const FakeCallInfo& callInfo(FakeCall kind) { return kFakeCallTable[static_cast<size_t>(kind)]; }

inline std::array<FakeFault, kFakeCallKinds> defaultFaults() {
  std::array<FakeFault, kFakeCallKinds> faults{};
  for (size_t i = 0; i < kFakeCallKinds; ++i) faults[i].error = kFakeCallTable[i].defaultError;
  return faults;
}

class FakePlatform : public Platform {
 public:
  // ---- What tests set up and inspect.
  // Files by normalised name (capitals, drive letter added: "C:\\MSGS.DAT"
  // for "msgs.dat"; see normalise()). Content as bytes.
  std::map<std::string, std::string> files;
  std::map<char, uint64_t> freeBytesByDrive{{'C', 100'000'000}};
  DateTime clock{1989, 3, 4, 14, 5, 9, 0};
  bool clockTicks = false;               // when true, sleepMs advances the clock
  std::string output;                    // everything written to standard output
  std::vector<std::string> diagnostics;  // lines written to standard error
  std::deque<int> keys;                  // keys to hand out (kNoKey: a wait that ran out); empty means end of input
  bool terminal = false;                 // what outputIsTerminal / inputIsTerminal say
  std::vector<std::string> log;          // "open C:\\X", "write C:\\X", "rename A B", "remove X"
  std::set<std::string> folders;         // empty folders (normalised); folders holding files exist anyway
  // Names (normalised) of entries that are no regular file (a FIFO, a
  // device): they exist, every open refuses them with 75, remove() deletes them.
  std::set<std::string> specialFiles;
  bool rawKeyboard = false;  // between terminalBegin and terminalEnd
  // What a terminating signal would append, and to which file (normalised;
  // empty when none).
  std::string interruptNote, interruptNoteFile;

  // Failure injection, one entry per kind of call (see FakeCall): the failAt-th
  // call of the kind (counting from 1) fails with `error`; 0 disables.
  // `calls` counts every call of the kind.
  std::array<FakeFault, kFakeCallKinds> faults = defaultFaults();
  FakeFault& fault(FakeCall kind) { return faults[static_cast<size_t>(kind)]; }
  const FakeFault& fault(FakeCall kind) const { return faults[static_cast<size_t>(kind)]; }
  // Writes that would take the disk past this many bytes in all fail with 61.
  uint64_t diskCapacity = UINT64_MAX;

  // Files (normalised names) another process holds locked: lock() fails with 70.
  std::set<std::string> lockedElsewhere;
  std::map<int, std::string> locks;  // lock id -> normalised name, while held
  // Symbolic links: normalised name -> the file specification it leads to.
  std::map<std::string, std::string> links;
  // Names with more than one link, and their count.
  std::map<std::string, unsigned> linkCounts;
  bool canExchange = true;  // false: exchange() fails with 5, as on a file system without it
  // What sync() and syncFolder() put on the disk: "sync C:\X", "syncfolder C:\X";
  // lock() and unlock() log "lock C:\X" and "unlock C:\X".
  // These go to `log` too, in order with the other calls.

  static std::string normalise(std::string_view dosSpec);  // the key in `files`
  size_t openHandles() const { return handles_.size(); }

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
  DateTime now() override;
  void sleepMs(int milliseconds) override;
  void writeDiagnostic(std::string_view line) override;
  std::string hostName(std::string_view dosSpec) override;
  void setInterruptNote(int handle, std::string_view line) override;
  bool outputIsTerminal() override;
  void writeOutput(std::string_view bytes) override;
  bool inputIsTerminal() override;
  int readKey(int timeoutMs) override;
  void terminalBegin() override;
  void terminalEnd() override;

 private:
  std::map<int, std::string> handles_;  // handle -> normalised name
  int nextHandle_ = 1;
  int nextLock_ = 1;
  const std::string& handleName(int handle, const char* call);
  // Counts a call of the kind and throws its injected failure when its turn has come.
  void countCall(FakeCall kind, const std::string& detail);
};

}  // namespace dos
