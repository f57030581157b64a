// Plain lines on standard error for the host's callers (cron, scripts): one
// line per failure or warning, beside the screen texts, in the form
//   PROGRAM: HOST-PATH: REASON (DOS error N)
// The screen, the remote stream and the log never carry these lines.
#pragma once

#include <string>
#include <string_view>

#include "platform/dos_error.h"
#include "platform/platform.h"

namespace common {

// The reason of a DOS error in words: the host's own text when the error came
// from the host (strerror), else a fixed text for the number.
std::string errorReason(const dos::DosError& error);
std::string errorReason(int dosErrorNumber);

// "PROGRAM: PATH: REASON (DOS error N)"; without "PATH: " when path is empty.
std::string diagnosticLine(std::string_view program, std::string_view path, std::string_view reason,
                           int dosErrorNumber);

// A failure on the file that dosSpec names (its host path is shown).
void reportFailure(dos::Platform& platform, std::string_view program, std::string_view dosSpec,
                   const dos::DosError& error);
// A warning: "PROGRAM: warning: PATH: TEXT" (without "PATH: " when empty).
void reportWarning(dos::Platform& platform, std::string_view program, std::string_view path, std::string_view text);

}  // namespace common
