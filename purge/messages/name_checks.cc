#include "purge/messages/name_checks.h"

#include "common/numbers.h"
#include "purge/core/options.h"
#include "purge/core/trap.h"
#include "purge/users/users_file.h"

namespace purge {

namespace {

bool startsWith(std::string_view text, std::string_view head) { return text.substr(0, head.size()) == head; }

}  // namespace

NameChecks nameChecksInForce(std::string_view group3) {
  NameChecks checks;
  checks.sender = hasKeyword(group3, "NF");
  checks.addressee = hasKeyword(group3, "NT");
  checks.readMark = hasKeyword(group3, "O");
  // "O" alone: the addressee is looked up for the read check only.
  checks.addresseeMustBeUser = checks.addressee || !startsWith(group3, "O");
  return checks;
}

bool checkNames(RunState& state, MessagePurge& purge, std::string_view header, std::string_view group3) {
  bool keep = true;
  guarded(MessageTrap{state}, MessageTrap::nameChecks, [&] {
    const NameChecks checks = nameChecksInForce(group3);
    UserLookup lookup;

    // A lookup that could not read a slot on its path cannot tell that a name
    // is no user: the message stays rather than be purged on a disk error.
    std::string sender(fieldText(header, kSenderField));
    if (checks.sender && !startsWith(sender, "SYSOP  ") && !findUser(state, sender, lookup) && !lookup.readFailed) {
      purge.purgeReason = "   SNR . " + sender;
      keep = false;
      return;
    }

    std::string addressee(fieldText(header, kAddresseeField));
    if (startsWith(addressee, "ALL  ") || startsWith(addressee, "SYSOP  ")) return;
    if (!checks.addressee && !checks.readMark) return;
    const bool isUser = findUser(state, addressee, lookup);
    if (!isUser && checks.addresseeMustBeUser && !lookup.readFailed) {
      purge.purgeReason = "   RNR . " + addressee;
      keep = false;
      return;
    }
    // With "O" alone an addressee who is no user has no record to tell what
    // was read, and not being a user is no reason by itself: the message stays.
    if (!isUser || !checks.readMark || fieldText(header, kMarkField) != "*") return;
    const int16_t lastRead = lastMessageRead(lookup.record);
    if (lastRead < headerNumber(header)) return;
    purge.purgeReason = "   RRM . " + addressee + " LMR #" + common::formatInteger(lastRead);
    keep = false;
  });
  return keep;
}

}  // namespace purge
