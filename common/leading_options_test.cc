/*
 * Tests both option readers directly and through handleLeadingOptions. The first table runs the
 * plain reader with its default. The second table runs the report-only reader on orders, "--" and
 * refusals. The last test shows that only kBxSweepInfo strips -n and --json from the words.
 */
#include "common/leading_options.h"

#include <gtest/gtest.h>

namespace common {
namespace {

// readLeadingOptions is called with its default false, so these cases use the first-word reader.
TEST(LeadingOptions, OnlyTheFirstWordCountsAndOnlyTheseSpellings) {
  struct Case {
    std::vector<std::string> words;
    LeadingAction action;
    size_t consumed;
  } cases[] = {
      {{}, LeadingAction::run, 0},
      {{"-h"}, LeadingAction::help, 0},
      {{"--help", "MSGS"}, LeadingAction::help, 0},
      {{"-V"}, LeadingAction::version, 0},
      {{"--version"}, LeadingAction::version, 0},
      {{"--", "--help"}, LeadingAction::run, 1},
      {{"MSGS", "--help"}, LeadingAction::run, 0},
      {{"-H"}, LeadingAction::run, 0},
      {{"-v"}, LeadingAction::run, 0},
      {{"-X", "/MSG:"}, LeadingAction::run, 0},
      {{"-help"}, LeadingAction::run, 0},
  };
  for (const Case& c : cases) {
    LeadingOptions options = readLeadingOptions(c.words);
    // The first word, or "(none)", names the failing case.
    EXPECT_EQ(options.action, c.action) << (c.words.empty() ? "(none)" : c.words[0]);
    EXPECT_EQ(options.consumed, c.consumed) << (c.words.empty() ? "(none)" : c.words[0]);
  }
}

TEST(LeadingOptions, RunLeavesTheCommandTailWithoutTheEndMark) {
  std::vector<std::string> words{"--", "-X", "/MSG:"};
  // kBxSweepInfo uses the report-only reader, which consumes "--" and stops before "-X".
  EXPECT_FALSE(handleLeadingOptions(words, kBxSweepInfo).has_value());
  EXPECT_EQ(words, (std::vector<std::string>{"-X", "/MSG:"}));
}

TEST(LeadingOptions, ReportOnlyOptionsInAnyOrderBeforeTheTail) {
  struct Case {
    std::vector<std::string> words;
    bool reportOnly, json;
    const char* logTo;  // nullptr: none
    size_t consumed;
    const char* refusal;  // "": none
  } cases[] = {
      {{"-n", "MSGS /MSG:"}, true, false, nullptr, 1, ""},
      {{"--json", "--dry-run", "MSGS"}, true, true, nullptr, 2, ""},
      {{"--log-to", "/tmp/x.log", "-n", "--", "-n"}, true, false, "/tmp/x.log", 4, ""},
      {{"--log-to=/tmp/y.log", "-n", "--json", "MSGS"}, true, true, "/tmp/y.log", 3, ""},
      {{"MSGS", "-n"}, false, false, nullptr, 0, ""},
      {{"--json", "MSGS"}, false, true, nullptr, 1, "--json and --log-to belong to a report-only run"},
      {{"--log-to", "F", "MSGS"}, false, false, "F", 2, "--json and --log-to belong to a report-only run"},
      {{"-n", "--log-to"}, true, false, nullptr, 0, "--log-to needs a FILE"},
      {{"-n", "--log-to="}, true, false, "", 2, "--log-to needs a FILE"},
  };
  for (const Case& c : cases) {
    const LeadingOptions options = readLeadingOptions(c.words, true);
    // Every case has at least two words, so words[1] exists.
    SCOPED_TRACE(c.words[0] + " " + c.words[1]);
    EXPECT_EQ(options.action, LeadingAction::run);
    EXPECT_EQ(options.reportOnly, c.reportOnly);
    EXPECT_EQ(options.json, c.json);
    EXPECT_EQ(options.logTo, c.logTo == nullptr ? "" : c.logTo);
    // consumed is compared only for accepted options. A refused case leaves it wherever the reader
    // stopped.
    if (*c.refusal == '\0') {
      EXPECT_EQ(options.consumed, c.consumed);
      EXPECT_EQ(options.refusal, "");
    } else {
      // A prefix match, since the message to use -n continues past the quoted part.
      EXPECT_EQ(options.refusal.rfind(c.refusal, 0), 0u) << options.refusal;
    }
  }
  // Help and version win wherever they stand among the options.
  EXPECT_EQ(readLeadingOptions({"-n", "--help"}, true).action, LeadingAction::help);
}

TEST(LeadingOptions, OnlyBxSweepTakesTheReportOnlyOptions) {
  // For these programs "-n" is a first word like any other, so nothing is consumed and the words
  // stay as given.
  for (const ProgramInfo* program : {&kDefmorphInfo, &kListweftInfo}) {
    std::vector<std::string> words{"-n", "--json", "X"};
    LeadingOptions options;
    EXPECT_FALSE(handleLeadingOptions(words, *program, &options).has_value());
    EXPECT_EQ(words, (std::vector<std::string>{"-n", "--json", "X"})) << program->name;
    // given is still written, because the action is run, and it shows no report-only flag.
    EXPECT_FALSE(options.reportOnly);
  }
  std::vector<std::string> words{"-n", "--json", "MSGS /MSG:"};
  LeadingOptions options;
  // Both "-n" and "--json" are consumed, which leaves only the tail.
  EXPECT_FALSE(handleLeadingOptions(words, kBxSweepInfo, &options).has_value());
  EXPECT_EQ(words, (std::vector<std::string>{"MSGS /MSG:"}));
  EXPECT_TRUE(options.reportOnly && options.json);
}

}  // namespace
}  // namespace common
