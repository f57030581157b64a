// Copies a file of 128-byte records record by record through the record-file
// layer, as a purge pass does, and prints the time it took in nanoseconds.
// Usage: record-copy SOURCE TARGET (DOS specifications).
#include <chrono>
#include <cstdio>
#include <string>

#include "platform/files.h"
#include "platform/real_platform.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: record-copy SOURCE TARGET\n");
    return 2;
  }
  auto platform = dos::makeRealPlatform();
  try {
    auto start = std::chrono::steady_clock::now();
    dos::RecordFile source = dos::openRecordFile(*platform, argv[1], 128, dos::OpenMode::read);
    dos::RecordFile target = dos::openRecordFile(*platform, argv[2], 128, dos::OpenMode::create);
    const int64_t records = static_cast<int64_t>((dos::fileBytes(source) + 127) / 128);
    for (int64_t number = 1; number <= records; ++number)
      dos::writeRecord(target, number, dos::readRecord(source, number));
    dos::closeRecordFile(target);
    dos::closeRecordFile(source);
    auto elapsed = std::chrono::steady_clock::now() - start;
    std::printf("%lld\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count()));
  } catch (const dos::DosError& e) {
    std::fprintf(stderr, "record-copy: %s\n", e.what());
    return 1;
  }
  return 0;
}
