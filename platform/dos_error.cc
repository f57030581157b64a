/*
 * Builds DosError exceptions and maps host errno values onto DOS error numbers. raise throws a
 * DosError with a given number, and raiseFromErrno gets its number from errorFromErrno, so every
 * host failure is numbered by the one switch.
 */
#include "platform/dos_error.h"

#include <cerrno>
#include <cstring>

namespace dos {

namespace {
// Parts that are absent are left out: an empty detail and a zero hostErrno give only "DOS error
// 53", while a detail of "open X" adds ": open X" after the number.
std::string describe(int number, const std::string& detail, int hostErrno) {
  std::string text = "DOS error " + std::to_string(number);
  if (!detail.empty()) text += ": " + detail;
  if (hostErrno != 0) text += std::string(" (") + std::strerror(hostErrno) + ")";
  return text;
}
}  // namespace

DosError::DosError(int number_, int hostErrno_, const std::string& detail)
    : std::runtime_error(describe(number_, detail, hostErrno_)), number(number_), hostErrno(hostErrno_) {}

void raise(int number, const std::string& detail, int hostErrno) { throw DosError(number, hostErrno, detail); }

// Several errnos share one number, for example ENOSPC, EFBIG and EDQUOT all give 61. Any errno not
// listed gives 75.
int errorFromErrno(int hostErrno) {
  switch (hostErrno) {
    case ENOENT:
      return kFileNotFound;
    case ENOTDIR:
      return kPathNotFound;
    case ENOSPC:
    case EFBIG:
    case EDQUOT:
      return kDiskFull;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
      return kPermissionDenied;
    case EMFILE:
    case ENFILE:
    case EMLINK:
      return kTooManyFiles;
    case ENAMETOOLONG:
    case EINVAL:
    case EILSEQ:
      return kBadFileName;
    case EIO:
      return kDiskMediaError;
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
      return kDiskNotReady;
    case EBADF:
      return kBadFileNumber;
    case EEXIST:
      return kFileAlreadyExists;
    case EXDEV:
      return kRenameAcrossDisks;
    default:
      return kPathFileAccessError;
  }
}

void raiseFromErrno(int hostErrno, const std::string& detail) { raise(errorFromErrno(hostErrno), detail, hostErrno); }

}  // namespace dos
