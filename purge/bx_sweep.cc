#include "purge/bx_sweep.h"

#include "common/console.h"

namespace purge {

int runBxSweep(dos::Platform& platform, const std::vector<std::string>& arguments) {
  (void)arguments;
  platform.writeOutput("bx-sweep: not finished yet\n");
  return 0;
}

}  // namespace purge
