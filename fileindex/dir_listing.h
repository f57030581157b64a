// Directory listings made by the program itself, in the layout of the MS-DOS
// DIR command that parseListing reads. Nothing is run through a command
// interpreter: the directory specification is only ever a path (with the
// wildcards * and ? in its last part) handed to the DOS file layer.
//
//    Volume in drive C has no label
//    Directory of C:\FILES
//
//   .            <DIR>       3-04-89   2:05p
//   ..           <DIR>       3-04-89   2:05p
//   GAME     ZIP      1234   3-04-89   2:05p
//   LONG-HOST-NAME.TEXT  99  3-04-89   2:05p
//           4 File(s)      12345 bytes free
//
// A host name that does not fit 8.3 is written whole, followed by a blank,
// so that the reader takes it up to its first blank.
#pragma once

#include <string>
#include <string_view>

#include "platform/platform.h"

namespace fileindex {

// The work file that each directory specification is listed into.
inline constexpr std::string_view kWorkFile = "IDX.$$$";

// The listing line of one entry, or an empty text for a host name that no DOS
// listing line can carry (empty, beginning with ".", holding a blank, a
// backslash, a slash or a control character).
std::string dirEntryLine(const dos::DirEntry& entry);

// Lists `dosSpec` (a folder, a folder with wildcards, a single file, or empty for
// the current folder) into `workFile`, replacing it. A file specification that
// matches nothing, or names a folder or drive that does not exist, gives a
// listing without entries. Other failures throw their DosError.
void writeDirListing(dos::Platform& platform, std::string_view dosSpec, std::string_view workFile);

}  // namespace fileindex
