// DOS file specifications onto host paths, like a DOS emulator's drives.
//
//   - the current drive is C:, and its current directory is the directory the
//     program started in: "NAME", "C:NAME" and "SUB\\NAME" are relative to it;
//     started outside C:'s folder, C:'s current directory is its root;
//   - "X:\\PATH" is PATH below the host folder mounted as drive X;
//   - drives are mounted by a drive table such as "C=/srv/bbs;D=/mnt/files"
//     (the DOSDRIVES setting); without one, drive C: is "/" and no other
//     drive exists;
//   - "\\" (and "/") separate folders; every component matches an existing
//     entry case-insensitively (the exact spelling first, else the first match
//     in byte order); a new file takes the name as given.
//
// A PathMap is made once, from the drive table and the start directory; it
// never reads the environment or the working directory afterwards. Resolving
// looks at the host's folders (to match names), nothing else.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dos {

struct PathMap {
  // Mounted drives and their host folders, C: first (it always exists).
  std::vector<std::pair<char, std::string>> drives;
  // C:'s current directory as host folder names (see makePathMap).
  std::vector<std::string> currentOfC;
  // The host's errno when the start directory could not be read: relative
  // names on C: then fail with it.
  int startDirectoryError = 0;
};

// The map for a drive table (nullptr: no table) and the directory the program
// started in (an absolute host path).
PathMap makePathMap(const char* driveTable, const std::string& startDirectory);

// The map of this process: DOSDRIVES and the working directory, read now.
PathMap pathMapFromEnvironment();

// What is wrong with the drive table's entries, one text per entry: not of
// the form LETTER=FOLDER (ignored), a relative folder, a folder that does not
// exist.
std::vector<std::string> driveTableWarnings(const char* driveTable);

// The host folder mounted as the drive; 71 when it is not mounted.
std::string driveRoot(const PathMap& map, char drive);

// Host path for a DOS specification; an existing entry is matched
// case-insensitively, a missing last component is kept as given. Throws 76
// for a missing folder, 71 for a drive that is not mounted, 64 for a bad name.
std::string resolve(const PathMap& map, std::string_view dosSpec);
// The same for a DOS name that must name a file, not only a drive or
// folder (64 otherwise).
std::string resolveFile(const PathMap& map, std::string_view dosSpec);

// The folder of a DOS name in DOS form: "C:\\FILES\\UPLOADS".
std::string dosFolderName(const PathMap& map, std::string_view folderSpec);

// The host folder whose free space a DOS name's drive has: C:'s current
// directory for a relative name on C:, else the drive's folder. 71 when the
// drive is not mounted.
std::string freeSpaceFolder(const PathMap& map, std::string_view dosSpec);

// The DOS name of the file that dosSpec names once symbolic links in its
// last component are followed; dosSpec itself when it is no link. 75 when the
// link's target lies on no mounted drive.
std::string followLinks(const PathMap& map, std::string_view dosSpec);

// The host's current directory.
std::string currentDirectory();

}  // namespace dos
