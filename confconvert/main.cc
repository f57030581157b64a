/*
 * Runs the converter on the real platform with the command-line arguments after the program name.
 * Leading options may end the run first with their own status, and drive table warnings are
 * reported before converting.
 */
#include <string>
#include <vector>

#include "common/diagnostics.h"
#include "common/leading_options.h"
#include "confconvert/defmorph.h"
#include "platform/real_platform.h"

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  if (auto status = common::handleLeadingOptions(arguments, common::kDefmorphInfo)) return *status;
  auto platform = dos::makeRealPlatform();
  for (const std::string& warning : dos::driveTableWarnings())
    common::reportWarning(*platform, "defmorph", "", warning);
  return confconvert::runDefmorph(*platform, arguments);
}
