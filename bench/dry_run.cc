// dry-run: the peak memory of report-only runs (bx-sweep -n) of a full
// message file, which hold in memory what the real run would write.
//
//   dry-run BX-SWEEP SAMPLE
//
// Runs in the current folder, which must be drive C: (DOSDRIVES). Copies
// SAMPLE to MSGS, then runs, each a whole process with its standard output to
// a file: a copy-mode purge (the new file, 128 bytes a record, in memory), the
// same packed in place with the JSON report, and a scan with a record
// expansion to the most records a file can hold. Checks that MSGS kept its
// bytes and time, and prints the highest peak against the aim of 16 MB.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/bench_util.h"

namespace {

constexpr const char* kName = "dry-run";
constexpr long kAimKilobytes = 16384;

std::string bytesOf(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: dry-run BX-SWEEP SAMPLE\n");
    return 2;
  }
  namespace fs = std::filesystem;
  const std::string sweep = argv[1], sample = argv[2];
  bench::freshCopy(sample, "MSGS");
  const std::string before = bytesOf("MSGS");
  const auto time = fs::last_write_time("MSGS");
  const std::vector<std::vector<std::string>> runs = {
      {sweep, "-n", "MSGS /MSG:DELD30 LOG"},
      {sweep, "-n", "--json", "MSGS /MSG:DELD30 PIP LOG"},
      {sweep, "-n", "MSGS /MSG:SCAN EXPR32767 LOG"},
  };
  long peak = 0;
  for (const auto& run : runs) {
    const bench::Run result = bench::timed(kName, run, "dry.out");
    std::printf("%-40s %8ld KB  %8.2f ms\n", run.back().c_str(), result.peakKilobytes, result.seconds * 1e3);
    peak = std::max(peak, result.peakKilobytes);
  }
  if (bytesOf("MSGS") != before || fs::last_write_time("MSGS") != time || fs::exists("MSGS.new") ||
      fs::exists("MSGS.old") || fs::exists("b-sweep.log")) {
    std::fprintf(stderr, "dry-run: a report-only run changed the folder\n");
    return 1;
  }
  std::printf("dry run, full file: peak memory %ld KB (aim: under %ld KB)\n", peak, kAimKilobytes);
  std::printf("verdict: dry-run memory, full file: %s\n", peak < kAimKilobytes ? "met" : "NOT met");
  return 0;
}
