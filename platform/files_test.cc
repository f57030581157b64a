/*
 * Tests record files and text readers and writers against a FakePlatform, checking the bytes left
 * in its `files` map under normalised names. The text tests read through two helpers, linesOf with
 * the copying readLine and viewsOf with the view form, and one test requires both to give the same
 * lines for inputs placed around the 64 KiB chunk boundary. Failures come from the fake's fault
 * counters and disk capacity.
 */
#include "platform/files.h"

#include <gtest/gtest.h>

#include "platform/fake_platform.h"
#include "platform/test_faults.h"

namespace dos {
namespace {

struct RecordFiles : ::testing::Test {
  FakePlatform fake;
  // Uses std::map's operator[], so naming an absent key adds an empty file to the fake.
  std::string& content(const char* key) { return fake.files[key]; }
};

TEST_F(RecordFiles, ReadsAndWritesByNumber) {
  RecordFile f = openRecordFile(fake, "c:msgs", 4);
  writeRecord(f, 2, "BBBB");
  EXPECT_EQ(content("C:\\MSGS"), std::string("\0\0\0\0BBBB", 8));  // the gap before is NUL
  writeRecord(f, 1, "AAAAAA");                                     // cut to the length
  writeRecord(f, 3, "C");                                          // padded with NUL
  EXPECT_EQ(content("C:\\MSGS"), std::string("AAAABBBBC\0\0\0", 12));
  EXPECT_EQ(readRecord(f, 2), "BBBB");
  EXPECT_EQ(fileBytes(f), 12u);
  closeRecordFile(f);
  closeRecordFile(f);  // closing twice is harmless
  EXPECT_EQ(fake.openHandles(), 0u);
}

TEST_F(RecordFiles, PastTheEndIsNulBytes) {
  content("C:\\F") = "ABCDEF";
  RecordFile f = openRecordFile(fake, "F", 4, OpenMode::read);
  // Record 2 starts at offset 4 and finds only "EF", padded with NUL; record 9 starts at 32, past
  // all six bytes.
  EXPECT_EQ(readRecord(f, 2), std::string("EF\0\0", 4));
  EXPECT_EQ(readRecord(f, 9), std::string(4, '\0'));
  EXPECT_EQ(content("C:\\F"), "ABCDEF");  // reading never lengthens
}

TEST_F(RecordFiles, Errors) {
  RecordFile f = openRecordFile(fake, "F", 128);
  EXPECT_EQ(errorOf([&] { readRecord(f, 0); }), kBadRecordNumber);
  EXPECT_EQ(errorOf([&] { writeRecord(f, -1, "x"); }), kBadRecordNumber);
  // 2^40 lies past kMaxRecordNumber, so it is refused like 0 and -1.
  EXPECT_EQ(errorOf([&] { readRecord(f, int64_t{1} << 40); }), kBadRecordNumber);
  closeRecordFile(f);
  EXPECT_EQ(errorOf([&] { readRecord(f, 1); }), kBadFileNumber);
  EXPECT_EQ(errorOf([&] { writeRecord(f, 1, "x"); }), kBadFileNumber);
  EXPECT_EQ(errorOf([&] { fileBytes(f); }), kBadFileNumber);
  EXPECT_EQ(errorOf([&] { openRecordFile(fake, "MISSING", 128, OpenMode::read); }), kFileNotFound);
}

TEST_F(RecordFiles, WriteFailuresCarryTheirNumber) {
  RecordFile f = openRecordFile(fake, "F", 128);
  fake.fault(FakeCall::write).failAt = 2;
  fake.fault(FakeCall::write).error = kPermissionDenied;
  writeRecord(f, 1, "a");
  EXPECT_EQ(errorOf([&] { writeRecord(f, 2, "b"); }), kPermissionDenied);
  // Record 2 would end at byte 256, past capacity 200, so it fails with kDiskFull and the file
  // keeps its one 128-byte record.
  fake.diskCapacity = 200;
  EXPECT_EQ(errorOf([&] { writeRecord(f, 2, "b"); }), kDiskFull);
  EXPECT_EQ(content("C:\\F").size(), 128u);
}

std::vector<std::string> linesOf(FakePlatform& fake, const std::string& bytes) {
  fake.files["C:\\T.TXT"] = bytes;
  TextReader r = openTextReader(fake, "t.txt");
  std::vector<std::string> lines;
  std::string line;
  while (readLine(r, line)) lines.push_back(line);
  closeTextReader(r);
  return lines;
}

TEST(TextReader, LineEnds) {
  FakePlatform fake;
  using L = std::vector<std::string>;
  EXPECT_EQ(linesOf(fake, "a\r\nb\r\n"), (L{"a", "b"}));
  EXPECT_EQ(linesOf(fake, "a\nb"), (L{"a", "b"}));
  // CR CR LF is a lone CR and then a CR LF, hence the empty line between b and c.
  EXPECT_EQ(linesOf(fake, "a\rb\r\r\nc"), (L{"a", "b", "", "c"}));
  EXPECT_EQ(linesOf(fake, "\n\n"), (L{"", ""}));
  EXPECT_EQ(linesOf(fake, ""), L{});
  EXPECT_EQ(linesOf(fake, "x\x1a\ty"), (L{"x\x1a\ty"}));  // other bytes pass through
  EXPECT_EQ(fake.openHandles(), 0u);
}

TEST(TextReader, LinesAcrossChunks) {
  FakePlatform fake;
  // A CR at the very end of the first 64 KiB chunk with its LF in the next.
  std::string first(65535, 'a');
  std::string bytes = first + "\r\nbb\r\n" + std::string(200000, 'c');
  auto lines = linesOf(fake, bytes);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], first);
  EXPECT_EQ(lines[1], "bb");
  // The 200000 c's cross several chunk boundaries and end the file without a line ending, yet come
  // back as one line.
  EXPECT_EQ(lines[2].size(), 200000u);
}

