// make-messages: writes a message file for tests, demos and benchmarks.
//
//   make-messages OUT [options] [MESSAGE...]
//
// Options:
//   --seed N            names, subjects, texts and random choices (default 1)
//   --nodes N           node records (default 4)
//   --total N           records the file is laid out for (default: in use + 20)
//   --max N             maxMessages of the control record (default 500)
//   --today MM-DD-YYYY  the day that ages count back from (default 12-12-2026)
//   --random N          N random messages after the listed ones: 2 to 20
//                       records, dated from two years back to today (later
//                       ones newer), some killed, some marked, now and then
//                       a damaged record
//   --fill              random messages until the next would pass --total
//
// MESSAGE, in file order:
//   aN  an active message of N records (header included)
//   kN  a killed one
//   mN  an active one marked "*" (read check)
//   x   one damaged record (status byte 32)
// followed optionally by @MM-DD-YY (its date; default today), ~D (dated D
// days before today) and #NUM (its number; default one more than the last).
//
// Everything in a message depends only on the seed, its number, kind, size
// and date, so a file of the survivors can be made again to compare with.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "tools/generator_util.h"
#include "tools/tool_options.h"

namespace tools {

const std::string kUsage =
    "usage: make-messages [--] OUT [--seed N] [--nodes N] [--total N] [--max N]\n"
    "       [--today MM-DD-YYYY] [--random N] [--fill] [aN|kN|mN|x[@MM-DD-YY][~D][#NUM]...]\n";

[[noreturn]] void usage(const std::string& why) {
  std::cerr << "make-messages: " << why << "\n" << kUsage;
  std::exit(2);
}

namespace {

constexpr size_t kRecord = 128;
constexpr uint64_t kSalt = 0x1234567ULL;  // this generator's own random sequences

const char* const kNames[] = {
    "JOHN SMITH",    "MARY JONES",     "ROBERT BROWN",   "PATRICIA MILLER", "MICHAEL DAVIS",   "LINDA WILSON",
    "JAMES MOORE",   "BARBARA TAYLOR", "DAVID ANDERSON", "SUSAN THOMAS",    "RICHARD JACKSON", "KAREN WHITE",
    "JOSEPH HARRIS", "NANCY MARTIN",   "THOMAS GARCIA",  "LISA ROBINSON",   "CHARLES CLARK",   "BETTY LEWIS",
    "DANIEL WALKER", "SANDRA HALL",    "PAUL ALLEN",     "DONNA YOUNG",     "MARK KING",       "CAROL WRIGHT",
};
const char* const kSubjects[] = {
    "Modem settings for 2400 baud",
    "Looking for a used hard disk",
    "Re: the new file area",
    "Meeting on Thursday",
    "Game night",
    "Printer driver wanted",
    "Help with batch files",
    "Welcome to the board",
    "For sale: 5.25 drives",
    "Virus warning",
    "Upload ratio question",
    "Re: Re: door games",
};
const char* const kWords[] = {"the",   "board", "message", "caller", "file", "upload", "modem", "night",
                              "sysop", "door",  "menu",    "reply",  "baud", "disk",   "batch", "area"};

struct Options {
  uint64_t seed = 1;
  int nodes = 4;
  int total = 0;
  int maxMessages = 500;
  std::chrono::sys_days today = std::chrono::year{2026} / 12 / 12;
  int randomCount = 0;
  bool fill = false;
};

struct Message {
  char kind = 'a';  // a, k, m, x
  int records = 1;
  int number = 0;
  std::string date;  // mm-dd-yy
};

std::string rightAligned(int value, size_t width) {
  std::string text = std::to_string(value);
  return std::string(width > text.size() ? width - text.size() : 0, ' ') + text;
}

std::string count7(int value) { return padded(" " + std::to_string(value), 7); }

std::string header(const Options& options, const Message& m) {
  Random random(options.seed * 7919 + static_cast<uint64_t>(m.number), kSalt);
  std::string sender = random.below(12) == 0 ? "SYSOP" : kNames[random.below(24)];
  std::string addressee = random.below(6) == 0 ? "ALL" : kNames[random.below(24)];
  char time[8];
  std::snprintf(time, sizeof time, "%02d:%02d", random.below(24), random.below(60));
  std::string record;
  record += m.kind == 'm' ? '*' : ' ';
  record += rightAligned(m.number, 4);
  record += padded(sender, 31);
  record += padded(addressee, 21);
  record += padded(time, 10);
  record += padded(m.date, 8);
  record += padded(kSubjects[random.below(12)], 40);
  record += static_cast<char>(m.kind == 'k' ? 226 : 225);
  record += rightAligned(m.records, 4);
  record += padded(" " + std::to_string(random.below(900) + 100), 8);
  return record;
}

std::string textRecord(const Options& options, const Message& m, int k) {
  Random random(options.seed * 104729 + static_cast<uint64_t>(m.number) * 131 + static_cast<uint64_t>(k), kSalt);
  std::string record = "#" + std::to_string(m.number) + "/" + std::to_string(k) + ":";
  while (record.size() < kRecord) {
    record += ' ';
    record += kWords[random.below(16)];
    if (random.below(20) == 0) record += static_cast<char>(0x82);  // a code page 437 letter now and then
  }
  record.resize(kRecord);
  record[kRecord - 1] = '\r';
  return record;
}

std::string damagedRecord(int at) {
  std::string record = padded("  damaged record near " + std::to_string(at), kRecord);
  record[115] = ' ';
  return record;
}

Message parseMessage(const std::string& text, const Options& options, int& lastNumber) {
  Message m;
  if (text.empty() || std::string("akmx").find(text[0]) == std::string::npos) usage("bad message: " + text);
  m.kind = text[0];
  size_t i = 1;
  auto digits = [&] {
    size_t start = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    return text.substr(start, i - start);
  };
  if (m.kind != 'x') m.records = number(digits(), "record count");
  m.date = storedDate(options.today);
  m.number = lastNumber + 1;
  while (i < text.size()) {
    char c = text[i++];
    if (c == '@') {
      m.date = text.substr(i, 8);
      i += 8;
    } else if (c == '~') {
      m.date = storedDate(options.today - std::chrono::days{number(digits(), "age")});
    } else if (c == '#') {
      m.number = number(digits(), "number");
    } else {
      usage("bad message: " + text);
    }
  }
  if (m.kind != 'x') lastNumber = m.number;
  if (m.kind != 'x' && m.records < 1) usage("a message needs a record: " + text);
  return m;
}

// The k-th of about `expected` random messages: later ones are newer, from
// two years back to today, a few days apart at random.
Message randomMessage(Random& random, const Options& options, int& lastNumber, int k, int expected) {
  Message m;
  int roll = random.below(100);
  m.kind = roll < 10 ? 'k' : roll < 18 ? 'm' : 'a';
  m.records = 2 + random.below(19);
  m.number = ++lastNumber;
  int age = 730 * std::max(expected - k, 0) / std::max(expected, 1) - random.below(4);
  m.date = storedDate(options.today - std::chrono::days{std::max(age, 0)});
  return m;
}

}  // namespace
}  // namespace tools

