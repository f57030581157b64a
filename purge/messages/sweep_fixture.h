// A fixture for the tests of the steps around the purge pass (exclusions,
// scan, expansion, recovery, node records): a message file and text files on
// the fake platform, bx-sweep run on them in remote output on 12-12-2026, and
// its console lines.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/fake_platform.h"
#include "purge/bx_sweep.h"
#include "purge/messages/message_file.h"
#include "purge/messages/test_message_file.h"

namespace purge {

inline std::string padded(std::string text, size_t width) {
  text.resize(width, ' ');
  return text;
}

class SweepTest : public ::testing::Test {
 protected:
  dos::FakePlatform fake;
  TestMessageFile messages;
  std::string original;  // the message file as the run found it

  void SetUp() override { fake.clock = dos::DateTime{2026, 12, 12, 10, 0, 0, 0}; }

  // An active message from `sender` to `addressee` whose subject starts with
  // `subjectFirst`; returns its index.
  size_t addMessageFrom(const std::string& sender, const std::string& addressee, const std::string& date = "12-12-26",
                        char subjectFirst = 'H', int count = 2) {
    size_t i = messages.addMessage(count, date);
    std::string& header = messages.area[messages.headerIndex[i]];
    header.replace(kSenderField.offset, kSenderField.width, padded(sender, kSenderField.width));
    header.replace(kAddresseeField.offset, kAddresseeField.width, padded(addressee, kAddresseeField.width));
    header[kSubjectFirstField.offset] = subjectFirst;
    return i;
  }
  // A text file of lines, each ended by CR LF.
  void addTextFile(const std::string& name, const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    file(name) = text;
  }
  void writeMessageFile(const std::string& name = "MSGS") {
    original = messages.bytes();
    file(name) = original;
  }

  // Runs "MSGS /MSG:<group1> REMOTE/<group2>" on the message file as the
  // script built it; the console lines after the purge banner.
  std::vector<std::string> sweep(const std::string& group1, const std::string& group2 = "") {
    writeMessageFile();
    return afterBanner(run("MSGS /MSG:" + group1 + " REMOTE/" + group2));
  }
  // Runs the Commands of a control file, each in remote output; all console
  // lines after the start screen.
  std::vector<std::string> sweepAll(const std::vector<std::string>& commands) {
    writeMessageFile();
    addTextFile("RUN.CTL", commands);
    std::vector<std::string> lines = run("RUN.CTL /REMOTE");
    return std::vector<std::string>(lines.begin() + std::min<size_t>(lines.size(), kStartScreenLines), lines.end());
  }
  // The whole run of a command tail, as lines ended by CR LF.
  std::vector<std::string> run(const std::string& tail) {
    fake.output.clear();
    runBxSweep(fake, {tail});
    std::vector<std::string> lines;
    size_t at = 0;
    for (size_t end; (end = fake.output.find("\r\n", at)) != std::string::npos; at = end + 2)
      lines.push_back(fake.output.substr(at, end - at));
    if (at < fake.output.size()) lines.push_back(fake.output.substr(at));
    return lines;
  }
  // The lines after the nth purge banner (from 1) and its empty line.
  static std::vector<std::string> afterBanner(const std::vector<std::string>& lines, int nth = 1) {
    auto banner = lines.begin();
    for (int n = 0; n < nth && banner != lines.end(); ++n) {
      if (n > 0) ++banner;
      banner =
          std::find_if(banner, lines.end(), [](const std::string& line) { return line.rfind("Purging  ", 0) == 0; });
    }
    EXPECT_NE(banner, lines.end()) << "purge banner " << nth;
    if (banner == lines.end()) return lines;
    return std::vector<std::string>(banner + 2, lines.end());
  }
  // The lines from the first that starts with `start` on, `count` of them.
  static std::vector<std::string> from(const std::vector<std::string>& lines, const std::string& start, size_t count) {
    auto first =
        std::find_if(lines.begin(), lines.end(), [&](const std::string& line) { return line.rfind(start, 0) == 0; });
    EXPECT_NE(first, lines.end()) << start;
    size_t left = static_cast<size_t>(lines.end() - first);
    return std::vector<std::string>(first, first + static_cast<std::ptrdiff_t>(std::min(count, left)));
  }
  // The first `count` lines (fewer when there are fewer).
  static std::vector<std::string> head(const std::vector<std::string>& lines, size_t count) {
    const auto end = lines.begin() + static_cast<std::ptrdiff_t>(std::min(count, lines.size()));
    return std::vector<std::string>(lines.begin(), end);
  }
  static bool contains(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }

  std::string& file(const std::string& name = "MSGS") { return fake.files[dos::FakePlatform::normalise(name)]; }
  bool hasFile(const std::string& name) { return fake.files.count(dos::FakePlatform::normalise(name)) != 0; }
  std::string record(int n, const std::string& name = "MSGS") {
    return file(name).substr(static_cast<size_t>(n - 1) * kMessageRecordBytes, kMessageRecordBytes);
  }
  int records(const std::string& name = "MSGS") { return static_cast<int>(file(name).size() / kMessageRecordBytes); }
  int count(Field field, const std::string& name = "MSGS") { return readCountField(record(1, name), field); }
  std::string log() { return hasFile("B-SWEEP.LOG") ? file("B-SWEEP.LOG") : ""; }
  bool logged(const std::string& line) { return log().find(line + "\r\n") != std::string::npos; }

  // A name as the listings show it: 9 blanks and the name padded to 31.
  static std::string listedName(const std::string& name) { return std::string(9, ' ') + padded(name, 31); }
  static std::string listedNumber(const std::string& number) { return std::string(13, ' ') + number; }

  static constexpr size_t kStartScreenLines = 16;
};

}  // namespace purge
