// Numbered errors, as the host's programs know them.
//
// Every failure that reaches the programs carries one DOS error number. The
// host's own errno is kept beside it for diagnostics only; the programs look
// at the number alone, because the number is what their messages show.
#pragma once

#include <stdexcept>
#include <string>

namespace dos {

enum ErrorNumber : int {
  kIllegalFunctionCall = 5,
  kOverflow = 6,
  kBadFileNumber = 52,
  kFileNotFound = 53,
  kFileAlreadyExists = 58,  // rename onto a name that is taken
  kDiskFull = 61,
  kInputPastEnd = 62,
  kBadRecordNumber = 63,
  kBadFileName = 64,
  kTooManyFiles = 67,
  kPermissionDenied = 70,
  kDiskNotReady = 71,
  kDiskMediaError = 72,
  kRenameAcrossDisks = 74,  // rename to another drive
  kPathFileAccessError = 75,
  kPathNotFound = 76,
};

struct DosError : std::runtime_error {
  DosError(int number, int hostErrno, const std::string& detail);
  int number;           // DOS error number (the table above, or another number for rarer host errors)
  int hostErrno;        // 0 when the error did not come from the host system
  std::string dosSpec;  // the file whose operation failed; empty when unknown
};

// Runs fn(); a DosError that names no file yet is given dosSpec on its way out.
template <class Fn>
auto onFile(const std::string& dosSpec, Fn&& fn) -> decltype(fn()) {
  try {
    return fn();
  } catch (DosError& error) {
    if (error.dosSpec.empty()) error.dosSpec = dosSpec;
    throw;
  }
}

// Throws DosError. `detail` is free text for diagnostics (a path, a call).
[[noreturn]] void raise(int number, const std::string& detail = {}, int hostErrno = 0);

// The one mapping from a host errno to a DOS error number. Unknown host errors
// map to 75 (path or file access error) and keep their errno.
int errorFromErrno(int hostErrno);

// Throws the DosError for a failed host call: raise(errorFromErrno(e), detail, e).
[[noreturn]] void raiseFromErrno(int hostErrno, const std::string& detail = {});

}  // namespace dos
