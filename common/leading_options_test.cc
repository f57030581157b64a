#include "common/leading_options.h"

#include <gtest/gtest.h>

namespace common {
namespace {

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
    EXPECT_EQ(options.action, c.action) << (c.words.empty() ? "(none)" : c.words[0]);
    EXPECT_EQ(options.consumed, c.consumed) << (c.words.empty() ? "(none)" : c.words[0]);
  }
}

TEST(LeadingOptions, RunLeavesTheCommandTailWithoutTheEndMark) {
  std::vector<std::string> words{"--", "-X", "/MSG:"};
  EXPECT_FALSE(handleLeadingOptions(words, kBxSweepInfo).has_value());
  EXPECT_EQ(words, (std::vector<std::string>{"-X", "/MSG:"}));
}

}  // namespace
}  // namespace common
