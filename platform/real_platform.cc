#include "platform/real_platform.h"

// Not written yet.
