// make-users: writes a users file for tests, demos and benchmarks.
//
//   make-users OUT [options] [USER...]
//
// Options:
//   --slots N           slots of the table (default 100)
//   --today MM-DD-YYYY  the day that ages count back from (default 12-12-2026)
//   --seed N            names and choices of the random users (default 1)
//   --random N          N random users after the listed ones, placed by the
//                       hash: levels 5 to 120, last on up to 1,000 days ago,
//                       now and then a NEWUSER slot or a deleted user
//   --print-slots       list "slot name" of every listed user on standard output
//
// USER, placed in order:  [SLOT:]NAME[,LEVEL[,AGE[,LASTREAD]]]
//   NAME      the name, blanks allowed; NEWUSER gives a NEWUSER slot and
//             DELETED a deleted-user marker
//   LEVEL     security level (default 50)
//   AGE       days since the user was last on (default 0), or the stored
//             date itself when it holds 8 characters (12/01/26: no valid date)
//   LASTREAD  number of the last message read (default 0)
//   SLOT      the slot to put it in; without it, the first slot on the name's
//             probe path whose first 7 characters are blanks, as the host
//             places a new user
//
// The hash: name stripped of blanks at both ends, length L, codes c(i),
// m = (L + 1) div 2: home = ((100 c(1) + 10 c(m) + c(L)) mod N) + 1, step =
// (10 c(2) + 7) mod N (a one-letter name takes a blank as c(2)).
//
// Every byte of a record depends only on the user's name, level, date and
// last message read, so the same user made in another file is the same record.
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
    "usage: make-users [--] OUT [--slots N] [--today MM-DD-YYYY] [--seed N] [--random N] [--print-slots]\n"
    "       [[SLOT:]NAME[,LEVEL[,AGE[,LASTREAD]]]...]\n";

[[noreturn]] void usage(const std::string& why) {
  std::cerr << "make-users: " << why << "\n" << kUsage;
  std::exit(2);
}

namespace {

constexpr size_t kRecord = 128;
constexpr uint64_t kSalt = 0x7654321ULL;  // this generator's own random sequences

const char* const kFirst[] = {"JOHN",  "MARY",  "ROBERT",  "PATRICIA", "MICHAEL", "LINDA", "JAMES",  "BARBARA",
                              "DAVID", "SUSAN", "RICHARD", "KAREN",    "JOSEPH",  "NANCY", "THOMAS", "LISA"};
const char* const kLast[] = {"SMITH",    "JONES",  "BROWN",   "MILLER", "DAVIS",  "WILSON", "MOORE",  "TAYLOR",
                             "ANDERSON", "THOMAS", "JACKSON", "WHITE",  "HARRIS", "MARTIN", "GARCIA", "CLARK"};
const char* const kCities[] = {"SPRINGFIELD, IL", "AUSTIN, TX", "DAYTON, OH", "FRESNO, CA",
                               "SALEM, OR",       "TAMPA, FL",  "BANGOR, ME", "OMAHA, NE"};

struct Options {
  int slots = 100;
  std::chrono::sys_days today = std::chrono::year{2026} / 12 / 12;
  uint64_t seed = 1;
  int randomCount = 0;
  bool printSlots = false;
};

struct User {
  int slot = 0;  // 0: by the hash
  std::string name;
  int level = 50;
  std::string date;  // 8 characters
  int lastRead = 0;
};

void putLittle16(std::string& record, size_t offset, int value) {
  const auto bits = static_cast<uint16_t>(static_cast<int16_t>(value));
  record[offset] = static_cast<char>(bits & 0xFF);
  record[offset + 1] = static_cast<char>(bits >> 8);
}

std::string stripped(const std::string& name) {
  size_t first = name.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return name.substr(first, name.find_last_not_of(' ') - first + 1);
}

struct Hash {
  int home = 0;
  int step = 0;
};

Hash hashOf(const std::string& rawName, int slots) {
  const std::string name = stripped(rawName);
  auto c = [&](size_t i) { return static_cast<int>(static_cast<unsigned char>(name[i - 1])); };
  const size_t length = name.size();
  const size_t middle = (length + 1) / 2;
  return {(100 * c(1) + 10 * c(middle) + c(length)) % slots + 1, (10 * (length >= 2 ? c(2) : ' ') + 7) % slots};
}

std::string userRecord(const User& user) {
  if (user.name == "NEWUSER") return padded("NEWUSER", kRecord);
  std::string record(kRecord, ' ');
  uint64_t mix = 1469598103934665603ULL;
  for (char ch : user.name + user.date) mix = (mix ^ static_cast<unsigned char>(ch)) * 1099511628211ULL;
  Random random(mix, kSalt);
  if (user.name == "DELETED") {
    record[0] = '\0';
    record.replace(1, 12, "deleted user");
    putLittle16(record, 46, user.level);
    record.replace(105, 14, "01/01/80 08:15");
    return record;
  }
  record.replace(0, 31, padded(user.name, 31));
  std::string password;
  for (int i = 0; i < 8; ++i) password += static_cast<char>('A' + random.below(26));
  record.replace(31, 15, padded(password, 15));
  putLittle16(record, 46, user.level);
  record[48] = static_cast<char>(random.below(256));  // not interpreted: any byte
  record[49] = static_cast<char>(random.below(4));
  putLittle16(record, 50, user.lastRead);
  record.replace(52, 20, padded(kCities[random.below(8)], 20));
  char phone[16];
  std::snprintf(phone, sizeof phone, "%03d-%03d-%04d", 200 + random.below(700), 200 + random.below(700),
                random.below(10000));
  record.replace(72, 12, phone);
  record[84] = static_cast<char>(0x80 + random.below(128));  // code page 437 bytes now and then
  record[85] = static_cast<char>(random.below(32));
  record.replace(105, 8, padded(user.date, 8));
  char time[8];
  std::snprintf(time, sizeof time, "%02d:%02d", random.below(24), random.below(60));
  record.replace(113, 5, time);
  record[120] = static_cast<char>('0' + random.below(10));
  return record;
}

User parseUser(const std::string& text, const Options& options) {
  User user;
  std::string rest = text;
  size_t colon = rest.find(':');
  if (colon != std::string::npos && colon > 0 && rest.find_first_not_of("0123456789") == colon) {
    user.slot = number(rest.substr(0, colon), "slot", 1);
    if (user.slot > options.slots) usage("slot past the table: " + text);
    rest = rest.substr(colon + 1);
  }
  std::vector<std::string> parts;
  for (size_t at = 0;;) {
    size_t comma = rest.find(',', at);
    parts.push_back(rest.substr(at, comma - at));
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  if (parts.size() > 4) usage("bad user: " + text);
  user.name = parts[0];
  if (user.name.size() > 31) usage("name over 31 characters: " + text);
  if (stripped(user.name).empty()) usage("blank name: " + text);
  if (parts.size() > 1) user.level = number(parts[1], "level", -32768);
  user.date = storedDate(options.today);
  if (parts.size() > 2) {
    user.date =
        parts[2].size() == 8 ? parts[2] : storedDate(options.today - std::chrono::days{number(parts[2], "age")});
  }
  if (parts.size() > 3) user.lastRead = number(parts[3], "last message read", -32768);
  return user;
}

User randomUser(Random& random, const Options& options, int k) {
  User user;
  int roll = random.below(100);
  if (roll < 2) {
    user.name = "NEWUSER";
    return user;
  }
  if (roll < 5) {
    user.name = "DELETED";
    user.level = 4;
    return user;
  }
  user.name = std::string(kFirst[random.below(16)]) + " " + kLast[random.below(16)] + " " + std::to_string(k);
  const int levels[] = {5, 10, 30, 50, 50, 50, 60, 100, 120};
  user.level = levels[random.below(9)];
  user.date = storedDate(options.today - std::chrono::days{random.below(1000)});
  user.lastRead = random.below(3000);
  return user;
}

}  // namespace
}  // namespace tools

