/*
 * Builds an IndexConfig: readCommandTail first, which may rename configFile, then readConfig opens
 * that file and hands each line to readConfigLine. A later line replaces an earlier value of a
 * single-valued key, while /FILESPEC= and /FILEDIR= append.
 */
#include "fileindex/index_config.h"

#include "common/text.h"
#include "platform/files.h"

namespace fileindex {

// Checked for emptiness first, since a /WRITEMODE= line with no value leaves writeMode empty.
bool replaceMode(const IndexConfig& config) { return !config.writeMode.empty() && config.writeMode[0] == 'R'; }

void readCommandTail(IndexConfig& config, std::string_view tail) {
  // A tail of blanks only gives empty text, so configFile keeps its default.
  const size_t start = tail.find_first_not_of(' ');
  std::string text = common::upperCase(start == std::string_view::npos ? "" : tail.substr(start));
  const size_t batchMark = text.find("/B");
  if (batchMark != std::string::npos) {
    config.batch = true;
    // Only the first "/B" is cut out: "/B/B" leaves "/B" as the file name.
    text.erase(batchMark, 2);
  }
  // "LISTWEFT.CFG /B" leaves a blank behind the name; a name never ends in one.
  text = common::trimBlanks(text);
  if (!text.empty()) config.configFile = text;
}

void readConfigLine(IndexConfig& config, std::string_view line) {
  if (line.empty() || line[0] == '*') return;
  const std::string text = common::upperCase(line);
  const auto valueAfter = [&text](std::string_view key, std::string& value) {
    // The key must begin at column 1, so a line with a blank in front matches no key.
    if (text.compare(0, key.size(), key) != 0) return false;
    value = common::trimBlanks(std::string_view(text).substr(key.size()));
    return true;
  };
  std::string value;
  if (valueAfter("/WRITEMODE=", value)) {
    config.writeMode = value;
  } else if (valueAfter("/NAMEFILE=", value)) {
    config.nameFile = value;
  } else if (valueAfter("/LOCATIONFILE=", value)) {
    config.locationFile = value;
  } else if (valueAfter("/FILESPEC=", value)) {
    config.fileSpecs.push_back(value);
  } else if (valueAfter("/FILEDIR=", value)) {
    config.fileLists.push_back(value);
  }
}

void readConfig(IndexConfig& config, dos::Platform& platform) {
  dos::TextReader reader = dos::openTextReader(platform, config.configFile);
  // The reader is closed on any exception before it is rethrown, so a failed read does not leave
  // the file open.
  try {
    std::string line;
    while (dos::readLine(reader, line)) readConfigLine(config, line);
  } catch (...) {
    dos::closeTextReader(reader);
    throw;
  }
  dos::closeTextReader(reader);
}

}  // namespace fileindex
