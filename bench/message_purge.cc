// message-purge: times a copy-mode purge by bx-sweep against cp of the same
// message file, in the same run, and reports the purge's peak memory on
// files of several sizes.
//
//   message-purge BX-SWEEP ROUNDS SAMPLE [SAMPLE...]
//
// Runs in the current folder. Each round copies SAMPLE to MSGS (not timed),
// then times `cp SAMPLE CP.DAT` and `BX-SWEEP MSGS /MSG:DELD365` with its
// screen output going to a file. Both are whole processes, start-up included.
// The best round of each counts. The first sample is the full file whose
// times are compared; every sample gives a peak memory.
//
// The purge puts its new file and its folder on the disk before it says it
// is done (a power cut must not lose the messages); cp does neither. So a
// second reference is cp followed by the same two syncs of the copy, timed
// here: what durability alone costs on this disk.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_util.h"

namespace {

constexpr const char* kName = "message-purge";
constexpr double kAimRatio = 1.5;      // the purge against cp
constexpr long kAimPeakKb = 8 * 1024;  // under 8 MB at every size
constexpr long kFlatKb = 1024;         // growth from the smallest to the largest file

struct Sample {
  std::string file;
  unsigned long long records = 0;
  double cp = 1e9, cpSync = 1e9, purge = 1e9;
  long peakKb = 0;
};

Sample measure(const std::string& sweep, const std::string& file, int rounds) {
  namespace fs = std::filesystem;
  Sample s;
  s.file = file;
  s.records = static_cast<unsigned long long>(fs::file_size(file) / 128);
  for (int round = 0; round < rounds; ++round) {
    bench::freshCopy(file, "MSGS");
    const double cp = bench::timed(kName, {"cp", file, "CP.DAT"}, "/dev/null").seconds;
    s.cp = std::min(s.cp, cp);
    s.cpSync = std::min(s.cpSync, cp + bench::syncSeconds("CP.DAT"));
    const bench::Run purge = bench::timed(kName, {sweep, "MSGS", "/MSG:DELD365"}, "purge.out");
    s.purge = std::min(s.purge, purge.seconds);
    s.peakKb = std::max(s.peakKb, purge.peakKilobytes);
    if (!fs::exists("MSGS.old")) {
      std::fprintf(stderr, "message-purge: the purge left no backup; it did not run\n");
      std::exit(1);
    }
  }
  // The screen output of the sample's last purge, kept for the script to show.
  fs::copy_file("purge.out", file + ".out", fs::copy_options::overwrite_existing);
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: message-purge BX-SWEEP ROUNDS SAMPLE [SAMPLE...]\n");
    return 2;
  }
  const std::string sweep = argv[1];
  const int rounds = std::max(1, std::atoi(argv[2]));
  std::vector<Sample> samples;
  for (int i = 3; i < argc; ++i) samples.push_back(measure(sweep, argv[i], i == 3 ? rounds : 2));

  const Sample& full = samples.front();
  const double ratio = full.purge / full.cp;
  std::printf("message file:       %llu records of 128 bytes (%.1f MB)\n", full.records,
              static_cast<double>(full.records) * 128 / 1e6);
  std::printf("cp:                 %8.2f ms\n", full.cp * 1e3);
  std::printf("cp + fsync:         %8.2f ms   (the copy and its folder put on the disk)\n", full.cpSync * 1e3);
  std::printf("bx-sweep purge:     %8.2f ms\n", full.purge * 1e3);
  std::printf("message purge, full file: %.2fx cp (aim: at most %.2fx)\n", ratio, kAimRatio);
  std::printf("message purge, full file: %.2fx cp + fsync (reference: the durability the purge keeps)\n",
              full.purge / full.cpSync);

  long smallest = samples.front().peakKb, largest = samples.front().peakKb, peak = 0;
  unsigned long long fewest = samples.front().records, most = samples.front().records;
  for (const Sample& s : samples) {
    std::printf("peak memory:        %8ld KB at %llu records\n", s.peakKb, s.records);
    peak = std::max(peak, s.peakKb);
    if (s.records <= fewest) {
      fewest = s.records;
      smallest = s.peakKb;
    }
    if (s.records >= most) {
      most = s.records;
      largest = s.peakKb;
    }
  }
  const long growth = largest - smallest;
  std::printf(
      "message purge, peak memory: %ld KB at most, %+ld KB from %llu to %llu records (aim: under %ld KB, "
      "flat within %ld KB)\n",
      peak, growth, fewest, most, kAimPeakKb, kFlatKb);

  std::printf("%s\n", bench::ratioVerdict("message purge, full file", ratio, kAimRatio).c_str());
  if (peak < kAimPeakKb && growth <= kFlatKb)
    std::printf("verdict: message purge, peak memory: met\n");
  else
    std::printf("verdict: message purge, peak memory: NOT met (%ld KB, %+ld KB growth; aim under %ld KB, flat)\n", peak,
                growth, kAimPeakKb);
  return 0;
}
