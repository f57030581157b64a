// splitFileSpec, stripTrailing and the listing-line classifier over arbitrary
// text.
//
// Besides not crashing: the file specification comes back in capitals without
// trailing backslashes; the directory part is empty or ends in ":" or "\";
// the name holds no backslash; the extension is empty or "." and one to three
// characters; and splitting the parts put together again gives the same parts
// (for a file specification that has a name and no doubled backslashes).
// stripTrailing leaves a prefix that does not end in the character, the rest
// being only that character. A listing line that is no noise gives a
// directory or an entry name that is not empty.
#include "fileindex/listing.h"
#include "fuzz/fuzz_input.h"

using fileindex::FileSpecParts;
using fuzz::check;

namespace {

bool sameParts(const FileSpecParts& a, const FileSpecParts& b) {
  return a.dirPart == b.dirPart && a.baseName == b.baseName && a.extension == b.extension;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = fuzz::asText(data, size);

  std::string dosSpec(text);
  const FileSpecParts parts = fileindex::splitFileSpec(dosSpec);
  for (char c : dosSpec) check(!(c >= 'a' && c <= 'z'), "the file specification in capitals");
  check(dosSpec.empty() || dosSpec.back() != '\\', "no trailing backslash");
  check(parts.dirPart.empty() || parts.dirPart.back() == ':' || parts.dirPart.back() == '\\',
        "the directory part ends in : or \\");
  check(parts.baseName.find('\\') == std::string::npos, "the name holds no backslash");
  check(parts.extension.empty() ||
            (parts.extension[0] == '.' && parts.extension.size() >= 2 && parts.extension.size() <= 4),
        "the extension is . and one to three characters");
  // Doubled backslashes stay in the directory part as they stand, and a
  // directory without a name loses its trailing backslash, so only a
  // file specification with a name and without doubled backslashes splits the same
  // when put together again.
  if (dosSpec.find("\\\\") == std::string::npos && !(parts.baseName.empty() && parts.extension.empty())) {
    std::string joined = parts.dirPart + parts.baseName + parts.extension;
    check(sameParts(fileindex::splitFileSpec(joined), parts), "the parts put together split the same");
  }

  if (size > 0) {
    std::string stripped(text.substr(1));
    const char ch = text[0];
    fileindex::stripTrailing(stripped, ch);
    check(text.substr(1).substr(0, stripped.size()) == stripped, "stripTrailing keeps a prefix");
    check(stripped.empty() || stripped.back() != ch, "stripTrailing leaves no such character at the end");
    check(text.substr(1 + stripped.size()).find_first_not_of(ch) == std::string_view::npos,
          "stripTrailing removes only that character");
  }

  std::string result;
  const std::string_view line = text.substr(0, text.find_first_of("\r\n"));
  switch (fileindex::classifyLine(line, result)) {
    case fileindex::LineKind::noise:
      check(line.find("Directory of ") == std::string_view::npos, "a directory line is no noise");
      break;
    case fileindex::LineKind::directory:
      check(result.find('\\') == std::string::npos || result.back() == '\\', "a directory with a path ends in \\");
      break;
    case fileindex::LineKind::entry:
      check(!result.empty() && result[0] != ' ', "an entry name is not empty");
      break;
  }
  return 0;
}
