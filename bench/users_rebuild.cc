// users-rebuild: times a user purge that rebuilds the users file (bx-sweep
// USERS /USR:DELD365/10/100) against cp of the same file, in the same run,
// and reports the purge's peak memory.
//
//   users-rebuild BX-SWEEP SAMPLE [ROUNDS]
//
// Runs in the current folder. Each round copies SAMPLE to USERS (not timed),
// then times `cp SAMPLE CP.DAT` and the purge twice: with screen output and
// with remote output (REMOTE), each going to a file. All are whole
// processes, start-up included; the best round of each counts.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/bench_util.h"

namespace {
constexpr const char* kName = "users-rebuild";
}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: users-rebuild BX-SWEEP SAMPLE [ROUNDS]\n");
    return 2;
  }
  const std::string sweep = argv[1], sample = argv[2];
  const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
  namespace fs = std::filesystem;
  double bestCp = 1e9, bestScreen = 1e9, bestRemote = 1e9;
  long peak = 0;
  for (int round = 0; round < rounds; ++round) {
    for (const char* remote : {"", " REMOTE"}) {
      bench::freshCopy(sample, "USERS");
      bestCp = std::min(bestCp, bench::timed(kName, {"cp", sample, "CP.DAT"}, "/dev/null").seconds);
      const std::string group = std::string("/USR:DELD365") + remote + "/10/100";
      bench::Run purge = bench::timed(kName, {sweep, "USERS", group}, "purge.out");
      double& best = *remote ? bestRemote : bestScreen;
      best = std::min(best, purge.seconds);
      peak = std::max(peak, purge.peakKilobytes);
      if (!fs::exists("USERS.old")) {
        std::fprintf(stderr, "users-rebuild: the purge left no backup; it did not rebuild\n");
        return 1;
      }
    }
  }
  const auto bytes = fs::file_size(sample);
  std::printf("users file:         %llu slots of 128 bytes (%.1f MB)\n", static_cast<unsigned long long>(bytes / 128),
              static_cast<double>(bytes) / 1e6);
  std::printf("cp:                 %8.2f ms\n", bestCp * 1e3);
  std::printf("rebuild, screen:    %8.2f ms   ratio to cp %6.2f\n", bestScreen * 1e3, bestScreen / bestCp);
  std::printf("rebuild, remote:    %8.2f ms   ratio to cp %6.2f\n", bestRemote * 1e3, bestRemote / bestCp);
  std::printf("peak memory:        %8ld KB\n", peak);
  return 0;
}
