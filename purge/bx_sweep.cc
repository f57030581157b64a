#include "purge/bx_sweep.h"

#include "common/console.h"
#include "purge/command.h"
#include "purge/core/options.h"
#include "purge/core/run_state.h"
#include "purge/core/trap.h"

namespace purge {

int runBxSweep(dos::Platform& platform, const std::vector<std::string>& arguments) {
  RunState state;
  state.platform = &platform;
  common::consoleOpen(state.console, platform, common::ScreenKind::lines, common::kRemoteBottom);
  state.console.statusRowPasses = true;

  guarded(DriverTrap{state}, DriverTrap::run, [&] {
    state.commandTail = makeCommandTail(arguments);
    state.commandList = {CommandEntry{state.commandTail, false}};
  });
  guarded(DriverTrap{state}, DriverTrap::run, [&] { splitCommand(state, state.commandTail); });
  showStartScreen(state);
  if (hasKeyword(state.command.fileSpec, ".CTL")) readControlFile(state);

  const size_t count = state.commandList.size();
  for (size_t i = 0; i < count; ++i) runCommand(state, i, count);

  if (state.flags.showUsage) showUsageText(state);
  closeCommandFiles(state);
  common::consoleClose(state.console);
  // The outcome is told on the screen, in the log and by the files, and to
  // a caller by the status: 1 when a Command failed, was not applied or was
  // stopped; 2 when nothing failed but a Command could not be used (the
  // usage text was shown); else 0.
  if (state.flags.runFailed) return 1;
  return state.flags.showUsage ? 2 : 0;
}

}  // namespace purge
