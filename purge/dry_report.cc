/*
 * Recovers, from the text the purges would have logged, which messages and users each Command
 * would remove, and renders that per Command as a plain report or as JSON Lines. removedMessages
 * and removedUsers recognise a removal line by fixed columns taken from the purges' own layout
 * constants, and skip every other logged line. reportText and reportJsonLines run one of the two
 * parsers on each Command's logged text, chosen by the Command's purge kind, then append one line
 * per removal after the Command's own line.
 */
#include "purge/dry_report.h"

#include <cstdio>

#include "common/numbers.h"
#include "common/text.h"
#include "purge/messages/message_purge.h"
#include "purge/users/user_purge.h"
#include "purge/users/users_file.h"

namespace purge {

namespace {

// How the purges log a removal.
constexpr std::string_view kMessageStart = kMessageLineStart;
// These alias the purges' own constants, so the parsers read the same columns the purges write,
// and a change to the logged layout reaches both sides.
constexpr size_t kMessageNumberWidth = kShownNumberField.width;
constexpr std::string_view kMessagePurged = kMessagePurgedText;
constexpr size_t kUserNameWidth = kUserNameField.width;
constexpr std::string_view kUserPurged = kUserPurgedText;

// Calls each on every LF-separated piece, without its LF. A last piece without an LF is passed
// too, and a trailing LF adds no empty piece: "a\nb" gives "a" and "b", and "a\n" gives only "a".
// Empty text gives no call.
template <class Each>
void forEachLine(std::string_view text, Each each) {
  while (!text.empty()) {
    const size_t end = text.find('\n');
    each(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
}

// Only trailing blanks are removed; tabs and other bytes stay.
std::string trimRight(std::string_view text) {
  size_t end = text.size();
  while (end > 0 && text[end - 1] == ' ') --end;
  return std::string(text.substr(0, end));
}

// An absent size means the file did not exist.
std::string sizeText(const std::optional<uint64_t>& bytes) {
  return bytes ? std::to_string(*bytes) + " bytes" : std::string("no file");
}

std::string plural(size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// A JSON string: bytes 0x80 and up are taken as Latin-1, so that any record
// bytes give valid JSON.
std::string jsonString(std::string_view text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7f) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string jsonSize(const std::optional<uint64_t>& bytes) { return bytes ? std::to_string(*bytes) : "null"; }

// A message number as a JSON number when it is one, else as a string.
std::string jsonNumber(const std::string& number) {
  // An optional leading minus is followed by the digits. An empty text, "-" alone, or any
  // non-digit falls back to a JSON string, so "4711" stays bare and "12A" is quoted.
  size_t digits = number.size() > 0 && number[0] == '-' ? 1 : 0;
  if (digits == number.size()) return jsonString(number);
  for (size_t i = digits; i < number.size(); ++i) {
    if (number[i] < '0' || number[i] > '9') return jsonString(number);
  }
  return number;
}

}  // namespace

std::vector<RemovedMessage> removedMessages(std::string_view logged) {
  std::vector<RemovedMessage> removed;
  forEachLine(logged, [&](std::string_view line) {
    // reasonAt is where the reason starts: after the line start, the number field and the purged
    // text. A line counts only when it reaches that far and has both the line start and the purged
    // text in their columns.
    const size_t reasonAt = kMessageStart.size() + kMessageNumberWidth + kMessagePurged.size();
    if (line.size() < reasonAt || line.substr(0, kMessageStart.size()) != kMessageStart ||
        line.substr(kMessageStart.size() + kMessageNumberWidth, kMessagePurged.size()) != kMessagePurged)
      return;
    // The number field's first byte is the mark, and its other bytes are the number with blanks
    // stripped. In the line "Msg #*  12          Purged...   msg has been killed" this gives the
    // mark '*', the number "12" and the reason "msg has been killed".
    removed.push_back({line[kMessageStart.size()],
                       common::stripBlanks(line.substr(kMessageStart.size() + 1, kMessageNumberWidth - 1)),
                       common::stripBlanks(line.substr(reasonAt))});
  });
  return removed;
}

std::vector<RemovedUser> removedUsers(std::string_view logged) {
  std::vector<RemovedUser> removed;
  forEachLine(logged, [&](std::string_view line) {
    // The slot is up to six leading digits, followed by ": ", the name field and the purged text.
    // Lines with no leading digit, a short length or other text at actionAt are skipped, and six
    // digits always fit the int that stoi returns.
    size_t digits = 0;
    while (digits < line.size() && digits < 6 && line[digits] >= '0' && line[digits] <= '9') ++digits;
    const size_t nameAt = digits + 2, actionAt = nameAt + kUserNameWidth;
    if (digits == 0 || line.size() < actionAt + kUserPurged.size() || line.substr(digits, 2) != ": " ||
        line.substr(actionAt, kUserPurged.size()) != kUserPurged)
      return;
    RemovedUser user;
    user.slot = std::stoi(std::string(line.substr(0, digits)));
    // The name loses only its trailing blank padding, while the class text is stripped at both
    // ends.
    user.name = trimRight(line.substr(nameAt, kUserNameWidth));
    user.userClass = common::stripBlanks(line.substr(actionAt + kUserPurged.size()));
    removed.push_back(std::move(user));
  });
  return removed;
}

std::string reportText(const std::vector<ReportedCommand>& commands) {
  std::string text = "-- Report only: no file was written. What the run would have done: --\n";
  for (size_t i = 0; i < commands.size(); ++i) {
    const ReportedCommand& command = commands[i];
    text += "Command " + std::to_string(i + 1) + ": " + command.text + "\n";
    // Commands are numbered from 1 in list order. A Command that ran no purge gets the "no purge"
    // line only, with no sizes.
    if (command.purge.empty()) {
      text += "  no purge\n";
      continue;
    }
    text += "  " + command.fileSpec + ": " + sizeText(command.bytesBefore) + " before, " +
            sizeText(command.bytesAfter) + " after\n";
    // Any purge kind other than "messages" is parsed here as a user purge.
    if (command.purge == "messages") {
      const std::vector<RemovedMessage> removed = removedMessages(command.logged);
      for (const RemovedMessage& message : removed)
        text += "  message " + message.number +
                (message.mark == ' ' ? std::string() : " (marked " + std::string(1, message.mark) + ")") +
                " would go: " + message.reason + "\n";
      text += "  " + plural(removed.size(), "message", "messages") + " would go\n";
    } else {
      const std::vector<RemovedUser> removed = removedUsers(command.logged);
      for (const RemovedUser& user : removed)
        text += "  user " + user.name + " (slot " + std::to_string(user.slot) + ") would go: " + user.userClass + "\n";
      text += "  " + plural(removed.size(), "user", "users") + " would go\n";
    }
  }
  return text;
}

std::string reportJsonLines(const std::vector<ReportedCommand>& commands) {
  std::string text;
  for (size_t i = 0; i < commands.size(); ++i) {
    const ReportedCommand& command = commands[i];
    const std::string index = std::to_string(i + 1);
    std::vector<RemovedMessage> messages;
    std::vector<RemovedUser> users;
    // Unlike the text report, only the exact kinds "messages" and "users" are parsed, so another
    // kind reports no removals.
    if (command.purge == "messages") messages = removedMessages(command.logged);
    if (command.purge == "users") users = removedUsers(command.logged);
    // removed is the sum of both lists, and at most one of them can hold anything. The purge is
    // null when none ran, and a size is null for a missing file.
    text += "{\"type\":\"command\",\"command\":" + index + ",\"text\":" + jsonString(command.text) +
            ",\"purge\":" + (command.purge.empty() ? "null" : jsonString(command.purge)) +
            ",\"file\":" + jsonString(command.fileSpec) + ",\"bytesBefore\":" + jsonSize(command.bytesBefore) +
            ",\"bytesAfter\":" + jsonSize(command.bytesAfter) +
            ",\"removed\":" + std::to_string(messages.size() + users.size()) + "}\n";
    for (const RemovedMessage& message : messages)
      text += "{\"type\":\"message\",\"command\":" + index + ",\"number\":" + jsonNumber(message.number) +
              ",\"mark\":" + jsonString(message.mark == ' ' ? std::string() : std::string(1, message.mark)) +
              ",\"reason\":" + jsonString(message.reason) + "}\n";
    for (const RemovedUser& user : users)
      text += "{\"type\":\"user\",\"command\":" + index + ",\"slot\":" + std::to_string(user.slot) +
              ",\"name\":" + jsonString(user.name) + ",\"class\":" + jsonString(user.userClass) + "}\n";
  }
  return text;
}

}  // namespace purge
