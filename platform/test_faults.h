// Test helpers for DOS failures: the error number a call throws, and the fake
// platform's calls made to fail kind by kind, one call after another.
#pragma once

#include <cstddef>
#include <string>

#include "platform/dos_error.h"
#include "platform/fake_platform.h"

namespace dos {

// The DOS error number call(args...) throws as a DosError; 0 when it returns.
int errorOf(auto&& call, auto&&... args) {
  try {
    call(args...);
  } catch (const DosError& e) {
    return e.number;
  }
  return 0;
}

// The kinds of call the exhaustive fault loops make fail one after another.
inline constexpr FakeCall kFakeCalls[] = {FakeCall::write, FakeCall::rename, FakeCall::remove, FakeCall::open,
                                          FakeCall::read};

// The kind as a test's trace names it: "write", "rename", "delete", "open", "read".
inline const char* callName(FakeCall kind) { return callInfo(kind).name; }

// How many calls of the kind the fake has seen.
inline int callsOf(const FakePlatform& p, FakeCall kind) { return p.fault(kind).calls; }

// Makes the nth call of the kind (from 1) fail with the error number.
inline void failCall(FakePlatform& p, FakeCall kind, int n, int error) {
  p.fault(kind).failAt = n;
  p.fault(kind).error = error;
}

// Where the fake's log holds the nth call of the kind ("write C:\MSGS", ...);
// the log's size when it holds fewer, or when the kind is not logged (reads).
inline size_t logIndexOfCall(const FakePlatform& p, FakeCall kind, int n) {
  const std::string prefix = callInfo(kind).logPrefix;
  if (prefix.empty()) return p.log.size();
  for (size_t i = 0; i < p.log.size(); ++i)
    if (p.log[i].rfind(prefix, 0) == 0 && --n == 0) return i;
  return p.log.size();
}

// The fake's log entry of the nth call of the kind; empty when there is none.
inline std::string loggedCall(const FakePlatform& p, FakeCall kind, int n) {
  const size_t at = logIndexOfCall(p, kind, n);
  return at < p.log.size() ? p.log[at] : std::string();
}

}  // namespace dos
