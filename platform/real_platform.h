// The platform on a Linux host.
//
// DOS file specifications map onto host folders like a DOS emulator's drives:
//   - the current drive is C:, and its current directory is the process's
//     working directory: "NAME", "C:NAME" and "SUB\\NAME" are relative to it;
//   - "X:\\PATH" is PATH below the host folder mounted as drive X;
//   - drives are mounted by the environment setting DOSDRIVES, a list such as
//     "C=/srv/bbs;D=/mnt/files"; without it, drive C: is "/" and no other
//     drive exists;
//   - "\\" (and "/") separate folders; every component matches an existing
//     entry case-insensitively (the exact spelling first, else the first match
//     in byte order); a new file takes the name as given.
//
// Each open file gathers sequential writes and reads ahead of sequential
// reads; what waits is written at a non-adjacent write, a read that touches
// it, size(), flush(), close(), and when the platform is destroyed.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace dos {

// The real platform. Ignores SIGXFSZ, so a file-size limit is a failed write
// (error 61) like a full disk.
std::unique_ptr<Platform> makeRealPlatform();

// Host path for a DOS specification (the mapping above); an existing entry is
// matched case-insensitively, a missing last component is kept as given.
// Throws 76 for a missing folder, 71 for a drive that is not mounted.
std::string hostPath(std::string_view dosSpec);

// What is wrong with the DOSDRIVES entries, one text per entry: not of the
// form LETTER=FOLDER (ignored), a relative folder, a folder that does not
// exist. Each program shows them as warnings when it starts.
std::vector<std::string> driveTableWarnings();

}  // namespace dos