// The lines as views, each copied out before the next read.
std::vector<std::string> viewsOf(FakePlatform& fake, const std::string& bytes) {
  fake.files["C:\\T.TXT"] = bytes;
  TextReader r = openTextReader(fake, "t.txt");
  std::vector<std::string> lines;
  std::string_view line;
  std::string spill;
  while (readLine(r, line, spill)) lines.emplace_back(line);
  closeTextReader(r);
  return lines;
}

TEST(TextReader, ViewsGiveTheSameLines) {
  FakePlatform fake;
  const std::string chunkLess(65535, 'a'), chunk(65536, 'b');
  // Each input takes a different path through the view form: CR LF split across the chunk
  // boundary, a CR as a chunk's last byte before another line, a line filling exactly one chunk,
  // and a line starting in one chunk and ending in the next.
  for (const std::string& bytes : {std::string("a\r\nb\r\n"), std::string("a\rb\r\r\nc"), std::string("\n\n"),
                                   std::string(""), chunkLess + "\r\nbb\r\n" + std::string(200000, 'c'),
                                   chunkLess + "\rx", chunk + "\r\ny", "z\r" + chunkLess + "\n\r"}) {
    SCOPED_TRACE(bytes.size());
    EXPECT_EQ(viewsOf(fake, bytes), linesOf(fake, bytes));
  }
}

TEST(TextReader, BytesAndPeek) {
  FakePlatform fake;
  fake.files["C:\\B"] = "\xffz";
  TextReader r = openTextReader(fake, "B");
  // 0xFF comes back as 255, so it cannot be mistaken for end of file.
  EXPECT_EQ(peekByte(r), 255);
  EXPECT_EQ(readByte(r), 255);
  EXPECT_EQ(readByte(r), 'z');
  EXPECT_EQ(readByte(r), -1);
  EXPECT_EQ(peekByte(r), -1);
  closeTextReader(r);
  EXPECT_EQ(errorOf([&] { openTextReader(fake, "NONE"); }), kFileNotFound);
}

TEST(TextWriter, CreatesAndAppends) {
  FakePlatform fake;
  TextWriter w = openTextWriter(fake, "b-sweep.log", OpenMode::create);
  writeLine(w, "one");
  writeText(w, "tw");
  writeText(w, "o\r\n");
  closeTextWriter(w);
  w = openTextWriter(fake, "B-SWEEP.LOG", OpenMode::append);
  writeLine(w, "three");
  closeTextWriter(w);
  EXPECT_EQ(fake.files["C:\\B-SWEEP.LOG"], "one\r\ntwo\r\nthree\r\n");
  // Create on an existing file empties it even when nothing is written.
  w = openTextWriter(fake, "b-sweep.log", OpenMode::create);
  closeTextWriter(w);
  EXPECT_EQ(fake.files["C:\\B-SWEEP.LOG"], "");
  EXPECT_EQ(fake.openHandles(), 0u);
  // w was closed above and holds handle 0, so writing through it fails with kBadFileNumber.
  EXPECT_EQ(errorOf([&] { writeLine(w, "x"); }), kBadFileNumber);
}

TEST(TextWriter, FailedWriteIsReported) {
  FakePlatform fake;
  // Capacity 5 holds exactly "abc" and CR LF. The second line would need 10 bytes and fails with
  // kDiskFull, leaving the file as it was; closing afterwards still works.
  fake.diskCapacity = 5;
  TextWriter w = openTextWriter(fake, "L", OpenMode::create);
  writeLine(w, "abc");
  EXPECT_EQ(errorOf([&] { writeLine(w, "def"); }), kDiskFull);
  closeTextWriter(w);
  EXPECT_EQ(fake.files["C:\\L"], "abc\r\n");
}

}  // namespace
}  // namespace dos
