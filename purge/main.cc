#include <string>
#include <vector>

#include "purge/bx_sweep.h"
#include "platform/real_platform.h"

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  auto platform = dos::makeRealPlatform();
  return purge::runBxSweep(*platform, arguments);
}
