// One "MSG:" Command: purgeMessages and the state of its run.
//
// The run reads its options, runs the optional scan, expansion and recovery
// steps, loads the exclusions, lets the driver prepare the rebuild, and makes
// the purge pass: every message of the area is kept or purged; survivors are
// copied byte for byte through a 127-record buffer into the new file, or
// packed towards the front of the same file; the rest is blanked, the new
// nextFreeRecord stored, and the new file put in place of the old one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "purge/core/run_state.h"
#include "purge/messages/message_file.h"

namespace purge {

inline constexpr int kCopyBufferSlots = 127;
// A message's line on the screen and in the log: this start, the header's
// shown number (kShownNumberField), then what befell it; a removed message's
// line goes on with kMessagePurgedText and the reason.
inline constexpr std::string_view kMessageLineStart = "Msg #";
inline constexpr std::string_view kMessagePurgedText = "          Purged...";
inline constexpr int64_t kInputBlockRecords = 2048;

// One valid message found by a scan.
struct ScanEntry {
  int16_t msgNumber = 0;
  int16_t headerRecord = 0;
  int16_t msgStatus = 0;
};

struct MessagePurge {
  ControlCounts control;
  std::string controlRecord;  // record 1 as last read by readControl

  // Options of the Command.
  bool scanRequested = false;
  bool expandMessages = false;
  int16_t newMaxMessages = 0;
  bool expandRecords = false;
  int16_t newTotalRecords = 0;
  bool recoverKilled = false;
  int specialChar = 0;

  // The scan.
  std::vector<ScanEntry> scanTable;
  int tableCount = 0, activeCount = 0, killedCount = 0;

  // The purge pass. Record numbers are kept wider than 16 bits so that no
  // sum of a record number and a record count can wrap.
  int64_t inRecord = 0;
  int64_t outRecord = 0;
  dos::RecordFile* outFile = nullptr;  // the new file; the message file when packing in place
  std::string copyBuffer;              // kCopyBufferSlots records, slot 1 first
  int bufferNext = 1;                  // next free slot; 1 means empty
  int64_t retainedCount = 0;
  int64_t purgedCount = 0;
  std::string purgeReason;
  std::string ageReason;  // the reason of the age purge, made once for its days
  int ageReasonDays = 0;
  std::string lineText;  // the message's line being shown
  // Copying, the message file is read in blocks of up to kInputBlockRecords
  // records, and each record of the pass is taken from its block.
  std::string inputBlock;
  int64_t blockFirst = 0;    // the record number of the block's first record
  int64_t blockRecords = 0;  // records the block holds; 0: none
  std::string textRecord;    // the record of a kept message last read
  std::string today;         // the day of the pass, "mm-dd-yyyy"
  bool passFailed = false;   // a read or write of the pass failed: it ended there

  // Packing in place: where the buffered records came from, and the free
  // records past the area that hold a whole copy of messages whose new place
  // overlaps their old one while they move.
  struct BufferedMessage {
    int firstSlot = 1;
    int slots = 0;
    int64_t source = 0;     // record the first slot was read from
    int64_t header = 0;     // the message's header record
    bool streamed = false;  // longer than the buffer: it passes in pieces
    bool last = false;      // holds the message's last record
  };
  std::vector<BufferedMessage> buffered;
  int64_t areaEnd = 0;             // the nextFreeRecord the pass started from
  int64_t stageStart = 0;          // the first free record past the area
  int64_t stageRoom = 0;           // whole free records there, up to totalRecords
  std::string stagedOriginals;     // their bytes while a copy stands in them
  std::string areaControl;         // record 1 as it was before the area grew over the copy
  int64_t blankedUpTo = 0;         // records from outRecord to here are blank
  bool streamStaged = false;       // the streamed message has its copy staged
  bool streamHoldsHeader = false;  // its header is written after its last piece
  std::string streamHeader;        // its header, written last at its new place
  int64_t streamDest = 0;          // its new header record
};

// Carries out the "MSG:" Command of the run state, with the groups of its
// Command, on the message file open (and the users file when group3 names
// one). Every error of its own steps
// goes to the message purge's trap; the run always goes on to its end.
void purgeMessages(RunState& state);

// Reads record 1 of the message file into purge.controlRecord and its four counts.
void readControl(RunState& state, MessagePurge& purge);

// The summary's figures, as shown: integers with their sign position, the
// records used and the records per message as single-precision numbers.
std::string summaryLine(const MessagePurge& purge);

// A single-precision value with the sign position: " 3.75", " 450", "-2".
std::string singleText(float value);

}  // namespace purge
