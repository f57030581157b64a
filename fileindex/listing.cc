#include "fileindex/listing.h"

#include <algorithm>
#include <cstring>

#include "common/text.h"
#include "platform/files.h"

namespace fileindex {

namespace {

constexpr std::string_view kDirectoryMark = "Directory of ";
constexpr size_t kColumnFormWidth = 12;  // the DIR entry columns: name 1-8, blank, extension 10-12

}  // namespace

void stripTrailing(std::string& text, char ch) {
  const size_t keep = text.find_last_not_of(ch);
  text.erase(keep == std::string::npos ? 0 : keep + 1);
}

FileSpecParts splitFileSpec(std::string& dosSpec) {
  FileSpecParts parts;
  dosSpec = common::upperCase(dosSpec);
  stripTrailing(dosSpec, '\\');
  if (dosSpec.empty()) return parts;

  // Positions below count from 0; `nameStart` is where the name begins.
  const size_t lastSlash = dosSpec.rfind('\\');
  const auto slashes = std::count(dosSpec.begin(), dosSpec.end(), '\\');
  size_t nameStart = 0;
  if (lastSlash != std::string::npos) {
    parts.dirPart = dosSpec.substr(0, lastSlash);
    nameStart = lastSlash + 1;
    // One backslash only: keep the root, \NAME gives \ and C:\NAME gives C:\.
    if (slashes == 1) parts.dirPart += '\\';
  } else if (dosSpec.size() >= 2 && dosSpec[1] == ':') {
    parts.dirPart = dosSpec.substr(0, 1);
    nameStart = 2;
  }

  // The extension begins at the first "." of the name, not of the whole
  // file specification: a directory such as C:\V1.2\ must not split a name in it.
  const size_t dot = nameStart <= dosSpec.size() ? dosSpec.find('.', nameStart) : std::string::npos;
  if (dot != std::string::npos) {
    parts.extension = dosSpec.substr(dot + 1, 3);
    parts.baseName = dosSpec.substr(nameStart, dot - nameStart);
  } else if (nameStart <= dosSpec.size()) {
    parts.baseName = dosSpec.substr(nameStart);
  }

  if (parts.dirPart.size() == 1 && parts.dirPart[0] != '\\') parts.dirPart += ':';
  if (parts.dirPart.find('\\') != std::string::npos && parts.dirPart.back() != '\\') {
    parts.dirPart += '\\';
  }
  if (!parts.extension.empty()) parts.extension.insert(0, ".");
  return parts;
}

LineKind classifyLine(std::string_view line, std::string& text) {
  const size_t mark = line.find(kDirectoryMark);
  if (mark != std::string_view::npos) {
    // The rest behind "Directory of", so one blank or several may follow it.
    text = common::trimBlanks(line.substr(mark + kDirectoryMark.size() - 1));
    if (text.find('\\') != std::string::npos && text.back() != '\\') text += '\\';
    return LineKind::directory;
  }
  if (line.empty() || line[0] == ' ' || line[0] == '.') return LineKind::noise;

  const size_t blank = line.find(' ');  // p - 1
  if (blank == std::string_view::npos) {
    text = line;
    return LineKind::entry;
  }
  if (blank < kColumnFormWidth) {
    const std::string_view c = line.substr(0, kColumnFormWidth);
    const bool columnForm =
        c.find('.') == std::string_view::npos && c.size() >= 9 && c[8] == ' ' && (c.size() < 10 || c[9] != ' ');
    if (columnForm) {
      // NAME then blanks then EXT: name, ".", the columns from 10 on, and
      // blanks back up to the width of the columns (GAME.ZIP and four blanks).
      // The name ends at the blank in column 9 or before it.
      text.resize(std::max(blank + 1 + c.size() - 9, c.size()));
      char* form = text.data();
      std::memcpy(form, c.data(), blank);
      form[blank] = '.';
      std::memcpy(form + blank + 1, c.data() + 9, c.size() - 9);
      std::fill(form + blank + 1 + (c.size() - 9), form + text.size(), ' ');
      return LineKind::entry;
    }
  }
  text.assign(line.substr(0, blank));
  return LineKind::entry;
}

std::string_view resolveEntry(IndexFiles& index, std::string& entry) {
  // A plain name, without a backslash or a drive, has no directory part:
  // splitting it would give back the name itself in capitals.
  if (entry.find('\\') == std::string::npos && !(entry.size() >= 2 && entry[1] == ':')) {
    common::upperCaseInPlace(entry);
    return entry;
  }
  FileSpecParts parts = splitFileSpec(entry);
  if (parts.dirPart.empty()) return entry;
  lookupLocation(index, parts.dirPart);
  entry = parts.baseName + parts.extension;
  return entry;
}

void parseListing(ListingState& state, IndexFiles& index, dos::Platform& platform, std::string_view fileName) {
  dos::TextReader reader = dos::openTextReader(platform, fileName);
  try {
    std::string_view line;
    std::string spill;
    std::string text;
    while (dos::readLine(reader, line, spill)) {
      switch (classifyLine(line, text)) {
        case LineKind::noise:
          break;
        case LineKind::directory:
          state.currentDirectory = text;
          lookupLocation(index, state.currentDirectory);
          break;
        case LineKind::entry:
          writeNameRecord(index, resolveEntry(index, text));
          break;
      }
    }
  } catch (...) {
    dos::closeTextReader(reader);
    throw;
  }
  dos::closeTextReader(reader);
}

}  // namespace fileindex
