/*
 * Sends run output to the console, the status row and the log file, running each write through
 * guarded with the output trap. setOutputMode must run first, since it chooses between the remote
 * and local writers and sets the line end. openLog writes a header of time stamp, command tail and
 * Command fields, then sets the first interrupt note through noteInterrupt; closeLog clears the
 * note before closing the file.
 */
#include "purge/core/output.h"

#include <cstdio>

#include "common/console.h"
#include "platform/files.h"
#include "purge/core/options.h"
#include "purge/core/trap.h"

namespace purge {

namespace {

void emit(RunState& state, std::string_view bytes) {
  if (state.output.remote)
    common::putRemote(state.console, bytes);
  else
    common::putText(state.console, bytes);
}

std::string twoDigits(int value) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", value);
  return text;
}

}  // namespace

void setOutputMode(RunState& state, std::string_view group1) {
  state.output.remote = hasKeyword(group1, "REMOTE");
  state.output.lineEnd = state.output.remote ? "\r\n" : "\r";
}

void consoleLine(RunState& state, std::string_view text) {
  guarded(DriverTrap{state}, DriverTrap::output, [&] {
    std::string line(text);
    line += state.output.lineEnd;
    emit(state, line);
  });
}

void consoleText(RunState& state, std::string_view text) {
  guarded(DriverTrap{state}, DriverTrap::output, [&] { emit(state, text); });
}

void consoleBatch(RunState& state, std::string_view text, std::string_view shown) {
  guarded(DriverTrap{state}, DriverTrap::output, [&] {
    if (state.output.remote)
      common::putRemote(state.console, text, shown);
    else
      common::putText(state.console, text);
  });
}

std::string backStep(const RunState& state, size_t length) {
  // Remote output returns to the start of the line with a carriage return; local output steps back
  // one character per back-step, so `length` must match the text to be erased.
  if (state.output.remote) return "\r";
  return std::string(length, static_cast<char>(common::kBackStep));
}

void statusLine(RunState& state, std::string_view text) {
  guarded(DriverTrap{state}, DriverTrap::output, [&] { common::putStatusRow(state.console, text); });
}

void logLine(RunState& state, std::string_view text) {
  // The report entry is filled even when the log file is closed, so a report sees every log line.
  if (state.reportLog != nullptr && !state.reportLog->empty()) state.reportLog->back().append(text).push_back('\n');
  if (!state.output.logOpen) return;
  // Each line goes to the file at once: a run that is killed keeps its log
  // up to the kill.
  guarded(DriverTrap{state}, DriverTrap::output, [&] {
    dos::writeLine(state.output.logFile, text);
    state.platform->flush(state.output.logFile.handle);
  });
}

void noteInterrupt(RunState& state, PurgedFileState fileState) {
  if (!state.output.logOpen) return;
  const std::string& name = state.command.fileSpec;
  std::string line;
  switch (fileState) {
    case PurgedFileState::untouched:
      line = "-- Run interrupted:  " + name + "  left as it was --";
      break;
    case PurgedFileState::changing:
      line = "-- Run interrupted:  " + name + "  was being changed in place and may be part-packed --";
      break;
    case PurgedFileState::purged:
      line = "-- Run interrupted:  " + name + "  was purged before it --";
      break;
  }
  guarded(DriverTrap{state}, DriverTrap::output,
          [&] { state.platform->setInterruptNote(state.output.logFile.handle, line); });
}

std::string logTimeStamp(const dos::DateTime& now) {
  // Round to the nearest second, carrying into minutes and hours; the date
  // stays the day the run started.
  int seconds = now.hour * 3600 + now.minute * 60 + now.second + (now.hundredths >= 50 ? 1 : 0);
  seconds %= 24 * 3600;
  return twoDigits(seconds / 3600) + ":" + twoDigits(seconds / 60 % 60) + ":" + twoDigits(seconds % 60) + " ON " +
         twoDigits(now.month) + "-" + twoDigits(now.day) + "-" + std::to_string(now.year);
}

void openLog(RunState& state) {
  bool opened = guarded(DriverTrap{state}, DriverTrap::driver, [&] {
    state.output.logFile = dos::openTextWriter(*state.platform, kLogFileName, dos::OpenMode::append);
  });
  // If the file cannot be opened, logOpen stays false and logLine writes nothing to the file.
  if (!opened) return;
  // logOpen is set before the header so that logLine writes it, and noteInterrupt, which needs
  // logOpen, comes last.
  state.output.logOpen = true;
  const Command& command = state.command;
  std::string stamp;
  // If the clock read fails, the stamp stays empty and an empty first line is logged.
  guarded(DriverTrap{state}, DriverTrap::driver, [&] { stamp = logTimeStamp(state.platform->now()); });
  logLine(state, stamp);
  logLine(state, state.commandTail);
  logLine(state, command.fileSpec + " /" + command.group1 + " /" + command.group2 + " /" + command.group3);
  noteInterrupt(state, PurgedFileState::untouched);
}

void closeLog(RunState& state) {
  // Clearing logOpen first keeps lines raised while closing from going to the log being closed; a
  // zero handle means no file was opened.
  state.output.logOpen = false;
  if (state.output.logFile.handle == 0) return;
  guarded(DriverTrap{state}, DriverTrap::run, [&] { state.platform->setInterruptNote(0, {}); });
  guarded(DriverTrap{state}, DriverTrap::run, [&] { dos::closeTextWriter(state.output.logFile); });
  state.output.logFile = dos::TextWriter{};
}

}  // namespace purge
