// Benchmark: listweft indexing file lists of 30,000 entries over 500
// directories and of 300,000 entries over 999, against `cp` of the same
// list, each run as its own process in a scratch folder; a list of 3,000
// entries besides shows, with the two, that memory stays flat: nothing of a
// listing is held.
//
// listweft puts both index files and their folder on the disk before it
// says it is done; cp does not. So a second reference is cp followed by the
// syncs of the copy and its folder, timed here.
//
// Usage: listweft-index [path to listweft] [repetitions]
// Prints one line per measurement, the ratio with its aim, and one
// "verdict:" line per aim.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_util.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Measure {
  double seconds = 0;
  long maxRssKb = 0;
};

// Runs argv in folder `dir` with extra environment, output to /dev/null.
Measure runProcess(const std::vector<std::string>& argv, const fs::path& dir,
                   const std::vector<std::string>& extraEnv) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<std::string> envText(extraEnv);
  for (char** e = environ; *e != nullptr; ++e) envText.emplace_back(*e);
  std::vector<char*> env;
  for (std::string& e : envText) env.push_back(e.data());
  env.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());

  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), env.data()) != 0) {
    std::perror(args[0]);
    std::exit(1);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  const auto stop = std::chrono::steady_clock::now();
  posix_spawn_file_actions_destroy(&actions);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed (status %d)\n", args[0], status);
    std::exit(1);
  }
  return {std::chrono::duration<double>(stop - start).count(), usage.ru_maxrss};
}

// A file list in the DIR layout: per directory a header, then its entries.
uint64_t writeList(const fs::path& file, int entries, int directories) {
  std::ofstream out(file, std::ios::binary);
  const int perDirectory = entries / directories;
  int written = 0;
  for (int d = 1; d <= directories; ++d) {
    out << " Volume in drive C has no label\r\n Directory of C:\\AREA\\DIR" << d << "\r\n\r\n";
    const int count = d == directories ? entries - written : perDirectory;
    for (int i = 0; i < count; ++i, ++written) {
      char line[80];
      std::snprintf(line, sizeof line, "F%07d ZIP     %6d   3-04-89   2:05p\r\n", written, written % 999999);
      out << line;
    }
    out << "       " << count << " File(s)    1234567 bytes free\r\n";
  }
  out.close();
  return fs::file_size(file);
}

Measure best(int repetitions, const std::vector<std::string>& argv, const fs::path& dir,
             const std::vector<std::string>& env) {
  Measure result{1e9, 0};
  for (int i = 0; i < repetitions; ++i) {
    const Measure m = runProcess(argv, dir, env);
    result.seconds = std::min(result.seconds, m.seconds);
    result.maxRssKb = std::max(result.maxRssKb, m.maxRssKb);
  }
  return result;
}

// The best of `repetitions` copies by cp, each followed by its syncs.
double bestCopyAndSync(int repetitions, const std::vector<std::string>& copy, const fs::path& dir) {
  double result = 1e9;
  for (int i = 0; i < repetitions; ++i) {
    const double seconds = runProcess(copy, dir, {}).seconds + bench::syncSeconds(dir / "COPY.LST");
    result = std::min(result, seconds);
  }
  return result;
}

constexpr double kAimRatio = 2.5;      // against cp, for the lists that have an aim
constexpr long kAimPeakKb = 8 * 1024;  // under 8 MB at every size
constexpr long kFlatKb = 1024;         // growth from the smallest to the largest list

}  // namespace

int main(int argc, char** argv) {
  const fs::path self = fs::canonical("/proc/self/exe");
  const std::string listweft =
      argc > 1 ? std::string(argv[1]) : (self.parent_path().parent_path() / "bin" / "listweft").string();
  const int repetitions = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  if (!fs::exists(listweft)) {
    std::fprintf(stderr, "no listweft at %s\n", listweft.c_str());
    return 1;
  }

  char pattern[] = "/tmp/listweft-bench-XXXXXX";
  const fs::path dir = mkdtemp(pattern);
  {
    std::ofstream config(dir / "LISTWEFT.CFG", std::ios::binary);
    config << "/WRITEMODE=REPLACE\r\n/FILEDIR=FILES.LST\r\n";
  }
  const std::vector<std::string> env = {"DOSDRIVES=C=" + dir.string()};
  const std::vector<std::string> run = {listweft, "/B"};
  const std::vector<std::string> copy = {"/bin/cp", "FILES.LST", "COPY.LST"};

  struct Size {
    int entries, directories;
    const char* label;  // for the verdict; none for the list that only shows memory
  };
  std::vector<std::pair<Size, Measure>> memory;
  std::vector<std::string> verdicts;
  for (const Size size : {Size{3'000, 50, nullptr}, Size{30'000, 500, "30,000"}, Size{300'000, 999, "300,000"}}) {
    const uint64_t bytes = writeList(dir / "FILES.LST", size.entries, size.directories);
    const Measure index = best(repetitions, run, dir, env);
    const uint64_t indexBytes = fs::file_size(dir / "FIDX.DEF");
    if (indexBytes != static_cast<uint64_t>(size.entries) * 18) {
      std::fprintf(stderr, "FIDX.DEF holds %llu bytes, expected %d records\n",
                   static_cast<unsigned long long>(indexBytes), size.entries);
      return 1;
    }
    const Measure cp = best(repetitions, copy, dir, {});
    const double cpSync = bestCopyAndSync(repetitions, copy, dir);
    const double ratio = index.seconds / cp.seconds;
    std::printf(
        "listweft-index: %d entries over %d directories (%.1f MB list): listweft %.1f ms, cp %.1f ms, "
        "cp + fsync %.1f ms, max RSS %.1f MB\n",
        size.entries, size.directories, static_cast<double>(bytes) / 1e6, index.seconds * 1e3, cp.seconds * 1e3,
        cpSync * 1e3, static_cast<double>(index.maxRssKb) / 1024.0);
    if (size.label != nullptr) {
      std::printf("listweft, %s entries: %.2fx cp (aim: at most %.2fx)\n", size.label, ratio, kAimRatio);
      std::printf("listweft, %s entries: %.2fx cp + fsync (reference: the durability listweft keeps)\n", size.label,
                  index.seconds / cpSync);
      verdicts.push_back(bench::ratioVerdict(std::string("listweft, ") + size.label + " entries", ratio, kAimRatio));
    }
    memory.emplace_back(size, index);
  }
  long peakKb = 0;
  for (const auto& [size, measure] : memory) peakKb = std::max(peakKb, measure.maxRssKb);
  const long growthKb = memory.back().second.maxRssKb - memory.front().second.maxRssKb;
  std::printf(
      "listweft, peak memory: %ld KB at most, %+ld KB from %d to %d entries (aim: under %ld KB, flat within "
      "%ld KB)\n",
      peakKb, growthKb, memory.front().first.entries, memory.back().first.entries, kAimPeakKb, kFlatKb);
  for (const std::string& verdict : verdicts) std::printf("%s\n", verdict.c_str());
  if (peakKb < kAimPeakKb && growthKb <= kFlatKb)
    std::printf("verdict: listweft, peak memory: met\n");
  else
    std::printf("verdict: listweft, peak memory: NOT met (%ld KB, %+ld KB growth; aim under %ld KB, flat)\n", peakKb,
                growthKb, kAimPeakKb);
  fs::remove_all(dir);
  return 0;
}
