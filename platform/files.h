// Record files and text files on top of the platform's byte files.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace dos {

// A file of fixed-length records numbered from 1, without a header.
struct RecordFile {
  Platform* platform = nullptr;
  int handle = 0;  // 0: not open
  int recordLength = 128;
  std::string dosSpec;
};

// Opens (readWrite: created when missing) a record file.
RecordFile openRecordFile(Platform& platform, std::string_view dosSpec, int recordLength,
                          OpenMode mode = OpenMode::readWrite);
void closeRecordFile(RecordFile& file);  // no-op when not open
// Record `number` (from 1). Past the end: a record of NUL bytes (a partial last
// record is NUL-filled). Number below 1: error 63. Not open: error 52.
std::string readRecord(RecordFile& file, int64_t number);
// The same into `record`, whose room is reused: a pass reads without allocating.
void readRecord(RecordFile& file, int64_t number, std::string& record);
// Writes `bytes` (cut or NUL-padded to the record length) as record `number`.
void writeRecord(RecordFile& file, int64_t number, std::string_view bytes);
uint64_t fileBytes(RecordFile& file);

// A text file read line by line, streaming.
struct TextReader {
  Platform* platform = nullptr;
  int handle = 0;
  uint64_t offset = 0;  // file offset of buffer[0]
  std::string buffer;
  size_t position = 0;  // next byte in buffer
  bool atEnd = false;   // nothing more in the file after buffer
};

TextReader openTextReader(Platform& platform, std::string_view dosSpec);  // 53 when missing
void closeTextReader(TextReader& reader);
// Next byte (0-255) or -1 at end of file.
int readByte(TextReader& reader);
int peekByte(TextReader& reader);
// Next line without its end (CR LF, or a lone LF, or a lone CR). Returns false
// at end of file when no byte is left. A last line without an end is returned.
bool readLine(TextReader& reader, std::string& line);
// The same as a view: into the reader's buffer when the line lies whole in
// it, else into `spill`. Valid until the next call on the reader.
bool readLine(TextReader& reader, std::string_view& line, std::string& spill);

// A text file written sequentially.
struct TextWriter {
  Platform* platform = nullptr;
  int handle = 0;
  uint64_t offset = 0;
};

TextWriter openTextWriter(Platform& platform, std::string_view dosSpec, OpenMode mode);  // create or append
void closeTextWriter(TextWriter& writer);  // flushes; errors surface here too
void writeText(TextWriter& writer, std::string_view text);
void writeLine(TextWriter& writer, std::string_view text);  // text + CR LF

}  // namespace dos
