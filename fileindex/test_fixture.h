// Shared verbs of the index tests: a fake disk, files put on it, and the
// index files read back record by record.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "fileindex/index_files.h"
#include "fileindex/index_records.h"
#include "fileindex/listing.h"
#include "platform/fake_platform.h"

namespace fileindex {

// The 16 text bytes of a name record: "GAME.ZIP" and 1 give "GAME.ZIP       1".
inline std::string nameRec(std::string_view name, int location) {
  std::string record;
  encodeNameRecord(record, name, location);
  return record.substr(0, kNameEndOffset);
}

// Text lines joined with CR LF, each line ended.
inline std::string crlf(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

struct IndexFixture : ::testing::Test {
  dos::FakePlatform platform;
  IndexFiles index;
  ListingState state;

  void addFile(std::string_view dosSpec, std::string content) {
    platform.files[dos::FakePlatform::normalise(dosSpec)] = std::move(content);
  }
  bool hasFile(std::string_view dosSpec) { return platform.files.count(dos::FakePlatform::normalise(dosSpec)) != 0; }
  std::string& file(std::string_view dosSpec) { return platform.files[dos::FakePlatform::normalise(dosSpec)]; }
  void openIndex() { openIndexFiles(index, platform, "FIDX.DEF", "LIDX.DEF"); }
  void parse(const std::vector<std::string>& lines, std::string_view dosSpec = "LIST.TXT") {
    addFile(dosSpec, crlf(lines));
    parseListing(state, index, platform, dosSpec);
  }

  // The name records as their 16 text bytes; fails on a record without CR LF.
  std::vector<std::string> names(std::string_view dosSpec = "FIDX.DEF") { return records(dosSpec, kNameRecordLength); }
  // The location texts, blanks behind them dropped; fails on a bad terminator.
  std::vector<std::string> locations(std::string_view dosSpec = "LIDX.DEF") {
    std::vector<std::string> texts;
    for (std::string text : records(dosSpec, kLocationRecordLength)) {
      EXPECT_EQ(text.back(), '.') << text;
      text.pop_back();
      text.erase(text.find_last_not_of(' ') + 1);
      texts.push_back(text);
    }
    return texts;
  }

 private:
  std::vector<std::string> records(std::string_view dosSpec, size_t length) {
    const std::string& bytes = file(dosSpec);
    EXPECT_EQ(bytes.size() % length, 0u) << dosSpec;
    std::vector<std::string> result;
    for (size_t at = 0; at + length <= bytes.size(); at += length) {
      EXPECT_EQ(bytes.substr(at + length - 2, 2), "\r\n") << dosSpec << " at " << at;
      result.push_back(bytes.substr(at, length - 2));
    }
    return result;
  }
};

}  // namespace fileindex
