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
#include <unordered_map>

#include "common/console.h"
#include "common/held_files.h"
#include "fileindex/index_records.h"
#include "platform/files.h"
#include "platform/platform.h"

namespace fileindex {

// Slots 0 to 999: slot 0 holds the empty text and is never filled, slot i the
// text of location number i.
using LocationTable = std::array<std::string, kMaxLocations + 1>;

// Looked up by a text view, without making a string of it.
struct TextHash {
  using is_transparent = void;
  size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

struct IndexFiles {
  dos::RecordFile nameFile;
  dos::RecordFile locationFile;
  // Counts never wrap: a name file may hold any number of records.
  int64_t nameCount = 0;
  int64_t locationCount = 0;
  int currentLocation = 0;  // the location of the next name record
  LocationTable table;
  // The first slot of each text among slots 1 to slotsIndexed, so that a
  // new directory costs no search through every location before it.
  std::unordered_map<std::string, int, TextHash, std::equal_to<>> slotOf;
  int slotsIndexed = 0;
  std::string nameRecord;      // record buffers, CR LF (and ".") set once
  int nameRecordLocation = 0;  // the location number that nameRecord holds
  std::string locationRecord;
  // The index files under their own names, locked for the run.
  common::HeldFile nameHeld, locationHeld;
  // Replace mode builds each file under a temporary name in its folder and
  // moves it to its own name at the end; empty in add mode.
  std::string nameTarget, locationTarget;
  common::HeldFile nameTemporary, locationTemporary;
};

// The temporary names of the index files being rebuilt, in the folders of
// their own names. Beginning with "." they are host files that no DOS
// listing shows, so a run that lists their folder does not index them.
inline constexpr std::string_view kNameTemporary = ".LWNAME.$$$";
inline constexpr std::string_view kLocationTemporary = ".LWLOC.$$$";

// A run that needs more locations than the table and the number field hold.
// Everything written before it stays in the files.
struct LocationLimitError : std::runtime_error {
  explicit LocationLimitError(const std::string& message) : std::runtime_error(message) {}
};

// Add mode, before openIndexFiles: prints "Loading existing locations...",
// fills slot i from line i of the location file, then prints the count and
// " locations loaded". A missing file throws DosError 53 before anything is
// printed; a file of more than 999 lines throws LocationLimitError.
void loadLocations(IndexFiles& index, dos::Platform& platform, common::Console& console, std::string_view locationFile);

// Opens (creating when absent) the name file with 18-byte and the location file
// with 66-byte records; the counts are the lengths divided by the record
// length, rounded to the nearest whole number (halves to even). `afresh`
// (replace mode) empties files that are still there.
void openIndexFiles(IndexFiles& index, dos::Platform& platform, std::string_view nameFile,
                    std::string_view locationFile, bool afresh = false);

// Add mode, before loadLocations: locks the location file when it is there
// (70 when another run holds it).
void holdLocationFile(IndexFiles& index, dos::Platform& platform, std::string_view locationFile);

// Add mode: openIndexFiles, then locks what holdLocationFile did not.
void openIndexFilesToAdd(IndexFiles& index, dos::Platform& platform, std::string_view nameFile,
                         std::string_view locationFile);

// Replace mode, in place of deleting the index files and opening them: locks
// both files under their own names (an absent one is created empty, as a
// rebuilt index stands in its folder from the start) and opens two empty
// files under the temporary names, created exclusively (a stale one that a
// stopped run left is removed; a link or anything but a regular file
// there is refused with 75). The counts start at 0.
void openIndexFilesToReplace(IndexFiles& index, dos::Platform& platform, std::string_view nameFile,
                             std::string_view locationFile);

// The end of a run that went well: both files put on the disk and closed;
// in replace mode each rebuilt file then takes its own name in one step,
// and the folders are put on the disk. The locks go.
void finishIndexFiles(IndexFiles& index, dos::Platform& platform);

// The end of a run that failed: both files closed, and in replace mode the
// records written so far moved to the files' own names, as a run that
// writes in place would leave them. Never throws; the locks go.
void abandonIndexFiles(IndexFiles& index, dos::Platform& platform);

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
