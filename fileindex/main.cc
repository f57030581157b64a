/*
 * Runs listweft on the real platform: leading options may end the run with their own status, then
 * drive-table warnings are reported and the command words go to runListweft.
 */
#include <string>
#include <vector>

#include "common/diagnostics.h"
#include "common/leading_options.h"
#include "fileindex/listweft.h"
#include "platform/real_platform.h"

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  if (auto status = common::handleLeadingOptions(arguments, common::kListweftInfo)) return *status;
  auto platform = dos::makeRealPlatform();
  for (const std::string& warning : dos::driveTableWarnings())
    common::reportWarning(*platform, "listweft", "", warning);
  return fileindex::runListweft(*platform, arguments);
}
