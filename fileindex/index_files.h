// The index files while a run builds them: both files open for writing
// records, their counts, the table of location texts and the location that
// the next name record carries. Records are written one by one as they are
// found; nothing but the location texts is held in memory.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "common/console.h"
#include "fileindex/index_records.h"
#include "platform/files.h"
#include "platform/platform.h"

namespace fileindex {

// Slots 0 to 999: slot 0 holds the empty text and is never filled, slot i the
// text of location number i, and while a search runs the slot just behind the
// last location holds the text searched for.
using LocationTable = std::array<std::string, kMaxLocations + 1>;

struct IndexFiles {
  dos::RecordFile nameFile;
  dos::RecordFile locationFile;
  // Counts never wrap: a name file may hold any number of records.
  int64_t nameCount = 0;
  int64_t locationCount = 0;
  int currentLocation = 0;  // the location of the next name record
  LocationTable table;
  std::string nameRecord;      // record buffers, CR LF (and ".") set once
  std::string locationRecord;
};

// A run that needs more locations than the table and the number field hold.
// Everything written before it stays in the files.
struct LocationLimitError : std::runtime_error {
  explicit LocationLimitError(const std::string& message) : std::runtime_error(message) {}
};

// Add mode, before openIndexFiles: prints "Loading existing locations...",
// fills slot i from line i of the location file, then prints the count and
// " locations loaded". A missing file throws DosError 53 before anything is
// printed; a file of more than 999 lines throws LocationLimitError.
void loadLocations(IndexFiles& index, dos::Platform& platform, common::Console& console,
                   std::string_view locationFile);

// Opens (creating when absent) the name file with 18-byte and the location file
// with 66-byte records; the counts are the lengths divided by the record
// length, rounded to the nearest whole number (halves to even). `afresh`
// (replace mode) empties files that are still there.
void openIndexFiles(IndexFiles& index, dos::Platform& platform, std::string_view nameFile,
                    std::string_view locationFile, bool afresh = false);

// Makes the location with this exact text current, adding it to the table and
// writing its location record when it is new. LocationLimitError when a new
// location would be number 1000.
void lookupLocation(IndexFiles& index, std::string_view location);

// Appends one name record carrying currentLocation.
void writeNameRecord(IndexFiles& index, std::string_view name);

// Hands what is written so far to the disk, so that a failure held back by
// the file layer surfaces now.
void flushIndexFiles(IndexFiles& index);

// Closes both files (flushing them); safe when they are not open.
void closeIndexFiles(IndexFiles& index);

// The record count for a file length: length / recordLength rounded half to even.
int64_t roundedCount(uint64_t length, uint64_t recordLength);

}  // namespace fileindex
