#include "confconvert/defmorph.h"

#include "common/console.h"

namespace confconvert {

int runDefmorph(dos::Platform& platform, const std::vector<std::string>& arguments) {
  (void)arguments;
  platform.writeOutput("defmorph: not finished yet\n");
  return 0;
}

}  // namespace confconvert
