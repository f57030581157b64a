// The bx-sweep program as a library: main.cc hands it the real platform.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"

namespace purge {

// Runs the program with its command-line words; returns the exit status.
int runBxSweep(dos::Platform& platform, const std::vector<std::string>& arguments);

// A report-only run: the same run on an overlay over `platform`
// (platform/overlay_platform.h), so that every decision, screen text and
// status is the real run's and no file is written. Before each Command a line
// on standard error says what was understood. After the run's screen output
// come the lines it would have logged (into `logLines` instead when given),
// then the report (dry_report.h), as JSON Lines with `json`. Returns the
// status the real run would have.
int runBxSweepReportOnly(dos::Platform& platform, const std::vector<std::string>& arguments, bool json,
                         std::string* logLines = nullptr);

}  // namespace purge
