// The DOS rules for names that the real and the fake platform both follow:
// separators, capitals and wildcards.
#pragma once

#include <string_view>

namespace dos {

// '\\' or '/': either separates the parts of a DOS specification.
inline bool isSeparator(char c) { return c == '\\' || c == '/'; }

// a to z in capitals; every other byte, code page 437 letters included, as it is.
inline char upperLetter(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Whether a name holds a wildcard, * or ?.
inline bool hasWildcard(std::string_view name) { return name.find_first_of("*?") != std::string_view::npos; }

// DOS wildcard match, ignoring the case of a to z: * any run, ? any one
// character; "*.*" is every name, with or without an extension.
bool wildcardMatch(std::string_view pattern, std::string_view name);

}  // namespace dos
