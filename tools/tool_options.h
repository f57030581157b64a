// The options that may stand before a tool's first operand: --help (or -h)
// prints the usage on standard output and exits 0; "--" ends the options;
// any other word that starts with "-" is refused with the usage on standard
// error and exit status 2, so that a mistyped option never becomes the name
// of a file the tool writes.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace tools {

// The index in argv of the first operand.
inline int firstOperand(int argc, char** argv, const char* program, const std::string& usageLines) {
  if (argc < 2) return 1;
  const std::string word = argv[1];
  if (word == "--help" || word == "-h") {
    std::fputs(usageLines.c_str(), stdout);
    std::exit(0);
  }
  if (word == "--") return 2;
  if (word.size() > 1 && word[0] == '-') {
    std::fprintf(stderr, "%s: unknown option %s\n%s", program, word.c_str(), usageLines.c_str());
    std::exit(2);
  }
  return 1;
}

}  // namespace tools
