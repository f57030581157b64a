// The defmorph program as a library: main.cc hands it the real platform.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"

namespace confconvert {

// Runs the program with its command-line words; returns the exit status.
int runDefmorph(dos::Platform& platform, const std::vector<std::string>& arguments);

}  // namespace confconvert
