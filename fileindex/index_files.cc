#include "fileindex/index_files.h"

#include <algorithm>

#include "common/numbers.h"
#include "common/text.h"

namespace fileindex {

namespace {

std::string limitMessage() { return "Too many locations: an index holds at most " + std::to_string(kMaxLocations); }

void writeLine(common::Console& console, std::string_view text) {
  common::putText(console, text);
  common::putText(console, "\r");
}

// Whether two DOS file specifications name one file, as the DOS layer
// matches names: ignoring case.
bool sameFile(dos::Platform& platform, std::string_view a, std::string_view b) {
  return common::upperCase(platform.hostName(a)) == common::upperCase(platform.hostName(b));
}

// The folder part of a DOS file specification: up to its last \, / or :.
std::string folderOf(std::string_view dosSpec) {
  const size_t end = dosSpec.find_last_of("\\/:");
  return end == std::string_view::npos ? std::string() : std::string(dosSpec.substr(0, end + 1));
}

// Locks a file under its own name, creating it empty when absent.
common::HeldFile holdTarget(dos::Platform& platform, std::string_view dosSpec) {
  common::HeldFile held;
  held.handle = platform.open(dosSpec, dos::OpenMode::readWrite);
  try {
    held.lockId = platform.lock(held.handle);
    platform.close(held.handle);
  } catch (...) {
    common::release(platform, held);
    throw;
  }
  held.handle = 0;
  return held;
}

void closeQuietly(dos::RecordFile& file) {
  try {
    dos::closeRecordFile(file);
  } catch (const dos::DosError&) {
    file.handle = 0;
  }
}

void syncFolderQuietly(dos::Platform& platform, const std::string& dosSpec) {
  try {
    platform.syncFolder(dosSpec);
  } catch (const dos::DosError&) {
  }
}

void releaseAll(IndexFiles& index, dos::Platform& platform) {
  for (common::HeldFile* held : {&index.nameHeld, &index.locationHeld, &index.nameTemporary, &index.locationTemporary})
    common::release(platform, *held);
  index.nameTarget.clear();
  index.locationTarget.clear();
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
  index.nameFile = dos::openRecordFile(platform, nameFile, static_cast<int>(kNameRecordLength), mode);
  index.locationFile = dos::openRecordFile(platform, locationFile, static_cast<int>(kLocationRecordLength), mode);
  index.nameCount = roundedCount(dos::fileBytes(index.nameFile), kNameRecordLength);
  index.locationCount = roundedCount(dos::fileBytes(index.locationFile), kLocationRecordLength);
  encodeNameRecord(index.nameRecord, "", 0);
  index.nameRecordLocation = 0;
  encodeLocationRecord(index.locationRecord, "");
}

void holdLocationFile(IndexFiles& index, dos::Platform& platform, std::string_view locationFile) {
  index.locationHeld = common::holdExisting(platform, locationFile);
  if (index.locationHeld.handle != 0) platform.close(index.locationHeld.handle);
  index.locationHeld.handle = 0;
}

void openIndexFilesToAdd(IndexFiles& index, dos::Platform& platform, std::string_view nameFile,
                         std::string_view locationFile) {
  openIndexFiles(index, platform, nameFile, locationFile);
  if (index.locationHeld.lockId == 0) index.locationHeld.lockId = platform.lock(index.locationFile.handle);
  if (!sameFile(platform, nameFile, locationFile)) index.nameHeld.lockId = platform.lock(index.nameFile.handle);
}

void openIndexFilesToReplace(IndexFiles& index, dos::Platform& platform, std::string_view nameFile,
                             std::string_view locationFile) {
  const bool oneFile = sameFile(platform, nameFile, locationFile);
  index.nameHeld = holdTarget(platform, nameFile);
  if (!oneFile) index.locationHeld = holdTarget(platform, locationFile);

  const std::string nameTemporary = folderOf(nameFile) + std::string(kNameTemporary);
  index.nameTemporary = common::holdFresh(platform, nameTemporary);
  index.nameFile =
      dos::RecordFile{&platform, index.nameTemporary.handle, static_cast<int>(kNameRecordLength), nameTemporary};
  index.nameTemporary.handle = 0;  // the record file closes it
  index.nameTarget = std::string(nameFile);
  std::string locationTemporary = nameTemporary;
  int locationHandle = 0;
  if (oneFile) {
    // One file under both names holds both kinds of record, as it would in place.
    locationHandle = platform.open(nameTemporary, dos::OpenMode::readWrite);
  } else {
    locationTemporary = folderOf(locationFile) + std::string(kLocationTemporary);
    index.locationTemporary = common::holdFresh(platform, locationTemporary);
    locationHandle = index.locationTemporary.handle;
    index.locationTemporary.handle = 0;
    index.locationTarget = std::string(locationFile);
  }
  index.locationFile =
      dos::RecordFile{&platform, locationHandle, static_cast<int>(kLocationRecordLength), locationTemporary};
  index.nameCount = 0;
  index.locationCount = 0;
  encodeNameRecord(index.nameRecord, "", 0);
  index.nameRecordLocation = 0;
  encodeLocationRecord(index.locationRecord, "");
}

void lookupLocation(IndexFiles& index, std::string_view location) {
  // Every entry of one directory after the first costs this one comparison.
  if (index.table[static_cast<size_t>(index.currentLocation)] == location) return;

  // The first of the slots 1 to locationCount (at most the table's last)
  // that holds the text.
  const int searched = static_cast<int>(std::min<int64_t>(index.locationCount, kMaxLocations));
  for (; index.slotsIndexed < searched; ++index.slotsIndexed) {
    const int slot = index.slotsIndexed + 1;
    index.slotOf.emplace(index.table[static_cast<size_t>(slot)], slot);
  }
  const auto known = index.slotOf.find(location);
  if (known != index.slotOf.end()) {
    index.currentLocation = known->second;
    return;
  }
  // A full table has no room, and the number field none for number 1000.
  if (index.locationCount >= kMaxLocations) throw LocationLimitError(limitMessage());

  const int64_t number = index.locationCount + 1;
  index.table[static_cast<size_t>(number)] = location;
  encodeLocationRecord(index.locationRecord, location);
  dos::writeRecord(index.locationFile, number, index.locationRecord);
  index.locationCount = number;
  index.currentLocation = static_cast<int>(number);
}

void writeNameRecord(IndexFiles& index, std::string_view name) {
  // The number field stays from the record before while the location does.
  if (index.nameRecord.size() == kNameRecordLength && index.nameRecordLocation == index.currentLocation) {
    putNameField(index.nameRecord, name);
  } else {
    encodeNameRecord(index.nameRecord, name, index.currentLocation);
    index.nameRecordLocation = index.currentLocation;
  }
  dos::writeRecord(index.nameFile, index.nameCount + 1, index.nameRecord);
  ++index.nameCount;
}

void flushIndexFiles(IndexFiles& index) {
  index.nameFile.platform->flush(index.nameFile.handle);
  index.locationFile.platform->flush(index.locationFile.handle);
}

void finishIndexFiles(IndexFiles& index, dos::Platform& platform) {
  // On the disk before the run says it is done, and before a rebuilt file
  // takes the place of the old one.
  platform.sync(index.nameFile.handle);
  platform.sync(index.locationFile.handle);
  closeIndexFiles(index);
  // The location file first: a name record never stands in place before the
  // location record it carries the number of.
  if (!index.locationTarget.empty()) {
    platform.replace(index.locationFile.dosSpec, index.locationTarget);
    platform.syncFolder(index.locationTarget);
  }
  if (!index.nameTarget.empty()) {
    platform.replace(index.nameFile.dosSpec, index.nameTarget);
    platform.syncFolder(index.nameTarget);
  }
  releaseAll(index, platform);
}

void abandonIndexFiles(IndexFiles& index, dos::Platform& platform) {
  closeQuietly(index.nameFile);
  closeQuietly(index.locationFile);
  const std::pair<const std::string*, const std::string*> moves[] = {
      {&index.locationFile.dosSpec, &index.locationTarget}, {&index.nameFile.dosSpec, &index.nameTarget}};
  for (const auto& [temporary, target] : moves) {
    if (target->empty()) continue;
    try {
      platform.replace(*temporary, *target);
      syncFolderQuietly(platform, *target);
    } catch (const dos::DosError&) {
      try {
        platform.remove(*temporary);
      } catch (const dos::DosError&) {
      }
    }
  }
  releaseAll(index, platform);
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
