#include "common/text.h"

// Not written yet.
