// The one door to the operating system: files by DOS file specification, free
// disk space, the clock, the process's standard output and the keyboard.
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
  read,       // existing file, reading only; 53 when missing
  readWrite,  // random access; created (empty) when missing, content kept
  append,     // sequential text output at the end; created when missing
  create,     // created, or truncated to 0 bytes when it exists
};

struct DateTime {
  int year = 0, month = 0, day = 0;       // 4-digit year, 1-12, 1-31
  int hour = 0, minute = 0, second = 0;   // 24-hour clock
  int hundredths = 0;
};

struct DirEntry {
  std::string name;  // host name as stored on disk (any case, any length)
  bool isDirectory = false;
  uint64_t size = 0;
  DateTime modified;
};

struct DirListing {
  std::string dosFolder;         // the folder in DOS form, e.g. "C:\\FILES\\UPLOADS"
  std::vector<DirEntry> entries;  // sorted by name; "." and ".." not included
};

// Keyboard results besides byte values 0-255.
inline constexpr int kNoKey = -1;       // nothing typed within the time asked
inline constexpr int kEndOfInput = -2;  // the keyboard (standard input) has ended

class Platform {
 public:
  virtual ~Platform() = default;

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
  virtual uint64_t size(int handle) = 0;

  virtual bool exists(std::string_view dosSpec) = 0;
  virtual void remove(std::string_view dosSpec) = 0;  // 53 when missing
  // 53 when `from` is missing, 58 when `to` names an existing entry (as on
  // DOS, a rename never replaces a file).
  virtual void rename(std::string_view from, std::string_view to) = 0;

  // Free bytes on the drive that the file specification names (the current drive
  // when it names none); 0 for a drive that does not exist.
  virtual uint64_t freeBytes(std::string_view dosSpec) = 0;
  virtual char currentDrive() = 0;  // 'C'

  // Entries of a folder, or of a folder with a last component holding the
  // DOS wildcards * and ? (matched case-insensitively). 76 when the folder
  // is missing. Never runs anything.
  virtual DirListing listDirectory(std::string_view dosSpec) = 0;

  // ---- Clock (local time).
  virtual DateTime now() = 0;
  virtual void sleepMs(int milliseconds) = 0;

  // ---- Standard output and keyboard.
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

}  // namespace dos
