// The settings of one index run: defaults, then the command tail, then the
// configuration file (LISTWEFT.CFG).
//
// The configuration file holds one setting a line, key at column 1:
//   /WRITEMODE=      Replace (first letter R) or anything else for add mode
//   /NAMEFILE=       the name file, default FIDX.DEF
//   /LOCATIONFILE=   the location file, default LIDX.DEF
//   /FILESPEC=       a directory specification to list (repeatable)
//   /FILEDIR=        a file list to read (repeatable)
// Empty lines and lines beginning with "*" are comments; every other line is
// taken in capitals, value included; a line matching no key is ignored.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace fileindex {

struct IndexConfig {
  std::string configFile = "LISTWEFT.CFG";
  bool batch = false;  // "/B": no confirmation question
  std::string writeMode = "Replace";
  std::string nameFile = "FIDX.DEF";
  std::string locationFile = "LIDX.DEF";
  std::vector<std::string> fileSpecs;  // directory specifications, in file order
  std::vector<std::string> fileLists;  // file lists, in file order
};

// Replace mode when writeMode begins with "R"; add mode otherwise (empty included).
bool replaceMode(const IndexConfig& config);

// Takes the command tail (the command-line words joined by single blanks):
// in capitals, "/B" anywhere sets batch and is cut out once, and what
// remains, without blanks around it, names the configuration file when not empty.
void readCommandTail(IndexConfig& config, std::string_view tail);

// Applies one line of the configuration file.
void readConfigLine(IndexConfig& config, std::string_view line);

// Reads the configuration file named by configFile; throws the DosError of a
// file that cannot be opened or read.
void readConfig(IndexConfig& config, dos::Platform& platform);

}  // namespace fileindex
