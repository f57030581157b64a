// Reading directory listings and file lists into the index.
//
// A listing is a text file in the layout of the MS-DOS DIR command: header
// lines beginning with a blank, a line holding "Directory of " and the
// directory, entry lines with the name in columns 1 to 8 and the extension in
// columns 10 to 12, the "." and ".." entries, and a closing count line. A file
// list may also hold lines that begin with a full file specification
// (C:\FILES\GAME.ZIP) or a plain name; whatever follows the first blank of an
// entry line is ignored.
#pragma once

#include <string>
#include <string_view>

#include "fileindex/index_files.h"
#include "platform/platform.h"

namespace fileindex {

// The directory named by the latest "Directory of" line. It lives for the
// whole run: a listing without such a line goes on in the directory left by
// the listing before it.
struct ListingState {
  std::string currentDirectory;
};

struct FileSpecParts {
  std::string dirPart;    // drive and directory, "C:\FILES\" or "A:" or "\"
  std::string baseName;   // the name before the "."
  std::string extension;  // "." and at most three characters, or empty
};

// Removes every occurrence of `ch` from the end of `text`.
void stripTrailing(std::string& text, char ch);

// Turns `dosSpec` itself into capitals without trailing backslashes, and returns
// its parts. The extension starts at the first "." of the name (a "." in a
// directory name is not taken for one).
FileSpecParts splitFileSpec(std::string& dosSpec);

enum class LineKind { noise, directory, entry };

// What one listing line is. For a directory line `text` receives the
// directory (a backslash appended when it has a path that lacks one); for an
// entry line, the entry name before it is resolved; a line without any blank
// is a name as a whole.
LineKind classifyLine(std::string_view line, std::string& text);

// Resolves an entry name into the name to index: a name with a directory part
// makes that directory the current location and keeps only name and
// extension; any other name stays as it is, in capitals. The name is left
// in `entry`, and the result views it.
std::string_view resolveEntry(IndexFiles& index, std::string& entry);

// Reads the listing file to its end and indexes each entry as it is read. A
// file that cannot be opened throws its DosError (53 when missing).
void parseListing(ListingState& state, IndexFiles& index, dos::Platform& platform, std::string_view fileName);

}  // namespace fileindex
