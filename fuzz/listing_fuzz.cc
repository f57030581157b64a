// parseListing over an arbitrary listing, writing real index files on the
// in-memory platform.
//
// Besides not crashing: the name file holds whole 18-byte records ending in
// CR LF, with a name in capitals and a location number of at most 999 that
// names a location record written before it; the location file holds whole
// 66-byte records ending in ".", CR, LF. More than 999 locations may only end
// the run with the location-limit error.
#include "fileindex/index_files.h"
#include "fileindex/listing.h"
#include "fuzz/fuzz_input.h"
#include "platform/fake_platform.h"

using fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  dos::FakePlatform platform;
  platform.files[dos::FakePlatform::normalise("LIST.TXT")] = std::string(fuzz::asText(data, size));

  fileindex::IndexFiles index;
  fileindex::ListingState state;
  fileindex::openIndexFiles(index, platform, "FIDX.DEF", "LIDX.DEF", true);
  try {
    fileindex::parseListing(state, index, platform, "LIST.TXT");
  } catch (const fileindex::LocationLimitError&) {
    check(index.locationCount == 999, "the limit comes at 999 locations");
  }
  fileindex::closeIndexFiles(index);
  check(platform.openHandles() == 0, "every file closed");

  const std::string& names = platform.files.at(dos::FakePlatform::normalise("FIDX.DEF"));
  const std::string& locations = platform.files.at(dos::FakePlatform::normalise("LIDX.DEF"));
  check(names.size() == static_cast<size_t>(index.nameCount) * 18, "whole name records");
  check(locations.size() == static_cast<size_t>(index.locationCount) * 66, "whole location records");
  for (size_t at = 0; at < locations.size(); at += 66)
    check(locations.compare(at + 63, 3, ".\r\n") == 0, "a location record ends in . CR LF");
  for (size_t at = 0; at < names.size(); at += 18) {
    const std::string_view record = std::string_view(names).substr(at, 18);
    check(record.substr(16) == "\r\n", "a name record ends in CR LF");
    for (char c : record.substr(0, 12)) check(!(c >= 'a' && c <= 'z'), "names in capitals");
    int location = 0;
    bool digits = false;
    for (char c : record.substr(12, 4)) {
      if (c == ' ') {
        check(!digits, "the location number is right-justified");
        continue;
      }
      check(c >= '0' && c <= '9', "the location number is digits");
      digits = true;
      location = location * 10 + (c - '0');
    }
    check(digits, "a name record carries a location number");
    // Its location record lies before it in the file: never beyond the count.
    check(location <= index.locationCount, "a name refers to a written location");
  }
  return 0;
}
