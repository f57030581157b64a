// users-rebuild: times a user purge that rebuilds the users file (bx-sweep
// USERS /USR:DELD365/10/100) against cp of the same file and against the
// floor of the work, in the same run, and reports the purge's peak memory.
//
//   users-rebuild BX-SWEEP SAMPLE [ROUNDS]
//       Runs in the current folder; the purges' standard error goes to
//       purge.err. Each round copies SAMPLE to USERS (not
//       timed), then times `cp SAMPLE CP.DAT`, the floor, and the purge
//       twice: with screen output and with remote output (REMOTE), each going
//       to a file. All are whole processes, start-up included; the best round
//       of each counts. Prints each ratio with its aim and a verdict line for
//       the screen and for the remote output.
//   users-rebuild --memory BX-SWEEP SAMPLE...
//       The purge's peak memory (screen and remote output) for each sample,
//       and the verdict: under 8 MB for every one.
//   users-rebuild --floor SAMPLE COPY BYTES
//       The floor: reads SAMPLE and writes COPY in plain 256 KB blocks, and
//       writes BYTES bytes to standard output in 256 KB blocks, which is what
//       a rebuild must at least do (it also writes the new file's blank
//       slots first, and puts the new file and its folder on the disk).
//
// The screen output is measured against cp (aim: at most 3x). The remote
// output writes several megabytes of text besides the file, so it is
// measured against the floor with that many output bytes (aim: at most 1.5x).
// The rebuild puts its new file and its folder on the disk before it takes
// the file's place; cp and the floor do neither, so each is also shown with
// the same two syncs of its copy after it, as a reference.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_util.h"

