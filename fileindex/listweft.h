// The listweft program as a library: main.cc hands it the real platform.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"

namespace fileindex {

// Runs the program with its command-line words; returns the exit status.
int runListweft(dos::Platform& platform, const std::vector<std::string>& arguments);

}  // namespace fileindex
