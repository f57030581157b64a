/*
 * Entry point of bx-sweep: it applies the leading options, then runs either the full sweep or a
 * report-only run. A report-only run either writes to the console or has its log lines collected
 * and written to the --log-to file. Before anything runs, a --log-to path that resolves inside any
 * mapped drive's host folder ends the program with status 2. Drive table warnings are reported
 * once, before either kind of run.
 */
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/diagnostics.h"
#include "common/leading_options.h"
#include "platform/dos_paths.h"
#include "platform/real_platform.h"
#include "purge/bx_sweep.h"

namespace {

// The host folder of the drive that `file` would lie in; empty when it lies
// outside every drive. A report-only run must not write among the data.
std::string driveFolderHolding(const std::string& file) {
  namespace fs = std::filesystem;
  std::error_code error;
  // weakly_canonical resolves the parts that exist and keeps the rest, so a log file not yet made
  // still resolves to a comparable path.
  const fs::path target = fs::weakly_canonical(fs::absolute(file, error), error);
  for (const auto& [letter, folder] : dos::pathMapFromEnvironment().drives) {
    const fs::path root = fs::weakly_canonical(folder, error);
    // A folder holds the target when every component of the root is a leading component of the
    // target, e.g. root /srv/c and target /srv/c/logs/x.log.
    if (std::mismatch(root.begin(), root.end(), target.begin(), target.end()).first == root.end()) return folder;
  }
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  common::LeadingOptions options;
  // When handleLeadingOptions returns a status, main returns it without running anything.
  if (auto status = common::handleLeadingOptions(arguments, common::kBxSweepInfo, &options)) return *status;
  if (!options.logTo.empty()) {
    const std::string folder = driveFolderHolding(options.logTo);
    if (!folder.empty()) {
      std::fprintf(stderr, "bx-sweep: --log-to %s: the file would lie in %s, a drive's folder; nothing was run\n",
                   options.logTo.c_str(), folder.c_str());
      return 2;
    }
  }
  auto platform = dos::makeRealPlatform();
  for (const std::string& warning : dos::driveTableWarnings())
    common::reportWarning(*platform, "bx-sweep", "", warning);
  if (!options.reportOnly) return purge::runBxSweep(*platform, arguments);
  if (options.logTo.empty()) return purge::runBxSweepReportOnly(*platform, arguments, options.json);

  std::string logLines;
  int status = purge::runBxSweepReportOnly(*platform, arguments, options.json, &logLines);
  std::ofstream out(options.logTo, std::ios::binary | std::ios::trunc);
  out << logLines;
  out.close();
  // The stream state after close() reflects a failed open, write or close; the status is raised to
  // at least 1, and a higher status from the run is kept.
  if (!out) {
    platform->writeDiagnostic("bx-sweep: " + options.logTo +
                              ": the log lines could not be written: " + std::strerror(errno));
    status = std::max(status, 1);
  }
  return status;
}
