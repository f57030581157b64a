/*
 * Runs the index-building program from its command-line words. It joins them into a command tail,
 * reads the configuration, shows a summary, and unless in batch mode asks whether to go on. It
 * then fills the index from each directory specification, listed into a work file and parsed, and
 * from each file list. IndexRun carries the platform, console, configuration, index files and
 * listing state through these steps. Its `activity` names the current step for the report when a
 * DosError or LocationLimitError stops the run; that case abandons the index files and returns
 * status 1.
 */
#include "fileindex/listweft.h"

#include <string_view>

#include "common/console.h"
#include "common/diagnostics.h"
#include "common/numbers.h"
#include "common/text.h"
#include "fileindex/dir_listing.h"
#include "fileindex/index_config.h"
#include "fileindex/index_files.h"
#include "fileindex/listing.h"
#include "platform/dos_error.h"

namespace fileindex {

namespace {

constexpr int kAnswerLength = 78;
constexpr std::string_view kProgramName = "listweft";  // in lines on standard error

// `platform` is set by runListweft before any step uses it.
struct IndexRun {
  dos::Platform* platform = nullptr;
  common::Console console;
  IndexConfig config;
  IndexFiles index;
  ListingState listing;
  std::string activity;  // what the run was doing, for the error report
};

void showLine(IndexRun& run, std::string_view text) {
  // Each shown line is ended by a lone "\r".
  common::putText(run.console, text);
  common::putText(run.console, "\r");
}

void showSummary(IndexRun& run) {
  const IndexConfig& config = run.config;
  showLine(run, "LISTWEFT version 1.0  (c) VORL utilities, free for every VORLAND system");
  showLine(run, "an VORL utility to make files for fast directory searches");
  showLine(run, "");
  showLine(run, "On this run");
  showLine(run, replaceMode(config) ? "Overwriting data files" : "Adding to data files");
  showLine(run, "Configuration file used ....... " + config.configFile);
  showLine(run, "Name of list of files ......... " + config.nameFile);
  showLine(run, "Name of list of locations ..... " + config.locationFile);
  // The lambda adds a blank after the formatted count.
  const auto count = [](size_t n) { return common::formatInteger(static_cast<int64_t>(n)) + " "; };
  showLine(run, "# of DOS directories to process" + count(config.fileSpecs.size()));
  showLine(run, "# of file lists to process ...." + count(config.fileLists.size()));
  showLine(run, "");
}

enum class Answer { run, abort, noKeyboard };

// The answer is trimmed and compared in capitals, so "a" with blanks around it aborts. An empty
// line or any other text runs.
Answer confirmRun(IndexRun& run) {
  common::putText(run.console, "A to abort, anything else runs? ");
  std::string answer;
  if (!common::readLine(run.console, kAnswerLength, answer)) {
    // Standard input ended before an answer: nothing was confirmed.
    showLine(run, "");
    return Answer::noKeyboard;
  }
  return common::upperCase(common::trimBlanks(answer)) == "A" ? Answer::abort : Answer::run;
}

// Steps after the confirmation; throws what stops the run.
void buildIndex(IndexRun& run) {
  dos::Platform& platform = *run.platform;
  const IndexConfig& config = run.config;
  // `activity` is set before each step that can throw, so the report names the step that failed.
  // In add mode the location file is held and loaded before both files are opened for adding.
  if (replaceMode(config)) {
    // The old index stays whole under its names until the new one is complete.
    run.activity = "opening " + config.nameFile + " and " + config.locationFile;
    openIndexFilesToReplace(run.index, platform, config.nameFile, config.locationFile);
  } else {
    run.activity = "loading " + config.locationFile;
    holdLocationFile(run.index, platform, config.locationFile);
    loadLocations(run.index, platform, run.console, config.locationFile);
    run.activity = "opening " + config.nameFile + " and " + config.locationFile;
    openIndexFilesToAdd(run.index, platform, config.nameFile, config.locationFile);
  }

  // Directory specifications are all done before file lists. `run.listing` persists across both,
  // so a list without a "Directory of" line goes on in the last directory named. Each listing is
  // flushed to the index files once it is parsed.
  for (const std::string& dosSpec : config.fileSpecs) {
    run.activity = "listing " + dosSpec;
    // The same work file receives each specification's listing and is parsed right after.
    writeDirListing(platform, dosSpec, kWorkFile);
    showLine(run, "Processing filespec " + dosSpec);
    run.activity = "processing filespec " + dosSpec;
    parseListing(run.listing, run.index, platform, kWorkFile);
    flushIndexFiles(run.index);
  }
  for (const std::string& list : config.fileLists) {
    showLine(run, "Processing file list " + list);
    run.activity = "processing file list " + list;
    parseListing(run.listing, run.index, platform, list);
    flushIndexFiles(run.index);
  }
  run.activity = "closing " + config.nameFile + " and " + config.locationFile;
  finishIndexFiles(run.index, platform);
}

void stopRun(IndexRun& run, const std::string& report) {
  // The first failure is the one reported.
  abandonIndexFiles(run.index, *run.platform);
  showLine(run, report);
  showLine(run, "LISTWEFT stopped while " + run.activity);
}

// Returns 0 on success or an abort answer. It returns 1 when the configuration fails, standard
// input ends before an answer, or a DosError or LocationLimitError stops the build. Other
// exceptions pass through.
int runSteps(IndexRun& run) {
  try {
    // Any DosError from reading the configuration is reported as a missing configuration file.
    readConfig(run.config, *run.platform);
  } catch (const dos::DosError& error) {
    showLine(run, "Missing configuration file " + run.config.configFile);
    common::reportFailure(*run.platform, kProgramName, run.config.configFile, error);
    return 1;
  }
  showSummary(run);
  if (!run.config.batch) {
    const Answer answer = confirmRun(run);
    if (answer != Answer::run) return answer == Answer::abort ? 0 : 1;
  }
  try {
    buildIndex(run);
  } catch (const dos::DosError& error) {
    // The report reads the error's reason followed by, for example, "(error 53)".
    stopRun(run, common::errorReason(error.number) + " (error " + std::to_string(error.number) + ")");
    common::reportFailure(*run.platform, kProgramName, error.dosSpec, error);
    return 1;
  } catch (const LocationLimitError& error) {
    stopRun(run, error.what());
    run.platform->writeDiagnostic(std::string(kProgramName) + ": " + error.what());
    return 1;
  }
  return 0;
}

}  // namespace

int runListweft(dos::Platform& platform, const std::vector<std::string>& arguments) {
  IndexRun run;
  run.platform = &platform;
  std::string tail;
  // Words are joined with one blank each, so arguments "A" and "B" give the tail "A B".
  for (const std::string& word : arguments) {
    if (!tail.empty()) tail += ' ';
    tail += word;
  }
  readCommandTail(run.config, tail);
  // Opened after the command tail is read. It is closed on a normal return and before any
  // exception is rethrown.
  common::consoleOpen(run.console, platform, common::ScreenKind::lines, common::kScreenRows);
  int status = 1;
  try {
    status = runSteps(run);
  } catch (...) {
    common::consoleClose(run.console);
    throw;
  }
  common::consoleClose(run.console);
  return status;
}

}  // namespace fileindex
