// make-config: writes a configuration file of one of the eleven older
// versions (or 17.3 items as a list) with every item holding its own value,
// for the converter's end-to-end tests.
//
//   make-config VERSION [--values] [--cut N] [--eof] [ITEM=VALUE]... [A=N] [B=N]
//
// Every input item is named by the 17.3 item it becomes; its value is, unless
// ITEM=VALUE says otherwise, "T<item>" for a text, item * 100 for an integer
// and <item>.25 for a single. Items the converter forgets get "X<position>" or
// -<position>; the two old values A and B default to 0. When item 251 is
// 1 to 99, that many trailing texts "L1", "L2", ... follow. Ten items go on a
// line, with CR LF.
//
//   --values  instead of the file, print "ITEM|VALUE" for items 1..315 as
//             written into the file ("=" cells of the expectation tables)
//   --cut N   write only the first N items (a file that ends too early)
//   --eof     end the file with Ctrl-Z followed by bytes that must not be read:
//             the items that --cut left out, or a few others
//
// The layouts are kept here on their own, in another form than the
// converter's, so that a slip in one shows against the other.
#include <cstdio>
#include <iostream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tools/tool_options.h"

namespace {

// 17.3 item types, line by line.
const char* const kTypes =
    "TTTTTTIIISIITIIIIITTTTTTTIIIIIIT"
    "TTTTTTTTTITTIIIITT"
    "TTTTTTTTTIIIIIIIST"
    "IIITITIIIIIIIITIIIII"
    "IIIIIIIIIIIIIIIIIIII"
    "IIIIIIIIIIIIIIIIIIIIIIIISIITIITT"
    "ITIITTIIIIITTTTTTT"
    "IIIIIIIITTTTIIITTTT"
    "TTTTIITIITII"
    "IIIIIIIIIITTITIIIIIIIIIIIIIIIITTTTTTTTT"
    "TTIITIIIIITTTTITTT"
    "IIIIIIIITIIIITTTTTIIIIIIII"
    "IIITTTTTTTTTTIIIIIIIIIT"
    "TTTTTTTTTTIIIIIIITTT";

// Input items in file order: "a-b" is 17.3 items a to b, "n" one item, "dT"
// or "dI" a forgotten text or integer ("*k" k of them), A and B the old values.
struct Version {
  const char* name;
  int count;
  const char* layout;
};
const Version kVersions[] = {
    {"14.1D", 186,
     "2-23,25-52,dT*2,53-54,dT*2,55,dT,56,57-88,90-94,131,129,95-97,122,98-99,102,100-101,"
     "103-105,132,130,dT,108-110,dI,111-112,dI,114-115,dI*2,117,127,120-121,dI*2,123,dI,124,dI,"
     "125-126,118,128,dI*2,133-140,dT*12,247-255,A,B,258-272"},
    {"15.1A", 230, "2-23,25-105,dT,108-112,114-118,120-158,178-228,247-255,A,B,258-272"},
    {"15.1B", 230, "2-23,25-105,dT,108-112,114-118,120-158,178-228,247-255,A,B,258-272"},
    {"15.1C", 251, "2-106,dT,108-112,114-118,120-228,247-255,A,B,258-272"},
    {"16.1A", 294, "2-295"},
    {"17.1A", 315, "dT,2-315"},
    {"17.1B", 315, "dT,2-315"},
    {"17.1C", 315, "dT,2-315"},
    {"17.1D", 315, "dT,2-315"},
    {"17.2A", 315, "dT,2-315"},
    {"17.2B", 315, "dT,2-315"},
};

constexpr int kDroppedText = -1, kDroppedInteger = -2, kOldA = -3, kOldB = -4;

std::vector<int> expand(const char* layout) {
  std::vector<int> items;
  std::string_view rest(layout);
  while (!rest.empty()) {
    size_t cut = rest.find(',');
    std::string part(rest.substr(0, cut));
    rest = cut == std::string_view::npos ? std::string_view{} : rest.substr(cut + 1);
    if (part == "A") {
      items.push_back(kOldA);
    } else if (part == "B") {
      items.push_back(kOldB);
    } else if (part[0] == 'd') {
      int times = part.size() > 2 ? std::stoi(part.substr(3)) : 1;
      for (int i = 0; i < times; ++i) items.push_back(part[1] == 'T' ? kDroppedText : kDroppedInteger);
    } else {
      size_t dash = part.find('-');
      int first = std::stoi(part.substr(0, dash));
      int last = dash == std::string::npos ? first : std::stoi(part.substr(dash + 1));
      for (int item = first; item <= last; ++item) items.push_back(item);
    }
  }
  return items;
}

char typeOf(int item) { return kTypes[item - 1]; }

}  // namespace

