// For tests of whole bx-sweep runs: the failure and warning lines a run wrote
// on standard error, without the line before each Command that says how it
// was understood.
#pragma once

#include <string>
#include <vector>

namespace purge {

inline std::vector<std::string> failuresAndWarnings(const std::vector<std::string>& diagnostics) {
  std::vector<std::string> lines;
  for (const std::string& line : diagnostics)
    if (line.rfind("bx-sweep: understood: ", 0) != 0) lines.push_back(line);
  return lines;
}

}  // namespace purge
