/*
 * Builds two ways of using a platform byte file: fixed-length records addressed by number, and
 * text read in 64 KiB chunks or written in sequence. Each helper works on a plain struct holding
 * the Platform pointer, a handle (0 when not open) and its own position, and passes an explicit
 * offset to every platform read and write. The text reader keeps a window of the file in its
 * buffer and slides it forward when used up; both readLine forms share that window.
 */
#include "platform/files.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <bit>
#include <cstring>

namespace dos {

namespace {

constexpr size_t kTextChunk = 64 * 1024;
// Record numbers beyond this are refused like those below 1: their offsets
// would leave any file size the host can hold.
constexpr int64_t kMaxRecordNumber = 2'147'483'647;

[[noreturn, gnu::cold, gnu::noinline]] void refuseRecord(const RecordFile& file, int64_t number) {
  if (file.handle == 0) raise(kBadFileNumber, file.dosSpec);
  raise(kBadRecordNumber, file.dosSpec + " record " + std::to_string(number));
}

// Small enough to be inlined into each record call; the refusals lie apart.
uint64_t recordOffset(const RecordFile& file, int64_t number) {
  if (file.handle == 0 || number < 1 || number > kMaxRecordNumber) refuseRecord(file, number);
  // The number is at least 1 here, so number - 1 is never negative. At most 2^31 - 1 records of at
  // most 2^31 - 1 bytes stay below 2^62, inside uint64_t. Record 3 of length 4 starts at 8.
  return static_cast<uint64_t>(number - 1) * static_cast<uint64_t>(file.recordLength);
}

// Only called once the window is used up, so adding the old buffer's length moves the offset to
// the first unread byte. Returns false once the end was seen or a read brings nothing: a file of
// exactly 64 KiB gets 0 on the second read.
bool fill(TextReader& reader) {
  if (reader.atEnd) return false;
  reader.offset += reader.buffer.size();
  reader.buffer.resize(kTextChunk);
  size_t got = reader.platform->read(reader.handle, reader.offset, reader.buffer.data(), kTextChunk);
  reader.buffer.resize(got);
  reader.position = 0;
  if (got < kTextChunk) reader.atEnd = true;  // a short read is the end of the file
  return got > 0;
}

// The first CR or LF in [start, stop), or stop: sixteen bytes a step where
// the processor compares them at once, the rest byte by byte.
const char* lineEnd(const char* start, const char* stop) {
  const char* at = start;
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  while (stop - at >= 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    // Each compare sets a byte to all ones where it matches. The OR joins CR and LF matches, and
    // movemask packs one bit per byte, so bit i stands for at[i].
    const int found = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, lf)));
    // The lowest set bit is the first match: a mask of 0b100 means at + 2.
    if (found != 0) return at + std::countr_zero(static_cast<unsigned>(found));
    at += 16;
  }
#endif
  while (at != stop && *at != '\r' && *at != '\n') ++at;
  return at;
}

}  // namespace

RecordFile openRecordFile(Platform& platform, std::string_view dosSpec, int recordLength, OpenMode mode) {
  if (recordLength < 1) raise(kIllegalFunctionCall, "record length");
  RecordFile file;
  file.platform = &platform;
  file.recordLength = recordLength;
  file.dosSpec = std::string(dosSpec);
  file.handle = onFile(file.dosSpec, [&] { return platform.open(dosSpec, mode); });
  return file;
}

void closeRecordFile(RecordFile& file) {
  if (file.handle == 0) return;
  int handle = file.handle;
  file.handle = 0;  // closed even when the last flush fails
  onFile(file.dosSpec, [&] { file.platform->close(handle); });
}

std::string readRecord(RecordFile& file, int64_t number) {
  std::string record;
  readRecord(file, number, record);
  return record;
}

void readRecord(RecordFile& file, int64_t number, std::string& record) {
  uint64_t offset = recordOffset(file, number);
  record.resize(static_cast<size_t>(file.recordLength));
  const size_t got =
      onFile(file.dosSpec, [&] { return file.platform->read(file.handle, offset, record.data(), record.size()); });
  // Bytes the read did not reach become NUL instead of keeping an earlier record's. Record 2 of
  // length 4 in "ABCDEF" gets 2 bytes, giving "EF" and two NULs; past the end got is 0 and all of
  // it is NUL.
  std::fill(record.begin() + static_cast<std::ptrdiff_t>(std::min(got, record.size())), record.end(), '\0');
}

void writeRecord(RecordFile& file, int64_t number, std::string_view bytes) {
  uint64_t offset = recordOffset(file, number);
  const size_t length = static_cast<size_t>(file.recordLength);
  onFile(file.dosSpec, [&] {
    // Long input is cut by writing only the first `length` bytes without a copy. Short input is
    // copied and NUL-padded, so every write covers the whole record.
    if (bytes.size() >= length) {
      file.platform->write(file.handle, offset, bytes.data(), length);
    } else {
      std::string record(bytes);
      record.resize(length, '\0');
      file.platform->write(file.handle, offset, record.data(), length);
    }
  });
}