int main(int argc, char** argv) {
  using namespace tools;
  const int outArg = firstOperand(argc, argv, "make-messages", kUsage);
  if (outArg >= argc) usage("no output file");
  Options options;
  std::string out = argv[outArg];
  std::vector<std::string> listed;
  for (int i = outArg + 1; i < argc; ++i) {
    std::string arg = argv[i];
    auto value = [&] { return optionValue(argc, argv, i); };
    if (arg == "--seed")
      options.seed = static_cast<uint64_t>(number(value(), "seed"));
    else if (arg == "--nodes")
      options.nodes = number(value(), "node count");
    else if (arg == "--total")
      options.total = number(value(), "total");
    else if (arg == "--max")
      options.maxMessages = number(value(), "max");
    else if (arg == "--random")
      options.randomCount = number(value(), "random count");
    else if (arg == "--fill")
      options.fill = true;
    else if (arg == "--today")
      options.today = dayArgument(value());
    else if (!arg.empty() && arg[0] == '-')
      usage("unknown option " + arg);
    else
      listed.push_back(arg);
  }
  if (options.fill && options.total == 0) usage("--fill needs --total");

  const int first = options.nodes + 2;
  int lastNumber = 0;
  std::vector<Message> messages;
  for (const std::string& text : listed) messages.push_back(parseMessage(text, options, lastNumber));
  Random random(options.seed, kSalt);
  int used = 0;
  for (const Message& m : messages) used += m.records;
  // A filled area holds messages of 11 records on average.
  const int expected = options.fill ? std::max((options.total - first - used) / 11, 1) : options.randomCount;
  int made = 0;
  auto addRandom = [&]() -> bool {
    Message m = randomMessage(random, options, lastNumber, made++, expected);
    if (options.fill && first + used + m.records > options.total + 1) return false;
    messages.push_back(m);
    used += m.records;
    if (random.below(50) == 0 && (!options.fill || first + used + 1 <= options.total + 1)) {
      messages.push_back(Message{'x', 1, 0, ""});
      used += 1;
    }
    return true;
  };
  for (int i = 0; i < options.randomCount; ++i) addRandom();
  if (options.fill) {
    while (addRandom()) {
    }
  }

  const int nextFree = first + used;
  const int total = options.total > 0 ? std::max(options.total, nextFree - 1) : nextFree - 1 + 20;

  std::ofstream file(out, std::ios::binary | std::ios::trunc);
  if (!file) usage("cannot write " + out);
  std::string control = padded("VORLAND MESSAGE BASE   CONTROL RECORD", 56);
  control += padded(" 42", 5) + std::string(6, ' ');
  control += count7(first) + count7(nextFree) + count7(total) + count7(options.maxMessages);
  control += padded("  main board", 33);
  file << control;
  for (int n = 1; n <= options.nodes; ++n) {
    std::string node = padded("NODE " + std::to_string(n), 31) + padded(" 1 0 3 0 0 0 0 0    0 0 0I-1", 28);
    file << padded(node + "  LAST CALLER " + kNames[n % 24], kRecord);
  }
  int at = first;
  for (const Message& m : messages) {
    if (m.kind == 'x') {
      file << damagedRecord(at++);
      continue;
    }
    file << header(options, m);
    for (int k = 1; k < m.records; ++k) file << textRecord(options, m, k);
    at += m.records;
  }
  const std::string blank(kRecord, ' ');
  for (int r = nextFree; r <= total; ++r) file << blank;
  return file.good() ? 0 : 1;
}
