#include "platform/files.h"

// Not written yet.
