// The defmorph program as a library: main.cc hands it the real platform.
//
// defmorph converts the host's configuration file from one of eleven older
// versions to version 17.3. It takes the input file, its version and the
// output file from the command line or from its entry screen, asks for a
// confirmation, then reads, converts and writes in numbered steps; a failure
// ends the run with one status-line message chosen by the step number.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "confconvert/screen.h"
#include "platform/platform.h"

namespace confconvert {

// Eleven five-character version names, each after a blank, and a blank at
// the end; version n starts at position 6n - 4 (from 1).
inline constexpr std::string_view kVersionTable = " 14.1D 15.1A 15.1B 15.1C 16.1A 17.1A 17.1B 17.1C 17.1D 17.2A 17.2B ";

enum class StartMode { interactive, rejected, batch };

struct ConversionRequest {
  std::string inputName;
  std::string versionText;  // upper case
  int versionIndex = 0;     // 1..11
  std::string outputName;
};

// The five-character name of version 1..11.
std::string versionName(int versionIndex);

// Splits the command tail (words joined by blanks) into the request: upper
// case, blanks between words count as one. Interactive when the tail is
// empty; batch when all three words are there and the version is one of the
// eleven exactly; rejected otherwise.
StartMode parseCommandLine(std::string_view tail, ConversionRequest& request, TokenState& tokens);

// An entry-screen version answer (already trimmed): 0 when refused (not five
// characters, or not found anywhere in the version table), else the index of
// the version in whose name, or the blank before it, the match begins.
int versionIndexOfAnswer(std::string_view answer);

// The status-line message for a failure with DOS error `code` in `step`.
std::string failureMessage(int step, int code, int versionIndex);

// Runs the program with its command-line words; returns the exit status: 0
// when the output file was written, 1 otherwise (a failure, or the end of
// input before an entry was confirmed).
int runDefmorph(dos::Platform& platform, const std::vector<std::string>& arguments);

}  // namespace confconvert
