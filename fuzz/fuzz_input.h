// Shared by the fuzz targets: cutting one fuzz input into the pieces a run
// needs, and the check that turns a broken property into a crash that
// libFuzzer records.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>

namespace fuzz {

inline std::string_view asText(const uint8_t* data, size_t size) { return {reinterpret_cast<const char*>(data), size}; }

// The text up to the next line feed (not included), taken off the front of
// `input`; the whole rest when there is none.
inline std::string_view takeLine(std::string_view& input) {
  size_t end = input.find('\n');
  std::string_view line = input.substr(0, end);
  input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
  return line;
}

// A piece whose length stands in front of it as two bytes, low byte first,
// cut to what is there.
inline std::string_view takeSized(std::string_view& input, size_t limit) {
  size_t length = 0;
  if (input.size() >= 2) {
    length = static_cast<uint8_t>(input[0]) | static_cast<size_t>(static_cast<uint8_t>(input[1])) << 8;
    input.remove_prefix(2);
  } else {
    input.remove_prefix(input.size());
  }
  length = std::min({length, limit, input.size()});
  std::string_view piece = input.substr(0, length);
  input.remove_prefix(length);
  return piece;
}

// One byte off the front, 0 when nothing is left.
inline uint8_t takeByte(std::string_view& input) {
  if (input.empty()) return 0;
  uint8_t byte = static_cast<uint8_t>(input[0]);
  input.remove_prefix(1);
  return byte;
}

// A command-line word cannot hold a NUL byte; everything else may stand in one.
inline std::string commandText(std::string_view text) {
  std::string result;
  for (char c : text)
    if (c != '\0') result += c;
  return result;
}

// A property that must hold for every input; a broken one ends the run the
// way a crash does, so libFuzzer keeps the input.
inline void check(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "fuzz property broken: %s\n", what);
  std::abort();
}

// To study one input of a bx-sweep target: with FUZZ_SHOW=FOLDER in the
// environment, prints the command and what the run showed, and leaves the
// input file as ORIGINAL and every file after the run in FOLDER.
inline void showRun(const std::string& command, const std::string& output, const std::string& original,
                    const std::map<std::string, std::string>& files, const std::string& originalKey) {
  const char* folder = std::getenv("FUZZ_SHOW");
  if (folder == nullptr) return;
  std::fprintf(stderr, "command: %s\n%s\n", command.c_str(), output.c_str());
  auto save = [&](const std::string& name, const std::string& bytes) {
    std::string path = std::string(folder) + "/" + name.substr(3);
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
      std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
    }
  };
  save(originalKey, original);
  for (const auto& [name, bytes] : files) save(name, bytes);
}

}  // namespace fuzz
