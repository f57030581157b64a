// The Linux options that may stand before a program's DOS command tail:
// -h/--help, -V/--version, and "--", which ends them. Any other first word,
// one that starts with "-" included, is the start of the command tail, read
// as it always is.
//
// bx-sweep also takes the options of a report-only run, in any order before
// the tail: -n/--dry-run, --json, --log-to FILE (or --log-to=FILE); --json
// and --log-to go with -n only. The other programs read a first word -n as
// the start of their tail, as before.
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
  // A report-only run (bx-sweep): the report as JSON Lines, the log lines
  // into a file instead of standard output.
  bool reportOnly = false;
  bool json = false;
  std::string logTo;    // empty: none
  std::string refusal;  // why the options cannot be used (exit status 2); empty when they can
};

LeadingOptions readLeadingOptions(const std::vector<std::string>& arguments, bool reportOnlyOptions = false);

struct ProgramInfo {
  std::string_view name;           // as installed: "bx-sweep"
  std::string_view version;        // "3.1"
  std::string_view help;           // the short help, lines ended by LF
  bool reportOnlyOptions = false;  // takes -n, --json and --log-to
};

extern const ProgramInfo kBxSweepInfo;
extern const ProgramInfo kDefmorphInfo;
extern const ProgramInfo kListweftInfo;

// For a program's main: prints the help or the version on standard output
// and gives the exit status 0; options that cannot be used give one line on
// standard error and the status 2; otherwise removes the leading options
// from `arguments`, hands them over in `options` (when given) and gives
// nothing, and the program runs.
std::optional<int> handleLeadingOptions(std::vector<std::string>& arguments, const ProgramInfo& program,
                                        LeadingOptions* options = nullptr);

}  // namespace common
