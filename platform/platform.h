// The one door to the operating system: files by DOS file specification, free
// disk space, the clock, the process's standard output and the keyboard.
// Platform combines three narrower interfaces, FileSystem, Clock and
// Terminal, for code that needs only one of them.
//
// RealPlatform (real_platform.h) maps DOS specifications onto host folders;
// FakePlatform (fake_platform.h) keeps everything in memory, with a fixed
// clock, scripted keys and injectable failures, for unit tests.
//
// Every failure is thrown as dos::DosError with its DOS error number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_error.h"

namespace dos {

enum class OpenMode {
  read,               // existing file, reading only; 53 when missing
  readWrite,          // random access; created (empty) when missing, content kept
  readWriteExisting,  // random access to an existing file; 53 when missing, never created
  append,             // sequential text output at the end; created when missing
  create,             // created, or truncated to 0 bytes when it exists
  createNew,          // created exclusively: 58 when any entry, a link too, has the name
};
// Every mode refuses what is not a regular file (a folder, a FIFO, a device)
// with 75, at once: nothing ever waits for a writer or reader to appear.

struct DateTime {
  int year = 0, month = 0, day = 0;      // 4-digit year, 1-12, 1-31
  int hour = 0, minute = 0, second = 0;  // 24-hour clock
  int hundredths = 0;
};

struct DirEntry {
  std::string name;  // host name as stored on disk (any case, any length)
  bool isDirectory = false;
  uint64_t size = 0;
  DateTime modified;
};

struct DirListing {
  std::string dosFolder;          // the folder in DOS form, e.g. "C:\\FILES\\UPLOADS"
  std::vector<DirEntry> entries;  // sorted by name; "." and ".." not included
};

// Keyboard results besides byte values 0-255.
inline constexpr int kNoKey = -1;       // nothing typed within the time asked
inline constexpr int kEndOfInput = -2;  // the keyboard (standard input) has ended

// Files, folders and drives.
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // ---- Files, named by DOS file specifications ("C:\\BBS\\MSGS.DAT", "MSGS",
  // "c:users"). An existing entry matches case-insensitively; a new file is
  // created with the name as given. Handles are small positive integers.
  virtual int open(std::string_view dosSpec, OpenMode mode) = 0;
  virtual void close(int handle) = 0;
  // Reads up to n bytes at offset; returns how many were there (short at the end).
  virtual size_t read(int handle, uint64_t offset, void* buffer, size_t n) = 0;
  // Writes n bytes at offset; writing past the end lengthens the file. A full
  // disk or a file-size limit is error 61. May be buffered: a failure can
  // surface at a later write, at flush or at close, never silently.
  virtual void write(int handle, uint64_t offset, const void* buffer, size_t n) = 0;
  virtual void flush(int handle) = 0;
  // flush(), then has the host put the file's data on the disk (fsync): once
  // it returns, a power cut keeps what was written.
  virtual void sync(int handle) = 0;
  // Puts the entries of the folder holding dosSpec on the disk, so that files
  // created, renamed or deleted there stay so after a power cut.
  virtual void syncFolder(std::string_view dosSpec) = 0;
  virtual uint64_t size(int handle) = 0;

  // ---- Locks and identity of open files.
  // Takes an exclusive lock on the open file, of both kinds other Linux tools
  // take (flock and an open-file-description fcntl lock), without waiting.
  // Throws 70 when another process (or another handle) holds either, or when
  // dosSpec no longer names the open file (it was renamed in between). The
  // lock outlives close(handle) and holds until unlock(returned id).
  virtual int lock(int handle) = 0;
  virtual void unlock(int lockId) = 0;
  // Gives the file open as `to` the permission bits of the one open as
  // `from`, and its owner and group as far as the process may set them.
  virtual void copyIdentity(int fromHandle, int toHandle) = 0;
  // How many names (hard links) the open file has.
  virtual unsigned linkCount(int handle) = 0;

  virtual bool exists(std::string_view dosSpec) = 0;
  virtual void remove(std::string_view dosSpec) = 0;  // 53 when missing
  // 53 when `from` is missing, 58 when `to` names an existing entry (as on
  // DOS, a rename never replaces a file).
  virtual void rename(std::string_view from, std::string_view to) = 0;
  // Renames `from` to `to`, replacing a file of that name in one step (a
  // reader of `to` sees the old file or the new one, never none).
  virtual void replace(std::string_view from, std::string_view to) = 0;
  // Swaps the files of two existing names in one step. 5 where the file
  // system cannot (the caller then takes another way).
  virtual void exchange(std::string_view a, std::string_view b) = 0;
  // A second name for an existing file (a hard link); 58 when `to` exists.
  virtual void link(std::string_view from, std::string_view to) = 0;
  // The file specification of the file that dosSpec names once symbolic links
  // in its last component are followed; dosSpec itself when it is no link.
  // 75 when the link's target lies on no mounted drive.
  virtual std::string followLinks(std::string_view dosSpec) = 0;

  // Free bytes on the drive that the file specification names (the current drive
  // when it names none); 0 for a drive that does not exist.
  virtual uint64_t freeBytes(std::string_view dosSpec) = 0;
  virtual char currentDrive() = 0;  // 'C'

  // Entries of a folder, or of a folder with a last component holding the
  // DOS wildcards * and ? (matched case-insensitively). 76 when the folder
  // is missing. Never runs anything.
  virtual DirListing listDirectory(std::string_view dosSpec) = 0;

  // The host's name for a file specification, for diagnostics: its path on
  // the host where it maps to one, else dosSpec as given. Never throws.
  virtual std::string hostName(std::string_view dosSpec) = 0;
};

// The clock (local time).
class Clock {
 public:
  virtual ~Clock() = default;
  virtual DateTime now() = 0;
  virtual void sleepMs(int milliseconds) = 0;
};

// Standard output and the keyboard.
class Terminal {
 public:
  virtual ~Terminal() = default;
  // Standard output is a terminal that shows the 80x25 screen drawn on it.
  // The real platform says no for a terminal that cannot (too small, TERM
  // unset, dumb or unknown to terminfo, DOSSCREEN=plain: see screen_fit.h),
  // and the programs write the plain line output of a pipe there.
  virtual bool outputIsTerminal() = 0;
  virtual void writeOutput(std::string_view bytes) = 0;  // raw bytes to standard output
  virtual bool inputIsTerminal() = 0;
  // One byte from the keyboard: waits up to timeoutMs (-1: forever). Returns
  // 0-255, kNoKey, or kEndOfInput.
  virtual int readKey(int timeoutMs) = 0;
  // Raw keyboard mode and terminal restore; the real platform also restores
  // the terminal on any exit path (normal end, error, Ctrl-C).
  virtual void terminalBegin() = 0;
  virtual void terminalEnd() = 0;
};

// Everything a program reaches of the host: files, clock and terminal, and
// besides them standard error and what a terminating signal does.
class Platform : public FileSystem, public Clock, public Terminal {
 public:
  ~Platform() override = default;

  // ---- Diagnostics for the host's callers.
  // One line (no line end) on standard error, written at once.
  virtual void writeDiagnostic(std::string_view line) = 0;

  // ---- Terminating signals (SIGINT, SIGTERM, SIGHUP).
  // The run's own new files (made with createNew and not yet renamed,
  // replaced, exchanged or removed) are removed, `line` with its line end is
  // appended to the file open as `handle` (the run's log), the terminal is
  // restored, and the program ends with the signal. Handle 0 clears the line.
  // The file must have nothing waiting to be written when the signal comes.
  virtual void setInterruptNote(int handle, std::string_view line) = 0;
};

}  // namespace dos
