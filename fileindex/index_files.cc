#include "fileindex/index_files.h"

#include "common/numbers.h"

namespace fileindex {

namespace {

std::string limitMessage() {
  return "Too many locations: an index holds at most " + std::to_string(kMaxLocations);
}

void writeLine(common::Console& console, std::string_view text) {
  common::putText(console, text);
  common::putText(console, "\r");
}

}  // namespace

int64_t roundedCount(uint64_t length, uint64_t recordLength) {
  const uint64_t whole = length / recordLength;
  const uint64_t rest = length % recordLength;
  const uint64_t twice = rest * 2;
  if (twice > recordLength || (twice == recordLength && whole % 2 == 1)) {
    return static_cast<int64_t>(whole + 1);
  }
  return static_cast<int64_t>(whole);
}

void loadLocations(IndexFiles& index, dos::Platform& platform, common::Console& console,
                   std::string_view locationFile) {
  dos::TextReader reader = dos::openTextReader(platform, locationFile);
  writeLine(console, "Loading existing locations...");
  int64_t lines = 0;
  std::string line;
  try {
    while (dos::readLine(reader, line)) {
      if (lines == kMaxLocations) throw LocationLimitError(limitMessage());
      ++lines;
      index.table[static_cast<size_t>(lines)] = locationFromLine(line);
    }
  } catch (...) {
    dos::closeTextReader(reader);
    throw;
  }
  dos::closeTextReader(reader);
  writeLine(console, common::formatInteger(lines) + " locations loaded");
}

void openIndexFiles(IndexFiles& index, dos::Platform& platform, std::string_view nameFile,
                    std::string_view locationFile, bool afresh) {
  // Replace mode has deleted both files, ignoring failures; a file that would
  // not go is emptied here, so the old records are never continued as new.
  const dos::OpenMode mode = afresh ? dos::OpenMode::create : dos::OpenMode::readWrite;
  index.nameFile =
      dos::openRecordFile(platform, nameFile, static_cast<int>(kNameRecordLength), mode);
  index.locationFile =
      dos::openRecordFile(platform, locationFile, static_cast<int>(kLocationRecordLength), mode);
  index.nameCount = roundedCount(dos::fileBytes(index.nameFile), kNameRecordLength);
  index.locationCount = roundedCount(dos::fileBytes(index.locationFile), kLocationRecordLength);
  encodeNameRecord(index.nameRecord, "", 0);
  encodeLocationRecord(index.locationRecord, "");
}

void lookupLocation(IndexFiles& index, std::string_view location) {
  // Every entry of one directory after the first costs this one comparison.
  if (index.table[static_cast<size_t>(index.currentLocation)] == location) return;

  int64_t found = 0;
  if (index.locationCount < kMaxLocations) {
    // The text itself stands behind the last location, so the search needs
    // no bound test and always stops.
    const size_t sentinel = static_cast<size_t>(index.locationCount + 1);
    index.table[sentinel] = location;
    size_t slot = 1;
    while (index.table[slot] != location) ++slot;
    found = static_cast<int64_t>(slot);
  } else {
    // A full table leaves no slot for the sentinel: search with a bound, and
    // refuse a new location rather than write a number the field cannot hold.
    for (size_t slot = 1; slot <= static_cast<size_t>(kMaxLocations); ++slot) {
      if (index.table[slot] == location) {
        found = static_cast<int64_t>(slot);
        break;
      }
    }
    if (found == 0) throw LocationLimitError(limitMessage());
  }

  if (found <= index.locationCount) {
    index.currentLocation = static_cast<int>(found);
    return;
  }
  const int64_t number = index.locationCount + 1;
  encodeLocationRecord(index.locationRecord, location);
  dos::writeRecord(index.locationFile, number, index.locationRecord);
  index.locationCount = number;
  index.currentLocation = static_cast<int>(number);
}

void writeNameRecord(IndexFiles& index, std::string_view name) {
  encodeNameRecord(index.nameRecord, name, index.currentLocation);
  dos::writeRecord(index.nameFile, index.nameCount + 1, index.nameRecord);
  ++index.nameCount;
}

void flushIndexFiles(IndexFiles& index) {
  index.nameFile.platform->flush(index.nameFile.handle);
  index.locationFile.platform->flush(index.locationFile.handle);
}

void closeIndexFiles(IndexFiles& index) {
  // Close both even when the first one reports a late write failure.
  try {
    dos::closeRecordFile(index.nameFile);
  } catch (...) {
    index.nameFile.handle = 0;
    try {
      dos::closeRecordFile(index.locationFile);
    } catch (...) {
      index.locationFile.handle = 0;
    }
    throw;
  }
  dos::closeRecordFile(index.locationFile);
}

}  // namespace fileindex
