#include "fileindex/dir_listing.h"

#include <algorithm>
#include <cstdio>

#include "common/diagnostics.h"
#include "common/held_files.h"
#include "common/text.h"
#include "platform/dos_error.h"
#include "platform/files.h"

namespace fileindex {

namespace {

std::string rightJustified(std::string text, size_t width) {
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

std::string stamp(const dos::DateTime& t) {
  const int hour12 = t.hour % 12 == 0 ? 12 : t.hour % 12;
  char text[32];
  std::snprintf(text, sizeof text, "%2d-%02d-%02d  %2d:%02d%c", t.month % 100, t.day % 100, t.year % 100, hour12 % 100,
                t.minute % 100, t.hour < 12 ? 'a' : 'p');
  return text;
}

bool fitsEightThree(std::string_view name) {
  const size_t dot = name.find('.');
  if (dot == std::string_view::npos) return name.size() >= 1 && name.size() <= 8;
  const std::string_view extension = name.substr(dot + 1);
  return dot >= 1 && dot <= 8 && extension.size() >= 1 && extension.size() <= 3 &&
         extension.find('.') == std::string_view::npos;
}

// The errors of a file specification that names nothing: no such folder, file,
// name form or drive. DIR shows such a file specification as an empty listing.
bool namesNothing(int number) {
  return number == dos::kFileNotFound || number == dos::kPathNotFound || number == dos::kBadFileName ||
         number == dos::kDiskNotReady;
}

std::string listingLine(std::string nameColumns, const std::string& sizeColumn, const dos::DateTime& modified) {
  // Columns 1 to 12 hold the name; a longer one still ends at a blank.
  nameColumns.resize(std::max<size_t>(nameColumns.size(), 12), ' ');
  return nameColumns + ' ' + sizeColumn + "  " + stamp(modified);
}

// A single file named without wildcards: list its folder and keep that name.
bool listSingleFile(dos::Platform& platform, std::string_view dosSpec, dos::DirListing& listing) {
  if (dosSpec.find_first_of("*?") != std::string_view::npos || !platform.exists(dosSpec)) return false;
  const size_t cut = dosSpec.find_last_of("\\/:");
  const std::string folder = cut == std::string_view::npos ? "" : std::string(dosSpec.substr(0, cut + 1));
  const std::string name = common::upperCase(dosSpec.substr(cut == std::string_view::npos ? 0 : cut + 1));
  listing = platform.listDirectory(folder + "*");
  std::erase_if(listing.entries, [&name](const dos::DirEntry& entry) { return common::upperCase(entry.name) != name; });
  return true;
}

}  // namespace

std::string dirEntryLine(const dos::DirEntry& entry) {
  const std::string name = common::upperCase(entry.name);
  const bool unusable = name.empty() || name[0] == '.' || std::any_of(name.begin(), name.end(), [](char c) {
                          const auto byte = static_cast<unsigned char>(c);
                          return byte < 32 || byte == 127 || c == ' ' || c == '\\' || c == '/';
                        });
  if (unusable) return {};

  std::string nameColumns;
  if (fitsEightThree(name)) {
    const size_t dot = name.find('.');
    nameColumns = name.substr(0, dot);
    nameColumns.resize(9, ' ');
    if (dot != std::string::npos) nameColumns += name.substr(dot + 1);
  } else {
    nameColumns = name;
  }
  const std::string sizeColumn = entry.isDirectory ? "   <DIR>  " : rightJustified(std::to_string(entry.size), 10);
  return listingLine(nameColumns, sizeColumn, entry.modified);
}

void writeDirListing(dos::Platform& platform, std::string_view dosSpec, std::string_view workFile) {
  dos::DirListing listing;
  bool found = true;
  try {
    listing = platform.listDirectory(dosSpec);
  } catch (const dos::DosError& error) {
    if (!namesNothing(error.number)) throw;
    found = false;
  }
  bool singleFile = false;
  if (!found) {
    try {
      found = singleFile = listSingleFile(platform, dosSpec, listing);
    } catch (const dos::DosError& error) {
      if (!namesNothing(error.number)) throw;
    }
  }

  // In name order as the DOS names read, whatever order the host keeps.
  std::stable_sort(listing.entries.begin(), listing.entries.end(), [](const dos::DirEntry& a, const dos::DirEntry& b) {
    return common::upperCase(a.name) < common::upperCase(b.name);
  });

  // Made afresh each time: the listing before is removed, and a link or
  // anything but a plain file under the name is refused, never followed.
  common::HeldFile work = common::holdFresh(platform, workFile);
  dos::TextWriter writer{&platform, work.handle, 0};
  work.handle = 0;  // the writer closes it
  try {
    const char drive = found && !listing.dosFolder.empty() ? listing.dosFolder[0] : platform.currentDrive();
    dos::writeLine(writer, "");
    dos::writeLine(writer, std::string(" Volume in drive ") + drive + " has no label");
    int64_t count = 0;
    int64_t files = 0;  // entries of the listing itself, "." and ".." not counted
    if (found) {
      dos::writeLine(writer, " Directory of " + listing.dosFolder);
      dos::writeLine(writer, "");
      // The root has no "." and ".." entries; every other folder has both.
      const bool root = !listing.dosFolder.empty() && listing.dosFolder.back() == '\\';
      const bool wholeFolder = !singleFile && dosSpec.find_first_of("*?") == std::string_view::npos;
      if (!root && wholeFolder) {
        const dos::DateTime when = platform.now();
        dos::writeLine(writer, listingLine(".", "   <DIR>  ", when));
        dos::writeLine(writer, listingLine("..", "   <DIR>  ", when));
        count += 2;
      }
      for (const dos::DirEntry& entry : listing.entries) {
        const std::string line = dirEntryLine(entry);
        if (line.empty()) {
          // A name no listing line can hold (blanks, control characters)
          // stays out of the index; a caller is told. Hidden names (a
          // leading ".") are not files of the host's and pass in silence.
          if (!entry.name.empty() && entry.name[0] != '.') {
            const std::string where = listing.dosFolder.empty() || listing.dosFolder.back() == '\\'
                                          ? listing.dosFolder
                                          : listing.dosFolder + "\\";
            common::reportWarning(platform, "listweft", platform.hostName(where + entry.name),
                                  "left out of the index: no directory line can carry its name");
          }
          continue;
        }
        dos::writeLine(writer, line);
        ++count;
        ++files;
      }
    } else {
      dos::writeLine(writer, "");
    }
    if (files == 0)
      common::reportWarning(platform, "listweft", std::string(dosSpec), "the directory specification matched no file");
    const uint64_t free = found ? platform.freeBytes(listing.dosFolder) : 0;
    dos::writeLine(writer, rightJustified(std::to_string(count), 9) + " File(s)" +
                               rightJustified(std::to_string(free), 12) + " bytes free");
  } catch (...) {
    try {
      dos::closeTextWriter(writer);
    } catch (...) {
    }
    common::release(platform, work);
    throw;
  }
  try {
    dos::closeTextWriter(writer);
  } catch (...) {
    common::release(platform, work);
    throw;
  }
  common::release(platform, work);
}

}  // namespace fileindex
