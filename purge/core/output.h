// Console, status row and log output of bx-sweep.
//
// Screen output (the default) goes to the local display; remote output
// (option REMOTE) sends every character through the console device, so the
// run reaches wherever the host's console is directed. Each operation reports
// its own failures to the driver's trap (location 3995, openLog 2020).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "purge/core/run_state.h"

namespace purge {

inline constexpr std::string_view kLogFileName = "b-sweep.log";

// Sets output.remote (group1 holds "REMOTE") and the line end that goes with it.
void setOutputMode(RunState& state, std::string_view group1);

// Text followed by the line end (CR on the screen, CR LF in remote output).
void consoleLine(RunState& state, std::string_view text);
// Text without a line end; the next output continues on the same line.
void consoleText(RunState& state, std::string_view text);
// Text of many lines at once, from a pass that shows a line per record, as
// consoleText. In remote output the local screen takes `shown` instead (the
// sender knows the two have the same effect there: common::putRemote);
// on the screen `shown` is not used.
void consoleBatch(RunState& state, std::string_view text, std::string_view shown);
// What steps the cursor back over a progress text of `length` characters so
// the next text overwrites it: that many code 29 on the screen, one CR remote.
std::string backStep(const RunState& state, size_t length);
// Text padded to 79 characters in screen row 25, cursor and scrolling left
// alone. Over 79 characters: error 5, reported, nothing written.
void statusLine(RunState& state, std::string_view text);
// One line appended to the log when it is open; otherwise nothing.
void logLine(RunState& state, std::string_view text);

// What became of the file a Command purges, for the line that a terminating
// signal adds to the open log: left as it was (copy mode before the
// exchange; the new file is removed), being changed in place, or purged.
enum class PurgedFileState { untouched, changing, purged };
void noteInterrupt(RunState& state, PurgedFileState fileState);

// Opens "b-sweep.log" for appending and writes the header block: time and
// date, the command tail, the split Command. A failed open is reported under
// 2020 (which sets commandFailed) and leaves the log closed.
void openLog(RunState& state);
// Closes the log (logOpen false first, so a failure on closing is reported
// on the console only).
void closeLog(RunState& state);

// "hh:mm:ss ON mm-dd-yyyy", seconds rounded to the nearest second.
std::string logTimeStamp(const dos::DateTime& now);

}  // namespace purge
