// The Linux options that may stand before a program's DOS command tail:
// -h/--help, -V/--version, and "--", which ends them. Any other first word,
// one that starts with "-" included, is the start of the command tail, read
// as it always is.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace common {

enum class LeadingAction { run, help, version };

struct LeadingOptions {
  LeadingAction action = LeadingAction::run;
  size_t consumed = 0;  // words before the command tail
};

LeadingOptions readLeadingOptions(const std::vector<std::string>& arguments);

struct ProgramInfo {
  std::string_view name;     // as installed: "bx-sweep"
  std::string_view version;  // "3.1"
  std::string_view help;     // the short help, lines ended by LF
};

extern const ProgramInfo kBxSweepInfo;
extern const ProgramInfo kDefmorphInfo;
extern const ProgramInfo kListweftInfo;

// For a program's main: prints the help or the version on standard output
// and gives the exit status 0; otherwise removes the leading options from
// `arguments` and gives nothing, and the program runs.
std::optional<int> handleLeadingOptions(std::vector<std::string>& arguments, const ProgramInfo& program);

}  // namespace common
