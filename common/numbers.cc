#include "common/numbers.h"

// Not written yet.