uint64_t fileBytes(RecordFile& file) {
  if (file.handle == 0) raise(kBadFileNumber, file.dosSpec);
  return onFile(file.dosSpec, [&] { return file.platform->size(file.handle); });
}

TextReader openTextReader(Platform& platform, std::string_view dosSpec) {
  TextReader reader;
  reader.platform = &platform;
  reader.handle = onFile(std::string(dosSpec), [&] { return platform.open(dosSpec, OpenMode::read); });
  return reader;
}

void closeTextReader(TextReader& reader) {
  if (reader.handle == 0) return;
  int handle = reader.handle;
  reader.handle = 0;
  reader.buffer.clear();
  reader.position = 0;
  reader.atEnd = true;
  reader.platform->close(handle);
}

int peekByte(TextReader& reader) {
  if (reader.handle == 0) raise(kBadFileNumber, "text read");
  if (reader.position >= reader.buffer.size() && !fill(reader)) return -1;
  // Cast through unsigned char so byte 0xFF comes back as 255, not as the -1 that means end of
  // file.
  return static_cast<unsigned char>(reader.buffer[reader.position]);
}

int readByte(TextReader& reader) {
  int byte = peekByte(reader);
  if (byte >= 0) ++reader.position;
  return byte;
}

bool readLine(TextReader& reader, std::string& line) {
  line.clear();
  // Testing for a first byte up front tells end of file (false) apart from an empty line (true,
  // nothing appended).
  if (peekByte(reader) < 0) return false;
  for (;;) {
    if (reader.position >= reader.buffer.size() && !fill(reader)) return true;
    // Take the run of ordinary bytes in one step.
    const char* start = reader.buffer.data() + reader.position;
    const char* stop = reader.buffer.data() + reader.buffer.size();
    const char* end = std::find_if(start, stop, [](char c) { return c == '\r' || c == '\n'; });
    line.append(start, end);
    reader.position += static_cast<size_t>(end - start);
    // No CR or LF in the rest of the window, so the bytes taken belong to a longer line: refill
    // and continue it. If the refill finds nothing, the last line had no ending and still counts.
    if (end == stop) continue;
    int ending = readByte(reader);
    // CR then LF is one ending, so "b\r\r\n" gives "b" and then an empty line. The peek may refill
    // the window, which is harmless because the line is already copied.
    if (ending == '\r' && peekByte(reader) == '\n') readByte(reader);
    return true;
  }
}

bool readLine(TextReader& reader, std::string_view& line, std::string& spill) {
  if (reader.handle != 0 && reader.position < reader.buffer.size()) {
    const char* start = reader.buffer.data() + reader.position;
    const char* stop = reader.buffer.data() + reader.buffer.size();
    const char* end = lineEnd(start, stop);
    // A CR that ends the buffer may have its LF in the next fill, which the
    // view cannot outlive: that line goes the long way.
    if (end != stop && !(*end == '\r' && end + 1 == stop)) {
      line = std::string_view(start, static_cast<size_t>(end - start));
      // Consumes the ending too: two bytes for CR LF, one for a lone CR or LF. end[1] is in range
      // because a CR in the last byte was sent the long way.
      reader.position += line.size() + (*end == '\r' && end[1] == '\n' ? 2 : 1);
      return true;
    }
  }
  // A line reaching the end of the window, or split across chunks, is gathered in spill and the
  // view points at spill.
  if (!readLine(reader, spill)) return false;
  line = spill;
  return true;
}

TextWriter openTextWriter(Platform& platform, std::string_view dosSpec, OpenMode mode) {
  TextWriter writer;
  writer.platform = &platform;
  writer.handle = onFile(std::string(dosSpec), [&] { return platform.open(dosSpec, mode); });
  if (mode == OpenMode::append) writer.offset = platform.size(writer.handle);
  return writer;
}

void closeTextWriter(TextWriter& writer) {
  if (writer.handle == 0) return;
  int handle = writer.handle;
  writer.handle = 0;
  // The handle is cleared first, so the writer counts as closed whatever happens. A failed flush
  // still closes the handle, ignores any error from that close, and rethrows the flush error.
  try {
    writer.platform->flush(handle);
  } catch (...) {
    try {
      writer.platform->close(handle);
    } catch (...) {
    }
    throw;
  }
  writer.platform->close(handle);
}

void writeText(TextWriter& writer, std::string_view text) {
  if (writer.handle == 0) raise(kBadFileNumber, "text write");
  // The offset moves on only after the write returns, so a failed write leaves it in place.
  writer.platform->write(writer.handle, writer.offset, text.data(), text.size());
  writer.offset += text.size();
}

void writeLine(TextWriter& writer, std::string_view text) {
  std::string line;
  line.reserve(text.size() + 2);
  line.append(text);
  // Text and CR LF go to the platform in one write, not two.
  line.append("\r\n");
  writeText(writer, line);
}

}  // namespace dos