namespace {

constexpr const char* kName = "users-rebuild";
constexpr double kScreenAim = 3.0;          // times cp
constexpr double kRemoteAim = 1.5;          // times the floor
constexpr long kMemoryAimKilobytes = 8192;  // peak memory under 8 MB
constexpr size_t kBlock = 256 * 1024;

// The floor program.
int runFloor(const char* sample, const char* copy, unsigned long long outputBytes) {
  const int in = open(sample, O_RDONLY);
  const int out = open(copy, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (in < 0 || out < 0) return 1;
  std::vector<char> block(kBlock);
  for (;;) {
    const ssize_t got = read(in, block.data(), block.size());
    if (got < 0) return 1;
    if (got == 0) break;
    if (write(out, block.data(), static_cast<size_t>(got)) != got) return 1;
  }
  close(in);
  if (close(out) != 0) return 1;
  std::memset(block.data(), 'x', block.size());
  while (outputBytes > 0) {
    const size_t piece = static_cast<size_t>(std::min<unsigned long long>(outputBytes, block.size()));
    if (write(STDOUT_FILENO, block.data(), piece) != static_cast<ssize_t>(piece)) return 1;
    outputBytes -= piece;
  }
  return 0;
}

// This program's own path, to run it as the floor.
std::string selfPath() {
  std::error_code error;
  const auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string("users-rebuild") : path.string();
}

// Puts what earlier steps wrote on the disk before the next timed run: the
// purge syncs its new file, and a journal commit would otherwise also write
// out the copies made just before it.
void settle() { sync(); }

void verdict(const char* pass, double ratio, double aim) {
  std::printf("%s\n", bench::ratioVerdict(std::string("users rebuild, ") + pass, ratio, aim).c_str());
}

// Standard error goes to purge.err while a purge runs (its lines there are
// not what is measured); a failure to run it is said there too.
struct PurgeErrors {
  int saved = ::dup(STDERR_FILENO);
  PurgeErrors() {
    const int file = ::open("purge.err", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (file >= 0) {
      ::dup2(file, STDERR_FILENO);
      ::close(file);
    }
  }
  ~PurgeErrors() {
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
  }
};

bench::Run purge(const std::string& sweep, const std::string& sample, bool remote) {
  bench::freshCopy(sample, "USERS");
  settle();
  const std::string group = std::string("/USR:DELD365") + (remote ? " REMOTE" : "") + "/10/100";
  bench::Run run;
  {
    PurgeErrors quiet;
    run = bench::timed(kName, {sweep, "USERS", group}, "purge.out");
  }
  if (!std::filesystem::exists("USERS.old")) {
    std::fprintf(stderr, "users-rebuild: the purge left no backup; it did not rebuild\n");
    std::exit(1);
  }
  return run;
}

int timing(const std::string& sweep, const std::string& sample, int rounds) {
  namespace fs = std::filesystem;
  // The floor writes as many output bytes as the remote purge.
  purge(sweep, sample, true);
  const auto remoteBytes = static_cast<unsigned long long>(fs::file_size("purge.out"));
  const std::string self = selfPath();
  double bestCp = 1e9, bestFloor = 1e9, bestScreen = 1e9, bestRemote = 1e9;
  double bestCpSync = 1e9, bestFloorSync = 1e9;
  long peak = 0;
  for (int round = 0; round < rounds; ++round) {
    bench::freshCopy(sample, "USERS");
    settle();
    const double cp = bench::timed(kName, {"cp", sample, "CP.DAT"}, "/dev/null").seconds;
    bestCp = std::min(bestCp, cp);
    bestCpSync = std::min(bestCpSync, cp + bench::syncSeconds("CP.DAT"));
    fs::remove("CP.DAT");
    settle();
    const double floorSeconds =
        bench::timed(kName, {self, "--floor", sample, "CP.DAT", std::to_string(remoteBytes)}, "floor.out").seconds;
    bestFloor = std::min(bestFloor, floorSeconds);
    bestFloorSync = std::min(bestFloorSync, floorSeconds + bench::syncSeconds("CP.DAT"));
    for (bool remote : {false, true}) {
      const bench::Run run = purge(sweep, sample, remote);
      double& best = remote ? bestRemote : bestScreen;
      best = std::min(best, run.seconds);
      peak = std::max(peak, run.peakKilobytes);
    }
  }
  const auto bytes = fs::file_size(sample);
  std::printf("users file:         %llu slots of 128 bytes (%.1f MB)\n", static_cast<unsigned long long>(bytes / 128),
              static_cast<double>(bytes) / 1e6);
  std::printf("cp:                 %8.2f ms\n", bestCp * 1e3);
  std::printf("floor:              %8.2f ms   (256 KB reads and writes, %llu output bytes)\n", bestFloor * 1e3,
              remoteBytes);
  std::printf("cp + fsync:         %8.2f ms   (the copy and its folder put on the disk)\n", bestCpSync * 1e3);
  std::printf("floor + fsync:      %8.2f ms\n", bestFloorSync * 1e3);
  std::printf("rebuild, screen:    %8.2f ms\n", bestScreen * 1e3);
  std::printf("rebuild, remote:    %8.2f ms\n", bestRemote * 1e3);
  std::printf("peak memory:        %8ld KB\n", peak);
  const double screenRatio = bestScreen / bestCp, remoteRatio = bestRemote / bestFloor;
  std::printf("users rebuild, screen: %.2fx cp (aim: at most %.2fx)\n", screenRatio, kScreenAim);
  std::printf("users rebuild, remote: %.2fx its floor (aim: at most %.2fx)\n", remoteRatio, kRemoteAim);
  std::printf("users rebuild, screen: %.2fx cp + fsync (reference: the durability the rebuild keeps)\n",
              bestScreen / bestCpSync);
  std::printf("users rebuild, remote: %.2fx its floor + fsync (reference)\n", bestRemote / bestFloorSync);
  verdict("screen", screenRatio, kScreenAim);
  verdict("remote", remoteRatio, kRemoteAim);
  return 0;
}

int memory(const std::string& sweep, const std::vector<std::string>& samples) {
  long highest = 0, lowest = 0;
  std::string highestAt;
  for (const std::string& sample : samples) {
    long peak = 0;
    for (bool remote : {false, true}) peak = std::max(peak, purge(sweep, sample, remote).peakKilobytes);
    const auto slots = static_cast<unsigned long long>(std::filesystem::file_size(sample) / 128);
    std::printf("peak memory:        %8ld KB at %llu slots\n", peak, slots);
    if (peak > highest) {
      highest = peak;
      highestAt = std::to_string(slots);
    }
    lowest = lowest == 0 ? peak : std::min(lowest, peak);
  }
  std::printf(
      "users rebuild, peak memory: %.1f MB at most, %.1f MB from the smallest file to the largest "
      "(aim: under %.1f MB at every size)\n",
      static_cast<double>(highest) / 1024, static_cast<double>(highest - lowest) / 1024,
      static_cast<double>(kMemoryAimKilobytes) / 1024);
  if (highest < kMemoryAimKilobytes)
    std::printf("verdict: users rebuild, peak memory: met\n");
  else
    std::printf("verdict: users rebuild, peak memory: NOT met (%.1f MB at %s slots, aim under %.1f MB)\n",
                static_cast<double>(highest) / 1024, highestAt.c_str(),
                static_cast<double>(kMemoryAimKilobytes) / 1024);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "--floor") == 0)
    return runFloor(argv[2], argv[3], std::strtoull(argv[4], nullptr, 10));
  if (argc >= 4 && std::strcmp(argv[1], "--memory") == 0)
    return memory(argv[2], std::vector<std::string>(argv + 3, argv + argc));
  if (argc < 3 || argv[1][0] == '-') {
    std::fprintf(stderr,
                 "usage: users-rebuild BX-SWEEP SAMPLE [ROUNDS]\n"
                 "       users-rebuild --memory BX-SWEEP SAMPLE...\n"
                 "       users-rebuild --floor SAMPLE COPY BYTES\n");
    return 2;
  }
  return timing(argv[1], argv[2], argc > 3 ? std::max(1, std::atoi(argv[3])) : 5);
}
