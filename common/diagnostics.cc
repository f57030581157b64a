/*
 * Builds one-line failure and warning texts and hands them to the platform's diagnostic writer.
 * errorReason picks the reason in a fixed order: first the text for a lock held by another
 * process, then the host's strerror text when the error carries a host errno, and otherwise a
 * fixed text for the DOS error number. reportFailure turns the DOS spec into a host path before
 * diagnosticLine formats the line. reportWarning builds its own line, which carries no error
 * number.
 */
#include "common/diagnostics.h"

#include <cstring>

namespace common {

std::string errorReason(int dosErrorNumber) {
  switch (dosErrorNumber) {
    case dos::kIllegalFunctionCall:
      return "Illegal function call";
    case dos::kOverflow:
      return "Overflow";
    case dos::kBadFileNumber:
      return "Bad file number";
    case dos::kFileNotFound:
      return "File not found";
    case dos::kFileAlreadyExists:
      return "File already exists";
    case dos::kDiskFull:
      return "Disk full";
    case dos::kInputPastEnd:
      return "Input past end";
    case dos::kBadRecordNumber:
      return "Bad record number";
    case dos::kBadFileName:
      return "Bad file name";
    case dos::kTooManyFiles:
      return "Too many files";
    case dos::kPermissionDenied:
      return "Permission denied";
    case dos::kDiskNotReady:
      return "Disk not ready";
    case dos::kDiskMediaError:
      return "Disk media error";
    case dos::kRenameAcrossDisks:
      return "Rename across disks";
    case dos::kPathFileAccessError:
      return "Path/File access error";
    case dos::kPathNotFound:
      return "Path not found";
    default:
      // A number without a fixed text still gets a reason, so 99 gives "Error 99".
      return "Error " + std::to_string(dosErrorNumber);
  }
}

std::string errorReason(const dos::DosError& error) {
  // A lock refused because another process holds the file.
  if (error.number == dos::kPermissionDenied && std::strstr(error.what(), "in use by another process") != nullptr)
    return "in use by another process";
  // A host errno takes precedence over the DOS number's fixed text, so the line shows the host's
  // own wording beside the DOS number.
  if (error.hostErrno != 0) return std::strerror(error.hostErrno);
  return errorReason(error.number);
}

std::string diagnosticLine(std::string_view program, std::string_view path, std::string_view reason,
                           int dosErrorNumber) {
  std::string line(program);
  line += ": ";
  if (!path.empty()) {
    line += path;
    line += ": ";
  }
  line += reason;
  // The number is always added, even when the reason already came from the number. For example,
  // program "bx-sweep", an empty path and "Disk full" give "bx-sweep: Disk full (DOS error N)".
  line += " (DOS error " + std::to_string(dosErrorNumber) + ")";
  return line;
}

void reportFailure(dos::Platform& platform, std::string_view program, std::string_view dosSpec,
                   const dos::DosError& error) {
  // An empty spec gives an empty path, so diagnosticLine leaves out "PATH: " and hostName is never
  // asked about an empty name.
  std::string path = dosSpec.empty() ? std::string() : platform.hostName(dosSpec);
  platform.writeDiagnostic(diagnosticLine(program, path, errorReason(error), error.number));
}

void reportWarning(dos::Platform& platform, std::string_view program, std::string_view path, std::string_view text) {
  std::string line(program);
  line += ": warning: ";
  if (!path.empty()) {
    line += path;
    line += ": ";
  }
  line += text;
  platform.writeDiagnostic(line);
}

}  // namespace common
