#include "purge/bx_sweep.h"

#include "common/console.h"
#include "platform/overlay_platform.h"
#include "purge/command.h"
#include "purge/core/options.h"
#include "purge/core/output.h"
#include "purge/core/run_state.h"
#include "purge/core/trap.h"
#include "purge/dry_report.h"

namespace purge {

namespace {

// What a report-only run notes of a Command before it runs: its file and
// that file's size.
ReportedCommand reportedCommand(dos::OverlayPlatform& overlay, const CommandEntry& entry) {
  ReportedCommand reported;
  reported.text = entry.text;
  if (entry.overlong) return reported;
  const Command command = splitCommandText(entry.text);
  const Purge purge = purgeOf(command);
  if (purge != Purge::messages && purge != Purge::users) return reported;
  reported.purge = purge == Purge::messages ? "messages" : "users";
  reported.fileSpec = command.fileSpec;
  reported.bytesBefore = overlay.fileSize(command.fileSpec);
  return reported;
}

// The run; with `overlay` and `report`, a report-only one.
int run(dos::Platform& platform, const std::vector<std::string>& arguments, dos::OverlayPlatform* overlay,
        std::vector<ReportedCommand>* report) {
  RunState state;
  state.platform = &platform;
  std::vector<std::string> logged;
  if (report != nullptr) state.reportLog = &logged;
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
  for (size_t i = 0; i < count; ++i) {
    if (report != nullptr) {
      report->push_back(reportedCommand(*overlay, state.commandList[i]));
      logged.emplace_back();
    }
    runCommand(state, i, count);
    if (report != nullptr) {
      ReportedCommand& reported = report->back();
      if (!reported.purge.empty()) reported.bytesAfter = overlay->fileSize(reported.fileSpec);
      reported.logged = std::move(logged.back());
      logged.back().clear();
    }
  }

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

}  // namespace

int runBxSweep(dos::Platform& platform, const std::vector<std::string>& arguments) {
  return run(platform, arguments, nullptr, nullptr);
}

int runBxSweepReportOnly(dos::Platform& platform, const std::vector<std::string>& arguments, bool json,
                         std::string* logLines) {
  std::vector<ReportedCommand> report;
  std::string log;
  int status = 0;
  {
    dos::OverlayPlatform overlay(platform);
    status = run(overlay, arguments, &overlay, &report);
    log = overlay.addedBytes(kLogFileName);
  }
  if (logLines != nullptr) {
    *logLines = std::move(log);
  } else {
    platform.writeOutput(log);
  }
  platform.writeOutput(json ? reportJsonLines(report) : reportText(report));
  return status;
}

}  // namespace purge
