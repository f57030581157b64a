/*
 * Holds files through the platform as a handle paired with a lock. lockOpen closes the handle when
 * locking throws. holdExisting probes with a read-only open before it reopens the file read-write.
 * holdFresh tries an exclusive create, and when the name is taken it asks clearStale to remove a
 * leftover that no live run holds, then creates again. release undoes both parts and zeroes them.
 */
#include "common/held_files.h"

#include <string>

#include "platform/dos_error.h"

namespace common {

namespace {

HeldFile lockOpen(dos::Platform& platform, int handle) {
  try {
    return HeldFile{handle, platform.lock(handle)};
  } catch (...) {
    try {
      platform.close(handle);
    } catch (const dos::DosError&) {
    }
    throw;
  }
}

}  // namespace

HeldFile holdExisting(dos::Platform& platform, std::string_view dosSpec) {
  // Read first: a missing file must not be created by the probe.
  int handle = 0;
  try {
    handle = platform.open(dosSpec, dos::OpenMode::read);
  } catch (const dos::DosError& error) {
    // A missing file gives an empty HeldFile (handle 0, lockId 0), which callers test for.
    if (error.number == dos::kFileNotFound) return {};
    throw;
  }
  platform.close(handle);
  // Both kinds of lock need a handle that may write.
  return lockOpen(platform, platform.open(dosSpec, dos::OpenMode::readWrite));
}

HeldFile holdNew(dos::Platform& platform, std::string_view dosSpec) {
  return lockOpen(platform, platform.open(dosSpec, dos::OpenMode::createNew));
}

bool clearStale(dos::Platform& platform, std::string_view dosSpec) {
  // A link may lead to anybody's file: it is never taken for a leftover.
  if (platform.followLinks(dosSpec) != dosSpec)
    dos::raise(dos::kPathFileAccessError, std::string(dosSpec) + ": a symbolic link, not a temporary file");
  HeldFile stale;
  try {
    stale = holdExisting(platform, dosSpec);
  } catch (const dos::DosError& error) {
    // The lock attempt in holdExisting refused with kPermissionDenied means a live run holds the
    // file, so the name is left alone.
    if (error.number == dos::kPermissionDenied) return false;
    throw;
  }
  if (stale.handle == 0) return true;  // gone in the meantime
  try {
    // The handle is closed and zeroed before remove, so release afterwards only drops the lock, on
    // success or on failure.
    platform.close(stale.handle);
    stale.handle = 0;
    platform.remove(dosSpec);
  } catch (...) {
    release(platform, stale);
    throw;
  }
  release(platform, stale);
  return true;
}

HeldFile holdFresh(dos::Platform& platform, std::string_view dosSpec) {
  try {
    return holdNew(platform, dosSpec);
  } catch (const dos::DosError& error) {
    if (error.number != dos::kFileAlreadyExists) throw;
  }
  if (!clearStale(platform, dosSpec))
    dos::raise(dos::kPermissionDenied, std::string(dosSpec) + ": in use by another run");
  return holdNew(platform, dosSpec);
}

void release(dos::Platform& platform, HeldFile& file) {
  if (file.handle != 0) {
    try {
      platform.close(file.handle);
    } catch (const dos::DosError&) {
    }
    file.handle = 0;
  }
  if (file.lockId != 0) platform.unlock(file.lockId);
  file.lockId = 0;
}

}  // namespace common
