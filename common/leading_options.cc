/*
 * Reads the Linux options in front of a DOS command tail. The plain reader looks only at the first
 * word. The report-only reader takes its options in any order until "--" or the first word it does
 * not know. handleLeadingOptions picks the reader from ProgramInfo::reportOnlyOptions. It then
 * prints a refusal on standard error (status 2), prints help or version on standard output (status
 * 0, or 1 when the flush fails), or strips the consumed words and lets the program run. Three
 * ProgramInfo constants carry each program's name, version and help.
 */
#include "common/leading_options.h"

#include <cstdio>

namespace common {

namespace {

LeadingOptions readReportOnlyOptions(const std::vector<std::string>& arguments) {
  LeadingOptions options;
  bool logToGiven = false;
  size_t i = 0;
  for (; i < arguments.size(); ++i) {
    const std::string& word = arguments[i];
    // Help and version win wherever they stand among the options. They return with consumed 0, so
    // handleLeadingOptions removes nothing for them.
    if (word == "-h" || word == "--help") {
      options.action = LeadingAction::help;
      return options;
    }
    if (word == "-V" || word == "--version") {
      options.action = LeadingAction::version;
      return options;
    }
    // "--" is counted in consumed and ends the options, so a word after it stays in the tail. For
    // example, {"--log-to","/tmp/x.log","-n","--","-n"} consumes 4 words.
    if (word == "--") {
      ++i;
      break;
    }
    if (word == "-n" || word == "--dry-run") {
      options.reportOnly = true;
    } else if (word == "--json") {
      options.json = true;
    } else if (word == "--log-to") {
      // "--log-to" as the last word is refused at once, with consumed still 0.
      if (i + 1 == arguments.size()) {
        options.refusal = "--log-to needs a FILE";
        return options;
      }
      options.logTo = arguments[++i];
      logToGiven = true;
    } else if (word.rfind("--log-to=", 0) == 0) {
      options.logTo = word.substr(9);
      logToGiven = true;
    } else {
      // Any other word, one that starts with "-" included, begins the tail; i is not advanced past
      // it.
      break;
    }
  }
  options.consumed = i;
  // "--log-to=" with nothing after it gives an empty logTo and is refused here.
  if (logToGiven && options.logTo.empty()) options.refusal = "--log-to needs a FILE";
  // This check runs after the empty-file check, so without -n its message replaces "--log-to needs
  // a FILE".
  if ((options.json || logToGiven) && !options.reportOnly)
    options.refusal = "--json and --log-to belong to a report-only run: add -n (--dry-run); nothing was run";
  return options;
}

}  // namespace

LeadingOptions readLeadingOptions(const std::vector<std::string>& arguments, bool reportOnlyOptions) {
  if (reportOnlyOptions) return readReportOnlyOptions(arguments);
  LeadingOptions options;
  // No words means a plain run with nothing consumed.
  if (arguments.empty()) return options;
  const std::string& word = arguments.front();
  // Only these exact spellings count: "-H", "-v" and "-help" start the tail.
  if (word == "-h" || word == "--help") options.action = LeadingAction::help;
  if (word == "-V" || word == "--version") options.action = LeadingAction::version;
  // Only "--" itself is consumed, so {"--","--help"} runs with the tail "--help".
  if (word == "--") options.consumed = 1;
  return options;
}

std::optional<int> handleLeadingOptions(std::vector<std::string>& arguments, const ProgramInfo& program,
                                        LeadingOptions* given) {
  const LeadingOptions options = readLeadingOptions(arguments, program.reportOnlyOptions);
  std::string text;
  switch (options.action) {
    case LeadingAction::run:
      // A refusal is only ever set while the action is still run, so it is checked here alone.
      if (!options.refusal.empty()) {
        std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(program.name.size()), program.name.data(),
                     options.refusal.c_str());
        return 2;
      }
      // consumed never exceeds the number of words, since the loop stops at arguments.size().
      arguments.erase(arguments.begin(), arguments.begin() + static_cast<std::ptrdiff_t>(options.consumed));
      // given is written only on a run, never for help, version or a refusal.
      if (given != nullptr) *given = options;
      return std::nullopt;
    case LeadingAction::help:
      text = program.help;
      break;
    case LeadingAction::version:
      // The version line reads "NAME VERSION", for example "bx-sweep 3.1".
      text = std::string(program.name) + " " + std::string(program.version) + "\n";
      break;
  }
  std::fwrite(text.data(), 1, text.size(), stdout);
  // A failed flush turns the exit status into 1, so a broken output pipe is reported.
  return std::fflush(stdout) == 0 ? 0 : 1;
}

