#include "fileindex/listweft.h"

#include "common/console.h"

namespace fileindex {

int runListweft(dos::Platform& platform, const std::vector<std::string>& arguments) {
  (void)arguments;
  platform.writeOutput("listweft: not finished yet\n");
  return 0;
}

}  // namespace fileindex
