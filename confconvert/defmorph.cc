#include "confconvert/defmorph.h"

#include <new>

#include "common/console.h"
#include "common/diagnostics.h"
#include "common/held_files.h"
#include "common/numbers.h"
#include "common/text.h"
#include "confconvert/config_file.h"
#include "confconvert/conversion.h"
#include "confconvert/old_config.h"
#include "platform/files.h"

namespace confconvert {

namespace {

constexpr std::string_view kTitle = "           VORLAND VERSION 17.3 CONFIGURATION CONVERSION";

// Rows 3 to 15 of the title screen; the sixth line stays empty.
constexpr std::string_view kNotice[13] = {
    "  Converts a VORLAND configuration file of version 14.1D, 15.1A,",
    "  15.1B, 15.1C, 16.1A, 17.1A to 17.1D, 17.2A or 17.2B into the",
    "  layout of version 17.3: every item is moved to its new place,",
    "  items the old version lacks get their defaults, and nothing is",
    "  written before you confirm.",
    "",
    "  Part of the VORLAND maintenance suite: BX-SWEEP, DEFMORPH and",
    "  LISTWEFT. Copyright (C) the authors of the suite.",
    "  This program is free software: you may use, copy and change it",
    "  under the terms of the licence that comes with the suite.",
    "  It comes WITHOUT ANY WARRANTY. The old file stays as it was",
    "  until the new one is complete; keep a copy of it all the same.",
    "",
};

constexpr int kFieldColumn = 32;
constexpr int kFieldWidth = 40;     // the blanked answer field, and the longest answer
constexpr int kConfirmLength = 30;  // the confirmation answer stays inside the frame

// Failure codes of the steps that do not fail on ordinary input, after the
// host's numbering: out of memory, and any other fault as an illegal call.
constexpr int kOutOfMemory = 7;
constexpr std::string_view kProgramName = "defmorph";  // in lines on standard error

struct DefmorphRun {
  dos::Platform* platform = nullptr;
  common::Console console;
  TokenState tokens;
  StartMode startMode = StartMode::interactive;
  ConversionRequest request;
  ConfigItems config;
  OldValues old;
  int step = 0;
};

// ---- Screens.

void showTitle(DefmorphRun& run) {
  drawBox(run.console, 1, 5, 18, 69, 2);
  common::putAt(run.console, 2, 7, kTitle);
  for (int i = 0; i < 13; ++i) common::putAt(run.console, 3 + i, 7, kNotice[i]);
}

// False at the end of the keyboard (standard input).
bool waitAnyKey(DefmorphRun& run, std::string_view message) {
  showStatus(run.console, message);
  return common::waitKey(run.console) != dos::kEndOfInput;
}

// About four seconds: until the clock's seconds reach (s + 4) mod 60. The
// wait is bounded so that a clock that jumps cannot hold the run for a minute.
void batchPause(dos::Platform& platform) {
  constexpr int kPollMs = 50, kMostMs = 5000;
  const int target = (platform.now().second + 4) % 60;
  for (int waited = 0; platform.now().second != target && waited < kMostMs; waited += kPollMs)
    platform.sleepMs(kPollMs);
}

void showEntryScreen(DefmorphRun& run) {
  common::moveTo(run.console, 1, 1);
  for (int row = 3; row <= 17; ++row) common::putAt(run.console, row, 6, std::string(67, ' '));
  common::putAt(run.console, 4, 12, "Name of INPUT FILE:");
  common::putAt(run.console, 5, 9, "Version of INPUT FILE:");
  common::putAt(run.console, 6, 11, "Name of OUTPUT file:");
}

// One answer typed from column 32 of `row`, blanks around it dropped. False
// at the end of the keyboard.
bool readAnswer(DefmorphRun& run, int row, std::string& answer) {
  common::putAt(run.console, row, kFieldColumn, std::string(kFieldWidth, ' '));
  common::putAt(run.console, row, kFieldColumn - 1, " ");
  common::setCursorVisible(run.console, true);
  bool typed = common::readLine(run.console, kFieldWidth, answer);
  common::setCursorVisible(run.console, false);
  answer = common::stripBlanks(answer);
  return typed;
}

// Asks the three fields until each is accepted. False at the end of the keyboard.
bool askFields(DefmorphRun& run) {
  std::string answer;
  for (;;) {
    showStatus(run.console, "Enter the name of your existing VORLAND CONFIGURATION FILE");
    if (!readAnswer(run, 4, answer)) return false;
    if (!answer.empty()) break;
    common::bell(run.console);
  }
  run.request.inputName = answer;
  for (;;) {
    showStatus(run.console, "Valid versions: 14.1D, 15.1A/B/C, 16.1A, 17.1A/B/C/D 17.2A/B");
    if (!readAnswer(run, 5, answer)) return false;
    if (int index = versionIndexOfAnswer(answer); index != 0) {
      run.request.versionIndex = index;
      run.request.versionText = common::upperCase(answer);
      break;
    }
    common::bell(run.console);
  }
  for (;;) {
    showStatus(run.console, "Enter the name of the output VORLAND version 17.3 FILE");
    if (!readAnswer(run, 6, answer)) return false;
    if (!answer.empty()) break;
    common::bell(run.console);
  }
  run.request.outputName = answer;
  showStatus(run.console, "");
  return true;
}

// Asks for the confirmation; `yes` when the answer starts with Y or y.
bool confirm(DefmorphRun& run, bool& yes) {
  // The answer of an earlier round goes, so that a new one is not read with its rest.
  common::putAt(run.console, 8, 41, std::string(kConfirmLength, ' '));
  common::putAt(run.console, 8, 9, "Is everything correct (Y or N)? ");
  common::setCursorVisible(run.console, true);
  std::string answer;
  bool typed = common::readLine(run.console, kConfirmLength, answer);
  common::setCursorVisible(run.console, false);
  answer = common::stripBlanks(answer);
  yes = !answer.empty() && (answer[0] == 'Y' || answer[0] == 'y');
  return typed;
}

// ---- The work.

// "STEMnnn.$$$": a temporary name, numbered from 000.
std::string numberedName(std::string_view stem, int n) {
  std::string digits = std::to_string(n);
  return std::string(stem) + std::string(3 - digits.size(), '0') + digits + ".$$$";
}

// The folder part of a DOS file specification: up to its last \, / or :.
std::string folderOf(std::string_view dosSpec) {
  size_t end = dosSpec.find_last_of("\\/:");
  return end == std::string_view::npos ? std::string() : std::string(dosSpec.substr(0, end + 1));
}

// The new file, created exclusively under the first temporary name in the
// output's folder that no live run holds; a leftover of a stopped run is
// removed and its name taken.
common::HeldFile createNewFile(dos::Platform& platform, const std::string& outputName, std::string& newName) {
  const std::string folder = folderOf(outputName);
  for (int n = 0; n < 1000; ++n) {
    newName = folder + numberedName("DMNEW", n);
    try {
      return common::holdNew(platform, newName);
    } catch (const dos::DosError& error) {
      if (error.number != dos::kFileAlreadyExists) throw;
    }
    if (common::clearStale(platform, newName)) return common::holdNew(platform, newName);
  }
  newName.clear();
  dos::raise(dos::kTooManyFiles, "no free temporary name in " + folder);
}

// A second name for the old output, kept until the new file is durable in
// its place; for file systems that cannot exchange two names.
std::string linkBackup(dos::Platform& platform, const std::string& outputName) {
  const std::string folder = folderOf(outputName);
  for (int n = 0; n < 1000; ++n) {
    std::string backup = folder + numberedName("DMOLD", n);
    try {
      platform.link(outputName, backup);
      return backup;
    } catch (const dos::DosError& error) {
      if (error.number != dos::kFileAlreadyExists) throw;
    }
    if (common::clearStale(platform, backup)) {
      platform.link(outputName, backup);
      return backup;
    }
  }
  dos::raise(dos::kTooManyFiles, "no free temporary name in " + folder);
}

// A backup that a run stopped between linking and replacing left behind is
// a second name of the output itself, which the output's lock would hold
// against clearing it later: it goes before the output is locked.
void clearStaleBackup(dos::Platform& platform, const std::string& outputName) {
  const std::string backup = folderOf(outputName) + numberedName("DMOLD", 0);
  if (!platform.exists(backup)) return;
  try {
    common::clearStale(platform, backup);
  } catch (const dos::DosError&) {
    // Not a plain leftover: a backup is only made when it is needed, and
    // the name is looked at again then.
  }
}

void removeQuietly(dos::Platform& platform, const std::string& dosSpec) {
  try {
    platform.remove(dosSpec);
  } catch (const dos::DosError&) {
    // A leftover only costs room; the next run clears it.
  }
}

// Puts the finished, synced new file in the output's place. The output's
// name holds a whole file at every moment: the old one until the names are
// exchanged in one step, the new one after. The old file goes only once the
// folder is on the disk; until then a failure puts it back.
void replaceOutput(dos::Platform& platform, const std::string& newName, const std::string& outputName,
                   bool outputThere) {
  if (!outputThere) {
    platform.rename(newName, outputName);
    try {
      platform.syncFolder(outputName);
    } catch (const dos::DosError&) {
      try {
        platform.rename(outputName, newName);
      } catch (const dos::DosError&) {
      }
      throw;
    }
    return;
  }
  std::string oldName = newName;  // after the exchange, the old file's name
  std::string backup;
  try {
    platform.exchange(newName, outputName);
  } catch (const dos::DosError& error) {
    if (error.number != dos::kIllegalFunctionCall) throw;
    // No exchange here: the old file keeps a second name while the new one
    // replaces it in one step.
    backup = linkBackup(platform, outputName);
    try {
      platform.replace(newName, outputName);
    } catch (const dos::DosError&) {
      removeQuietly(platform, backup);
      throw;
    }
    oldName = backup;
  }
  try {
    platform.syncFolder(outputName);
  } catch (const dos::DosError&) {
    try {
      if (backup.empty())
        platform.exchange(newName, outputName);
      else
        platform.replace(backup, outputName);
    } catch (const dos::DosError&) {
    }
    throw;
  }
  removeQuietly(platform, oldName);
}

void reportError(DefmorphRun& run, int code, const dos::DosError* cause) {
  showStatus(run.console, failureMessage(run.step, code, run.request.versionIndex));
  // The same failure for a caller that does not watch the screen: the file
  // the failed operation named, else the file of the step.
  std::string dosSpec = run.step < 3000 ? run.request.inputName : run.request.outputName;
  if (cause != nullptr && !cause->dosSpec.empty()) dosSpec = cause->dosSpec;
  const std::string reason = cause != nullptr ? common::errorReason(*cause) : common::errorReason(code);
  run.platform->writeDiagnostic(common::diagnosticLine(kProgramName, run.platform->hostName(dosSpec), reason, code));
}

// Steps 1000 to 5000. True when the output was written; false after a
// reported failure.
bool convertFiles(DefmorphRun& run) {
  dos::Platform& platform = *run.platform;
  dos::TextReader reader;
  dos::TextWriter writer;
  common::HeldFile output, newFile;
  std::string newName;
  auto cleanUp = [&] {
    // After a failure: nothing half-written may stay behind.
    try {
      if (reader.handle != 0) dos::closeTextReader(reader);
    } catch (const dos::DosError&) {
    }
    try {
      if (writer.handle != 0) dos::closeTextWriter(writer);
    } catch (const dos::DosError&) {
    }
    if (newFile.lockId != 0) removeQuietly(platform, newName);
    common::release(platform, newFile);
    common::release(platform, output);
  };
  int code = 0;
  try {
    run.step = 1000;
    reader = dos::openTextReader(platform, run.request.inputName);

    run.step = 1010;
    common::putAt(run.console, 10, 9, "READING DATA....");
    common::present(run.console);
    readOldConfig(reader, run.request.versionIndex, run.config, run.old);
    dos::closeTextReader(reader);
    reader = dos::TextReader{};

    run.step = 1020;
    common::putAt(run.console, 11, 9, "CONVERTING DATA...");
    common::present(run.console);
    convertItems(run.config, run.old, run.request.versionIndex, run.step);

    run.step = 3000;
    // The output is only moved into place at the end, so what would stop its
    // creation (a folder of that name, a bad name, a missing folder) is
    // looked for now, while the failure is still one of creating it. An
    // existing output stays locked against other runs until the new file
    // has taken its place, and lends the new file its permissions and owner.
    clearStaleBackup(platform, run.request.outputName);
    output = common::holdExisting(platform, run.request.outputName);
    newFile = createNewFile(platform, run.request.outputName, newName);
    if (output.handle != 0) {
      platform.copyIdentity(output.handle, newFile.handle);
      platform.close(output.handle);
      output.handle = 0;
    }
    writer.platform = &platform;
    writer.handle = newFile.handle;
    newFile.handle = 0;  // the writer closes it
    common::putAt(run.console, 12, 9, "WRITING DATA...");
    common::present(run.console);

    writeConfig173(writer, run.config, run.step);

    run.step = 5000;
    platform.sync(writer.handle);
    dos::closeTextWriter(writer);
    writer = dos::TextWriter{};
    replaceOutput(platform, newName, run.request.outputName, output.lockId != 0);
    common::release(platform, newFile);
    common::release(platform, output);
    common::putAt(run.console, 13, 9, "FINISHED.");
    common::putText(run.console, "\r");
    common::moveTo(run.console, 22, 1);
    return true;
  } catch (const dos::DosError& error) {
    code = error.number;
    cleanUp();
    reportError(run, code, &error);
    return false;
  } catch (const std::bad_alloc&) {
    code = kOutOfMemory;
  } catch (const std::exception&) {
    code = dos::kIllegalFunctionCall;
  }
  cleanUp();
  reportError(run, code, nullptr);
  return false;
}

}  // namespace

std::string versionName(int versionIndex) {
  return std::string(kVersionTable.substr(static_cast<size_t>(6 * versionIndex - 5), 5));
}

StartMode parseCommandLine(std::string_view tail, ConversionRequest& request, TokenState& tokens) {
  size_t start = tail.find_first_not_of(' ');
  const std::string line = common::upperCase(start == std::string_view::npos ? "" : tail.substr(start));
  if (line.empty()) return StartMode::interactive;

  std::string word = nextToken(tokens, line, " ");
  if (word.empty()) return StartMode::rejected;
  request.inputName = word;

  word = nextToken(tokens, "", " ");
  if (word.size() < 4) return StartMode::rejected;
  request.versionText = word;

  size_t at = kVersionTable.find(" " + word + " ");
  if (at == std::string_view::npos) return StartMode::rejected;
  request.versionIndex = static_cast<int>(at / 6) + 1;

  word = nextToken(tokens, "", " ");
  if (word.empty()) return StartMode::rejected;
  request.outputName = word;
  return StartMode::batch;
}

int versionIndexOfAnswer(std::string_view answer) {
  if (answer.size() != 5) return 0;
  size_t at = kVersionTable.find(common::upperCase(answer));
  if (at == std::string_view::npos) return 0;
  return static_cast<int>(at / 6) + 1;  // position K from 1: (K - 1) / 6 + 1
}

std::string failureMessage(int step, int code, int versionIndex) {
  if (step == 1000) return "ERROR: COULD NOT OPEN INPUT FILE - EXECUTION CANCELLED";
  if (step == 1010) return "ERROR READING FILE (Probably not version " + versionName(versionIndex) + ")";
  if (step == 3000) return "ERROR: COULD NOT OPEN OUTPUT FILE - EXECUTION CANCELLED";
  if (step >= 4000 && step <= 5000) return "ERROR: COULD NOT WRITE OUTPUT FILE - EXECUTION CANCELLED";
  return "ERROR " + common::formatInteger(code) + " OCCURRED IN LINE " + common::formatInteger(step) +
         " - EXECUTION CANCELLED";
}

int runDefmorph(dos::Platform& platform, const std::vector<std::string>& arguments) {
  DefmorphRun run;
  run.platform = &platform;
  common::consoleOpen(run.console, platform, common::ScreenKind::fullScreen, 25);
  common::clearScreen(run.console);
  common::setCursorVisible(run.console, false);

  std::string tail;
  for (const std::string& word : arguments) tail += (tail.empty() ? "" : " ") + word;
  run.startMode = parseCommandLine(tail, run.request, run.tokens);

  showTitle(run);
  bool keyboardOpen = true;
  switch (run.startMode) {
    case StartMode::interactive:
      keyboardOpen = waitAnyKey(run, "Press any key to continue");
      break;
    case StartMode::rejected:
      keyboardOpen = waitAnyKey(run, "ERROR IN INPUT PARAMETERS -  Press any key to continue");
      break;
    case StartMode::batch:
      batchPause(platform);
      break;
  }

  bool confirmed = false;
  if (keyboardOpen) {
    showEntryScreen(run);
    bool askNow = run.startMode != StartMode::batch;
    if (!askNow) {
      common::putAt(run.console, 4, kFieldColumn, run.request.inputName);
      common::putAt(run.console, 5, kFieldColumn, run.request.versionText);
      common::putAt(run.console, 6, kFieldColumn, run.request.outputName);
    }
    // A refused confirmation asks all three fields again, after a batch start too.
    while (!confirmed) {
      if (askNow && !askFields(run)) break;
      askNow = true;
      if (!confirm(run, confirmed)) break;
    }
  }
  // The end of the keyboard ends the run before anything is written.
  const bool written = confirmed && convertFiles(run);
  common::consoleClose(run.console);
  if (!confirmed)
    platform.writeDiagnostic(std::string(kProgramName) +
                             ": input ended before an entry was confirmed; nothing was converted");
  // 0 only when the output file was written.
  return written ? 0 : 1;
}

}  // namespace confconvert