// Each help fits one 80x25 screen with the shell's prompt below it.
const ProgramInfo kBxSweepInfo{"bx-sweep", "3.1",
                               R"(Usage: bx-sweep [-h|-V] [-n] [--] 'FILESPEC /GROUP1[/GROUP2[/GROUP3]]'
       bx-sweep [-n] [--] 'NAME.CTL'   (a control file: one Command a line)
Purges the host's message file (MSG:) or users file (USR:). The DOS command
tail is turned into capitals; options are found anywhere in their group as
plain substrings, so put every option of GROUP1 after the command word,
separated by blanks, and quote the whole tail for the shell.

Scan only, writing nothing:       bx-sweep 'MSGS /MSG:SCAN PIP ABORT'
Purge killed and old messages:    bx-sweep 'MSGS /MSG:DELD30 LOG'
  ... and delete the backup:      bx-sweep 'MSGS /MSG:DELD30 K LOG'
Purge users idle over 90 days, keep those at level 10 or less (locked out)
and at 100 and up (exempt):       bx-sweep 'USERS /USR:DELD90 LOG/10/100'

GROUP1: DELD### age in days  K delete the backup  NO abort when space is short
        PIP pack in place  LOG append to b-sweep.log  REMOTE plain console
        MSG: only: SCAN  ABORT  RCVR  EXPM####  EXPR#####  IN (node records)
Not what it seems: '/MSG: /DELD30 /K' runs no age purge and keeps the backup;
KEEP holds K, NOTE holds NO, LOGIN holds IN.
-n, --dry-run: all in memory, no file written; the log lines and a report of
what would go follow on stdout (--json: as JSON Lines; --log-to FILE: the log).
Files: FILESPEC.new while building, FILESPEC.old the backup, b-sweep.log.
Exit status: 0 done, 1 a Command failed, 2 the tail or a control line unusable.
DOSDRIVES='C=/srv/bbs;D=/mnt/files' maps DOS drives to folders.
Full manual: man bx-sweep   (-h, --help: this help; -V, --version: the version)
)",
                               true};

// No fourth value is given, so reportOnlyOptions stays false and only the first word is read;
// kListweftInfo below is the same.
const ProgramInfo kDefmorphInfo{"defmorph", "17.3",
                                R"(Usage: defmorph [-h|--help] [-V|--version] [--] [INPUT VERSION OUTPUT]
Converts the host's configuration file from an earlier version to version
17.3. Without words it asks for the three facts on its entry screen; with
all three it shows them and asks "Is everything correct (Y or N)?" before it
touches any file.

VERSION is one of 14.1D 15.1A 15.1B 15.1C 16.1A 17.1A 17.1B 17.1C 17.1D 17.2A
17.2B (any case). INPUT and OUTPUT are DOS file names; the same name for both
replaces the old file with the converted one.

Example:   defmorph OLD.CFG 17.2B NEW.CFG

Exit status: 0 the output was written, 1 otherwise.
DOSDRIVES='C=/srv/bbs' maps DOS drives to folders; DOSSCREEN=plain asks for
plain line output instead of the 80x25 screen.
Full manual: man defmorph
)"};

const ProgramInfo kListweftInfo{"listweft", "1.0",
                                R"(Usage: listweft [-h|--help] [-V|--version] [--] [/B] [CONFIGFILE]
Builds the host's index files FIDX.DEF and LIDX.DEF from DOS directory
listings and file lists, as its configuration file (LISTWEFT.CFG by default)
directs. /B runs without the question "A to abort, anything else runs?".

LISTWEFT.CFG lines:  /WRITEMODE=REPLACE or ADD     /NAMEFILE=FIDX.DEF
                     /LOCATIONFILE=LIDX.DEF        /FILESPEC=C:\FILES\*.*
                     /FILEDIR=C:\LISTS\FILES.LST   (* starts a comment)

Example:   listweft /B C:\BBS\LISTWEFT.CFG

Each directory is listed in the DOS DIR layout into the work file IDX.$$$ in
the current folder, which stays there after the run.
Exit status: 0 built (or answered A), 1 stopped on an error or no config.
Full manual: man listweft
)"};

}  // namespace common
