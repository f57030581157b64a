#include "platform/terminal.h"

// Not written yet.
