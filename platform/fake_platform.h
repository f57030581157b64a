// An in-memory platform for unit tests: no disk, a fixed clock, scripted
// keys, captured standard output, and failures injected by call.
#pragma once

#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace dos {

class FakePlatform : public Platform {
 public:
  // ---- What tests set up and inspect.
  // Files by normalised name (capitals, drive letter added: "C:\\MSGS.DAT"
  // for "msgs.dat"; see normalise()). Content as bytes.
  std::map<std::string, std::string> files;
  std::map<char, uint64_t> freeBytesByDrive{{'C', 100'000'000}};
  DateTime clock{1989, 3, 4, 14, 5, 9, 0};
  bool clockTicks = false;         // when true, sleepMs advances the clock
  std::string output;              // everything written to standard output
  std::vector<std::string> diagnostics;  // lines written to standard error
  std::deque<int> keys;            // keys to hand out (kNoKey: a wait that ran out); empty means end of input
  bool terminal = false;           // what outputIsTerminal / inputIsTerminal say
  std::vector<std::string> log;    // "open C:\\X", "write C:\\X", "rename A B", "remove X"
  std::set<std::string> folders;   // empty folders (normalised); folders holding files exist anyway
  // Names (normalised) of entries that are no regular file (a FIFO, a
  // device): they exist, every open refuses them with 75, remove() deletes them.
  std::set<std::string> specialFiles;
  bool rawKeyboard = false;        // between terminalBegin and terminalEnd
  // What a terminating signal would append, and to which file (normalised;
  // empty when none).
  std::string interruptNote, interruptNoteFile;

  // Failure injection: the Nth call (counting from 1) of the kind fails with
  // the error number; 0 disables. Counters count every call of the kind.
  int failWriteAt = 0, failWriteError = kDiskFull;
  int failRenameAt = 0, failRenameError = kPermissionDenied;
  int failRemoveAt = 0, failRemoveError = kPermissionDenied;
  int failOpenAt = 0, failOpenError = kPermissionDenied;
  int failReadAt = 0, failReadError = kDiskMediaError;
  int failSyncAt = 0, failSyncError = kDiskMediaError;  // sync() only, not syncFolder()
  int writes = 0, renames = 0, removes = 0, opens = 0, reads = 0, syncs = 0;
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
};

}  // namespace dos