int main(int argc, char** argv) {
  using namespace tools;
  const int outArg = firstOperand(argc, argv, "make-users", kUsage);
  if (outArg >= argc) usage("no output file");
  Options options;
  const std::string out = argv[outArg];
  std::vector<std::string> listed;
  for (int i = outArg + 1; i < argc; ++i) {
    std::string arg = argv[i];
    auto value = [&] { return optionValue(argc, argv, i); };
    if (arg == "--slots")
      options.slots = number(value(), "slot count");
    else if (arg == "--seed")
      options.seed = static_cast<uint64_t>(number(value(), "seed"));
    else if (arg == "--random")
      options.randomCount = number(value(), "random count");
    else if (arg == "--print-slots")
      options.printSlots = true;
    else if (arg == "--today")
      options.today = dayArgument(value());
    else if (arg.size() > 2 && arg.substr(0, 2) == "--")
      usage("unknown option " + arg);
    else
      listed.push_back(arg);
  }

  std::vector<std::string> table(static_cast<size_t>(options.slots), std::string(kRecord, ' '));
  auto empty = [&](int slot) { return table[static_cast<size_t>(slot - 1)].substr(0, 7) == "       "; };
  // The host's placement; a path without an empty slot is refused.
  auto place = [&](const User& user) -> int {
    int slot = user.slot;
    if (slot == 0) {
      if (options.slots == 0) usage("no slots for " + user.name);
      Hash hash = hashOf(user.name, options.slots);
      slot = hash.home;
      int probes = 1;
      while (!empty(slot)) {
        if (++probes > options.slots) return 0;
        slot += hash.step;
        if (slot > options.slots) slot -= options.slots;
      }
    }
    table[static_cast<size_t>(slot - 1)] = userRecord(user);
    return slot;
  };

  for (const std::string& text : listed) {
    User user = parseUser(text, options);
    int slot = place(user);
    if (slot == 0) usage("no empty slot on the path of " + user.name);
    if (options.printSlots) std::cout << slot << " " << user.name << "\n";
  }
  Random random(options.seed, kSalt);
  for (int k = 1; k <= options.randomCount; ++k) {
    if (place(randomUser(random, options, k)) == 0) usage("the table is full");
  }

  std::ofstream file(out, std::ios::binary | std::ios::trunc);
  if (!file) usage("cannot write " + out);
  for (const std::string& record : table) file << record;
  return file.good() ? 0 : 1;
}
