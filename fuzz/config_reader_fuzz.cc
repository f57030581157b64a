// The configuration reader of one input layout (FUZZ_LAYOUT, 'A' to 'E'),
// then the conversion and the 17.3 writer, over arbitrary file bytes read and
// written through the in-memory platform.
//
// Besides not crashing: a read fails only with its DOS error (62 past the end,
// 13 a malformed number, 6 a number out of range); and what the writer wrote
// reads back, as a 17.2B file, into the same values (singles to their seven
// written digits), unless a text holds a double quote, a line end or a Ctrl-Z,
// which the line syntax cannot carry.
#include <algorithm>
#include <array>
#include <cmath>

#include "common/numbers.h"
#include "confconvert/config_file.h"
#include "confconvert/conversion.h"
#include "confconvert/old_config.h"
#include "fuzz/fuzz_input.h"
#include "platform/fake_platform.h"
#include "platform/files.h"

#ifndef FUZZ_LAYOUT
#error "FUZZ_LAYOUT names the input layout, 'A' to 'E'"
#endif

using namespace confconvert;
using fuzz::check;

namespace {

// The versions that share the layout; the input's length picks one of them.
std::array<int, 6> versionsOfLayout(char layout, size_t& count) {
  switch (layout) {
    case 'A':
      count = 1;
      return {1};
    case 'B':
      count = 2;
      return {2, 3};
    case 'C':
      count = 1;
      return {4};
    case 'D':
      count = 1;
      return {5};
    default:
      count = 6;
      return {6, 7, 8, 9, 10, 11};
  }
}

bool carriedByTheLineSyntax(std::string_view text) {
  return text.find_first_of(std::string_view("\"\r\n\x1a", 4)) == std::string_view::npos;
}

bool textsCarried(const ConfigItems& config) {
  for (int item = 1; item <= kItemCount; ++item)
    if (itemType(item) == ItemType::text && !carriedByTheLineSyntax(text(config, item))) return false;
  return std::all_of(config.trailingTexts.begin(), config.trailingTexts.end(), carriedByTheLineSyntax);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static_assert(FUZZ_LAYOUT >= 'A' && FUZZ_LAYOUT <= 'E');
  size_t versionCount = 0;
  const auto versions = versionsOfLayout(FUZZ_LAYOUT, versionCount);
  const int versionIndex = versions[size % versionCount];
  check(layoutOfVersion(versionIndex).name == FUZZ_LAYOUT, "the version has the layout");

  dos::FakePlatform platform;
  platform.files[dos::FakePlatform::normalise("OLD.CFG")] = std::string(fuzz::asText(data, size));

  ConfigItems config;
  OldValues old;
  int step = 1010;
  dos::TextReader reader = dos::openTextReader(platform, "OLD.CFG");
  try {
    readOldConfig(reader, versionIndex, config, old);
  } catch (const dos::DosError& error) {
    check(error.number == dos::kInputPastEnd || error.number == kMalformedNumber || error.number == dos::kOverflow,
          "a read fails with 62, 13 or 6");
    return 0;
  }
  dos::closeTextReader(reader);
  check(config.trailingTexts.size() <= kMaxTrailingTexts, "at most 99 trailing texts");

  convertItems(config, old, versionIndex, step);
  dos::TextWriter writer = dos::openTextWriter(platform, "NEW.CFG", dos::OpenMode::create);
  writeConfig173(writer, config, step);
  dos::closeTextWriter(writer);

  const std::string& written = platform.files.at(dos::FakePlatform::normalise("NEW.CFG"));
  check(written.size() >= 2 && written.compare(written.size() - 2, 2, "\r\n") == 0, "the file ends with CR LF");
  if (!textsCarried(config)) return 0;

  ConfigItems again;
  OldValues unused;
  readOldConfigBytes(written, 11, again, unused);
  for (int item = 2; item <= kItemCount; ++item) {
    switch (itemType(item)) {
      case ItemType::text:
        check(text(again, item) == text(config, item), "a text reads back");
        break;
      case ItemType::integer:
        check(integer(again, item) == integer(config, item), "an integer reads back");
        break;
      case ItemType::single: {
        // Seven significant digits come back (within half a unit of the
        // seventh); values below the smallest normal single keep fewer.
        const double before = single(config, item), back = single(again, item);
        if (std::isnormal(single(config, item))) {
          const double halfUnit = 0.5 * std::pow(10.0, std::floor(std::log10(std::fabs(before))) - 6);
          check(std::fabs(back - before) <= halfUnit + std::fabs(back) * 0x1p-24,
                "a single reads back to seven digits");
        } else if (before == 0.0) {
          check(back == 0.0, "a zero reads back");
        }
        break;
      }
    }
  }
  // As many trailing texts as item 251 says, empty where none was read.
  std::vector<std::string> trailing;
  const int count = integer(config, kTrailingCountItem);
  if (count >= 1 && count <= kMaxTrailingTexts) {
    trailing = config.trailingTexts;
    trailing.resize(static_cast<size_t>(count));
  }
  check(again.trailingTexts == trailing, "the trailing texts read back");
  return 0;
}
