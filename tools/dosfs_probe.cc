// Exercises the DOS file layer from the command line, for the end-to-end
// tests of the platform. Each command prints its result; a failure prints
// "error N" (the DOS error number) and exits with status 1.
//
//   dosfs-probe path DOSNAME              the host path of DOSNAME
//   dosfs-probe exists DOSNAME            "yes" or "no"
//   dosfs-probe cat DOSNAME               the file's lines, each ended by LF
//   dosfs-probe append DOSNAME TEXT...    each TEXT as a CR LF line at the end
//   dosfs-probe records DOSNAME COUNT     COUNT 128-byte records ("record N"), then close
//   dosfs-probe record DOSNAME N          record N of DOSNAME, NUL bytes shown as "."
//   dosfs-probe free DOSNAME              free bytes of DOSNAME's drive
//   dosfs-probe rename FROM TO
//   dosfs-probe remove DOSNAME
//   dosfs-probe list DOSNAME              the folder in DOS form, then one entry a line
#include <cstdio>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/real_platform.h"
#include "tools/tool_options.h"

namespace {

int run(dos::Platform& platform, const std::vector<std::string>& args) {
  const std::string& command = args.at(0);
  if (command == "path") {
    std::printf("%s\n", dos::hostPath(args.at(1)).c_str());
  } else if (command == "exists") {
    std::printf("%s\n", platform.exists(args.at(1)) ? "yes" : "no");
  } else if (command == "cat") {
    dos::TextReader reader = dos::openTextReader(platform, args.at(1));
    std::string line;
    while (dos::readLine(reader, line)) std::printf("%s\n", line.c_str());
    dos::closeTextReader(reader);
  } else if (command == "append") {
    dos::TextWriter writer = dos::openTextWriter(platform, args.at(1), dos::OpenMode::append);
    for (size_t i = 2; i < args.size(); ++i) dos::writeLine(writer, args[i]);
    dos::closeTextWriter(writer);
  } else if (command == "records") {
    dos::RecordFile file = dos::openRecordFile(platform, args.at(1), 128, dos::OpenMode::create);
    const long count = std::stol(args.at(2));
    try {
      for (long n = 1; n <= count; ++n) dos::writeRecord(file, n, "record " + std::to_string(n));
    } catch (...) {
      try {
        dos::closeRecordFile(file);
      } catch (...) {
      }
      throw;
    }
    dos::closeRecordFile(file);
  } else if (command == "record") {
    dos::RecordFile file = dos::openRecordFile(platform, args.at(1), 128, dos::OpenMode::read);
    std::string bytes = dos::readRecord(file, std::stol(args.at(2)));
    dos::closeRecordFile(file);
    while (!bytes.empty() && bytes.back() == '\0') bytes.pop_back();
    std::printf("%s\n", bytes.c_str());
  } else if (command == "free") {
    std::printf("%llu\n", static_cast<unsigned long long>(platform.freeBytes(args.at(1))));
  } else if (command == "rename") {
    platform.rename(args.at(1), args.at(2));
  } else if (command == "remove") {
    platform.remove(args.at(1));
  } else if (command == "list") {
    dos::DirListing listing = platform.listDirectory(args.at(1));
    std::printf("%s\n", listing.dosFolder.c_str());
    for (const dos::DirEntry& entry : listing.entries)
      std::printf("%s %s %llu\n", entry.isDirectory ? "dir " : "file", entry.name.c_str(),
                  static_cast<unsigned long long>(entry.size));
  } else {
    std::fprintf(stderr, "dosfs-probe: unknown command %s\n", command.c_str());
    return 2;
  }
  return 0;
}

}  // namespace

const char kUsage[] =
    "usage: dosfs-probe [--] COMMAND ARGS...\n"
    "Shows how DOS file names map onto host folders under DOSDRIVES, and works\n"
    "on files through the programs' DOS file layer. Commands:\n"
    "  path DOSNAME              the host path of DOSNAME\n"
    "  exists DOSNAME            yes or no\n"
    "  list DOSNAME              the folder in DOS form, then one entry a line\n"
    "  free DOSNAME              free bytes of DOSNAME's drive\n"
    "  cat DOSNAME               the file's lines\n"
    "  append DOSNAME TEXT...    each TEXT as a CR LF line at the end\n"
    "  records DOSNAME COUNT     write COUNT 128-byte records\n"
    "  record DOSNAME N          record N, NUL bytes shown as .\n"
    "  rename FROM TO | remove DOSNAME\n"
    "A failure prints \"error N\" (the DOS error number) and exits with 1.\n"
    "Example: DOSDRIVES='C=/srv/bbs' dosfs-probe path 'C:\\MSGS\\MESSAGES'\n";

int main(int argc, char** argv) {
  const int first = tools::firstOperand(argc, argv, "dosfs-probe", kUsage);
  std::vector<std::string> args(argv + first, argv + argc);
  if (args.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  auto platform = dos::makeRealPlatform();
  try {
    return run(*platform, args);
  } catch (const dos::DosError& e) {
    std::printf("error %d\n", e.number);
    std::fflush(stdout);
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "dosfs-probe: %s\n", e.what());
    return 2;
  }
}
