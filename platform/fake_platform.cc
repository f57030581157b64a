#include "platform/fake_platform.h"

// Not written yet.
