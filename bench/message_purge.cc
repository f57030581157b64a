// message-purge: times a copy-mode purge by bx-sweep against cp of the same
// message file, in the same run, and reports the purge's peak memory.
//
//   message-purge BX-SWEEP SAMPLE [ROUNDS]
//
// Runs in the current folder. Each round copies SAMPLE to MSGS (not timed),
// then times `cp SAMPLE CP.DAT` and `BX-SWEEP MSGS /MSG:DELD365` with its
// screen output going to a file. Both are whole processes, start-up included.
// The best round of each counts.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <fcntl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct Run {
  double seconds = 0;
  long peakKilobytes = 0;
};

// Runs argv with standard output to `output`; exits on failure.
Run timed(const std::vector<std::string>& argv, const char* output) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  auto start = std::chrono::steady_clock::now();
  pid_t child = fork();
  if (child == 0) {
    int fd = open(output, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0) _exit(126);
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "message-purge: %s failed\n", argv[0].c_str());
    std::exit(1);
  }
  Run run;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.peakKilobytes = usage.ru_maxrss;
  return run;
}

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
    for (const char* name : {"MSGS", "MSGS.old", "MSGS.new", "CP.DAT"}) fs::remove(name);
    fs::copy_file(sample, "MSGS");
    bestCp = std::min(bestCp, timed({"cp", sample, "CP.DAT"}, "/dev/null").seconds);
    Run purge = timed({sweep, "MSGS", "/MSG:DELD365"}, "purge.out");
    bestPurge = std::min(bestPurge, purge.seconds);
    peak = std::max(peak, purge.peakKilobytes);
    if (!fs::exists("MSGS.old")) {
      std::fprintf(stderr, "message-purge: the purge left no backup; it did not run\n");
      return 1;
    }
  }
  const auto bytes = fs::file_size(sample);
  std::printf("message file:       %llu records of 128 bytes (%.1f MB)\n",
              static_cast<unsigned long long>(bytes / 128), static_cast<double>(bytes) / 1e6);
  std::printf("cp:                 %8.2f ms\n", bestCp * 1e3);
  std::printf("bx-sweep purge:     %8.2f ms\n", bestPurge * 1e3);
  std::printf("ratio to cp:        %8.2f\n", bestPurge / bestCp);
  std::printf("peak memory:        %8ld KB\n", peak);
  return 0;
}
