#include <string>
#include <vector>

#include "common/diagnostics.h"
#include "common/leading_options.h"
#include "platform/real_platform.h"
#include "purge/bx_sweep.h"

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  if (auto status = common::handleLeadingOptions(arguments, common::kBxSweepInfo)) return *status;
  auto platform = dos::makeRealPlatform();
  for (const std::string& warning : dos::driveTableWarnings())
    common::reportWarning(*platform, "bx-sweep", "", warning);
  return purge::runBxSweep(*platform, arguments);
}