int main(int argc, char** argv) {
  const std::string usage =
      "usage: make-config [--] VERSION [--values] [--cut N] [--eof] [ITEM=VALUE]... [A=N] [B=N]\n";
  const int first = tools::firstOperand(argc, argv, "make-config", usage);
  if (first >= argc) {
    std::cerr << usage;
    return 2;
  }
  const Version* version = nullptr;
  for (const Version& v : kVersions)
    if (std::string_view(argv[first]) == v.name) version = &v;
  if (version == nullptr) {
    std::cerr << "make-config: unknown version " << argv[first] << "\n";
    return 2;
  }
  bool listValues = false, endMark = false;
  long cutAt = -1;
  std::map<std::string, std::string> overrides;
  for (int i = first + 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--values") {
      listValues = true;
    } else if (arg == "--eof") {
      endMark = true;
    } else if (arg == "--cut" && i + 1 < argc) {
      cutAt = std::stol(argv[++i]);
    } else if (size_t eq = arg.find('='); eq != std::string::npos) {
      overrides[arg.substr(0, eq)] = arg.substr(eq + 1);
    } else {
      std::cerr << "make-config: what is " << arg << "?\n";
      return 2;
    }
  }

  if (std::string_view(kTypes).size() != 315) {
    std::cerr << "make-config: the type table does not hold 315 items\n";
    return 2;
  }
  std::vector<int> layout = expand(version->layout);
  if (static_cast<int>(layout.size()) != version->count) {
    std::cerr << "make-config: layout of " << version->name << " has " << layout.size() << " items\n";
    return 2;
  }

  // Every 17.3 item's value as the file holds it.
  auto valueOf = [&](int item) {
    auto it = overrides.find(std::to_string(item));
    std::string raw = it != overrides.end() ? it->second
                      : typeOf(item) == 'T' ? "T" + std::to_string(item)
                      : typeOf(item) == 'I' ? std::to_string(item * 100)
                                            : std::to_string(item) + ".25";
    return typeOf(item) == 'T' ? "\"" + raw + "\"" : raw;
  };
  if (listValues) {
    for (int item = 1; item <= 315; ++item) std::cout << item << "|" << valueOf(item) << "\n";
    return 0;
  }

  std::vector<std::string> tokens;
  for (size_t position = 1; position <= layout.size(); ++position) {
    int target = layout[position - 1];
    if (target > 0)
      tokens.push_back(valueOf(target));
    else if (target == kDroppedText)
      tokens.push_back("\"X" + std::to_string(position) + "\"");
    else if (target == kDroppedInteger)
      tokens.push_back("-" + std::to_string(position));
    else
      tokens.push_back(overrides.count(target == kOldA ? "A" : "B") ? overrides[target == kOldA ? "A" : "B"] : "0");
  }
  auto trailing = overrides.find("251");
  int count = trailing != overrides.end() ? std::stoi(trailing->second) : 25100;
  if (count >= 1 && count <= 99)
    for (int i = 1; i <= count; ++i) tokens.push_back("\"L" + std::to_string(i) + "\"");
  std::string afterEnd = "\"NOT READ\",1,2";
  if (cutAt >= 0 && static_cast<size_t>(cutAt) < tokens.size()) {
    afterEnd.clear();
    for (size_t i = static_cast<size_t>(cutAt); i < tokens.size(); ++i)
      afterEnd += (afterEnd.empty() ? "" : ",") + tokens[i];
    tokens.resize(static_cast<size_t>(cutAt));
  }

  std::string out;
  for (size_t i = 0; i < tokens.size(); ++i) {
    out += tokens[i];
    out += (i % 10 == 9 || i + 1 == tokens.size()) ? "\r\n" : ",";
  }
  if (endMark) out += "\x1a" + afterEnd + "\r\n";
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}
