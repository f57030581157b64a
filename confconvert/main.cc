#include <string>
#include <vector>

#include "confconvert/defmorph.h"
#include "platform/real_platform.h"

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  auto platform = dos::makeRealPlatform();
  return confconvert::runDefmorph(*platform, arguments);
}
