// message-purge: times a copy-mode purge by bx-sweep against cp of the same
// message file, in the same run, and reports the purge's peak memory.
//
//   message-purge BX-SWEEP SAMPLE [ROUNDS]
//
// Runs in the current folder. Each round copies SAMPLE to MSGS (not timed),
// then times `cp SAMPLE CP.DAT` and `BX-SWEEP MSGS /MSG:DELD365` with its
// screen output going to a file. Both are whole processes, start-up included.
// The best round of each counts.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/bench_util.h"

namespace {
constexpr const char* kName = "message-purge";
}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: message-purge BX-SWEEP SAMPLE [ROUNDS]\n");
    return 2;
  }
  const std::string sweep = argv[1], sample = argv[2];
  const int rounds = argc > 3 ? std::atoi(argv[3]) : 5;
  namespace fs = std::filesystem;
  double bestCp = 1e9, bestPurge = 1e9;
  long peak = 0;
  for (int round = 0; round < rounds; ++round) {
    bench::freshCopy(sample, "MSGS");
    bestCp = std::min(bestCp, bench::timed(kName, {"cp", sample, "CP.DAT"}, "/dev/null").seconds);
    bench::Run purge = bench::timed(kName, {sweep, "MSGS", "/MSG:DELD365"}, "purge.out");
    bestPurge = std::min(bestPurge, purge.seconds);
    peak = std::max(peak, purge.peakKilobytes);
    if (!fs::exists("MSGS.old")) {
      std::fprintf(stderr, "message-purge: the purge left no backup; it did not run\n");
      return 1;
    }
  }
  const auto bytes = fs::file_size(sample);
  std::printf("message file:       %llu records of 128 bytes (%.1f MB)\n", static_cast<unsigned long long>(bytes / 128),
              static_cast<double>(bytes) / 1e6);
  std::printf("cp:                 %8.2f ms\n", bestCp * 1e3);
  std::printf("bx-sweep purge:     %8.2f ms\n", bestPurge * 1e3);
  std::printf("ratio to cp:        %8.2f\n", bestPurge / bestCp);
  std::printf("peak memory:        %8ld KB\n", peak);
  return 0;
}
