#include "common/console.h"

// Not written yet.
