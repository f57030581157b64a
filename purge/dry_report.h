// The report at the end of a report-only run: per Command, what its purge
// would remove and the size of its file before and after. It is read from the
// lines the run would log (RunState::reportLog): each purged message and user
// is logged, log open or not, in the form its purge logs it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace purge {

struct ReportedCommand {
  std::string text;                                 // the Command as run (capitals)
  std::string fileSpec;                             // the file it purges
  std::string purge;                                // "messages", "users", or "" when no purge runs
  std::optional<uint64_t> bytesBefore, bytesAfter;  // nothing: no such file
  std::string logged;                               // every line it would log, each ended by LF
};

struct RemovedMessage {
  char mark = ' ';     // the header's first position: "*" for a message marked for the read check
  std::string number;  // its number (positions 2 to 5), blanks trimmed
  std::string reason;  // "msg has been killed", "msg is over 30 days old", ...
};

struct RemovedUser {
  int slot = 0;
  std::string name;       // the record's first 31 characters, trailing blanks trimmed
  std::string userClass;  // the class text: "120 days since 01-02-89"
};

std::vector<RemovedMessage> removedMessages(std::string_view logged);
std::vector<RemovedUser> removedUsers(std::string_view logged);

// The text report, lines ended by LF.
std::string reportText(const std::vector<ReportedCommand>& commands);
// The same as JSON Lines: per Command one object of type "command", then one
// of type "message" or "user" per removal (field names in man bx-sweep).
std::string reportJsonLines(const std::vector<ReportedCommand>& commands);

}  // namespace purge
