// The platform on a Linux host.
//
// DOS file specifications map onto host folders like a DOS emulator's drives
// (dos_paths.h): drive C: is the current drive, and its current directory
// the directory the program started in; drives are mounted by the environment
// setting DOSDRIVES, such as "C=/srv/bbs;D=/mnt/files" (without it, drive C:
// is "/" and no other drive exists). Both are read once, when the platform is
// made.
//
// Each open file gathers sequential writes and reads ahead of sequential
// reads (buffered_file.h); what waits is written at a non-adjacent write, a
// read that touches it, size(), flush(), close(), and when the platform is
// destroyed. Two handles on one file see each other's writes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/dos_paths.h"
#include "platform/platform.h"

namespace dos {

// The real platform. Ignores SIGXFSZ, so a file-size limit is a failed write
// (error 61) like a full disk.
std::unique_ptr<Platform> makeRealPlatform();
// The same with a path map of the caller's (drives and start directory).
std::unique_ptr<Platform> makeRealPlatform(PathMap map);

// Host path for a DOS specification under DOSDRIVES and the working directory
// as they are now; an existing entry is matched case-insensitively, a missing
// last component is kept as given. Throws 76 for a missing folder, 71 for a
// drive that is not mounted.
std::string hostPath(std::string_view dosSpec);

// What is wrong with the DOSDRIVES entries, one text per entry: not of the
// form LETTER=FOLDER (ignored), a relative folder, a folder that does not
// exist. Each program shows them as warnings when it starts.
std::vector<std::string> driveTableWarnings();

}  // namespace dos
