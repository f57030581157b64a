#include "platform/dos_paths.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/dos_error.h"
#include "platform/dos_names.h"

namespace dos {

namespace {

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (upperLetter(a[i]) != upperLetter(b[i])) return false;
  }
  return true;
}

// The entries of a drive table, leading blanks dropped, empty ones skipped.
std::vector<std::string_view> tableEntries(const char* driveTable) {
  std::vector<std::string_view> entries;
  if (driveTable == nullptr) return entries;
  for (std::string_view rest(driveTable); !rest.empty();) {
    size_t cut = rest.find(';');
    std::string_view entry = rest.substr(0, cut);
    rest = cut == std::string_view::npos ? std::string_view{} : rest.substr(cut + 1);
    while (!entry.empty() && entry.front() == ' ') entry.remove_prefix(1);
    if (!entry.empty()) entries.push_back(entry);
  }
  return entries;
}

// The folder of an entry "X=FOLDER" or "X:=FOLDER", trailing slashes
// dropped; empty when the entry has another form.
std::string entryFolder(std::string_view entry) {
  if (entry.size() < 3) return {};
  entry.remove_prefix(1);
  if (entry.front() == ':') entry.remove_prefix(1);
  if (entry.empty() || entry.front() != '=') return {};
  entry.remove_prefix(1);
  std::string root(entry);
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  return root;
}

std::vector<std::string> splitHost(const std::string& path) {
  std::vector<std::string> parts;
  size_t i = 0;
  while (i < path.size()) {
    size_t end = path.find('/', i);
    if (end == std::string::npos) end = path.size();
    if (end > i) parts.push_back(path.substr(i, end - i));
    i = end + 1;
  }
  return parts;
}

std::string joinHost(const std::vector<std::string>& parts) {
  std::string path;
  for (const std::string& part : parts) path += "/" + part;
  return path.empty() ? "/" : path;
}

std::string canonicalFolder(const std::string& path) {
  char* real = ::realpath(path.c_str(), nullptr);
  if (real == nullptr) return {};
  std::string result(real);
  std::free(real);
  return result;
}

bool isDirectory(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A file specification taken apart: the drive, whether it starts at the drive's
// root, and its components with "." dropped (".." is kept for the walk).
struct SpecParts {
  char drive = 'C';
  bool absolute = false;
  std::vector<std::string> components;
};

SpecParts splitSpec(std::string_view dosSpec) {
  SpecParts parts;
  if (dosSpec.size() >= 2 && dosSpec[1] == ':') {
    char d = upperLetter(dosSpec[0]);
    if (d < 'A' || d > 'Z') raise(kBadFileName, std::string(dosSpec));
    parts.drive = d;
    dosSpec.remove_prefix(2);
  }
  parts.absolute = !dosSpec.empty() && isSeparator(dosSpec[0]);
  size_t i = 0;
  while (i < dosSpec.size()) {
    size_t end = i;
    while (end < dosSpec.size() && !isSeparator(dosSpec[end])) ++end;
    std::string_view part = dosSpec.substr(i, end - i);
    if (!part.empty() && part != ".") parts.components.emplace_back(part);
    i = end + 1;
  }
  return parts;
}

// The entry of `folder` that `name` names: the exact name when it exists,
// otherwise the first (in byte order) that matches ignoring case; empty when
// none does.
std::string findEntry(const std::string& folder, const std::string& name) {
  struct stat st;
  std::string exact = folder == "/" ? "/" + name : folder + "/" + name;
  if (::lstat(exact.c_str(), &st) == 0) return name;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return {};
  std::string best;
  while (dirent* entry = ::readdir(dir)) {
    std::string_view candidate(entry->d_name);
    if (sameIgnoringCase(candidate, name) && (best.empty() || candidate < best)) best = candidate;
  }
  ::closedir(dir);
  return best;
}

void checkName(std::string_view dosSpec, const std::string& component) {
  for (char c : component) {
    if (c == '\0' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' || c == '|')
      raise(kBadFileName, std::string(dosSpec));
  }
}

// The host folders of C:'s current directory: the start directory when it
// lies inside C:'s folder, else C:'s root (as after a change of drive on DOS),
// so relative names never reach outside the drive.
std::vector<std::string> currentOfC(const std::string& rootPath, const std::string& startDirectory) {
  std::vector<std::string> root = splitHost(rootPath);
  const std::vector<std::string> cwd = splitHost(startDirectory);
  auto inside = [&](const std::vector<std::string>& folder) {
    return cwd.size() >= folder.size() && std::equal(folder.begin(), folder.end(), cwd.begin());
  };
  if (inside(root)) return cwd;
  // A drive folder that does not exist (warned about at the start) has no
  // root to stand in: names stay relative to the start directory.
  const std::string real = canonicalFolder(rootPath);
  if (real.empty()) return cwd;
  // The drive's folder named through a symbolic link: the start directory
  // is in its real form.
  const std::vector<std::string> realRoot = splitHost(real);
  if (inside(realRoot)) root.insert(root.end(), cwd.begin() + static_cast<std::ptrdiff_t>(realRoot.size()), cwd.end());
  return root;
}

// The DOS form of a host file: the drive whose folder holds it (the drive of
// `preferred` first), then its path below that folder. Empty when no drive
// holds it.
std::string dosSpecOfHostFile(const PathMap& map, const std::string& hostFile, char preferred) {
  size_t cut = hostFile.rfind('/');
  std::string folder = canonicalFolder(cut == 0 ? "/" : hostFile.substr(0, cut));
  std::string name = hostFile.substr(cut + 1);
  if (folder.empty()) return {};
  std::vector<std::pair<char, std::string>> drives = map.drives;
  std::stable_partition(drives.begin(), drives.end(), [&](const auto& d) { return d.first == preferred; });
  for (const auto& [drive, rootPath] : drives) {
    std::string root = canonicalFolder(rootPath);
    if (root.empty()) continue;
    std::string below;
    if (root == "/") {
      below = folder;
    } else if (folder == root) {
      below = "/";
    } else if (folder.compare(0, root.size() + 1, root + "/") == 0) {
      below = folder.substr(root.size());
    } else {
      continue;
    }
    std::string dosName{drive, ':'};
    for (char c : below) dosName += c == '/' ? '\\' : c;
    if (dosName.back() != '\\') dosName += '\\';
    return dosName + name;
  }
  return {};
}

// C:'s current directory; fails as the start directory did when it could not be read.
const std::vector<std::string>& currentOfC(const PathMap& map) {
  if (map.startDirectoryError != 0) raiseFromErrno(map.startDirectoryError, "current directory");
  return map.currentOfC;
}

}  // namespace

PathMap makePathMap(const char* driveTable, const std::string& startDirectory) {
  PathMap map;
  const std::vector<std::string_view> entries = tableEntries(driveTable);
  // The first well-formed entry of a letter mounts it; C: is "/" unless one does.
  auto mount = [&](char drive) {
    for (std::string_view entry : entries) {
      if (upperLetter(entry[0]) != drive) continue;
      if (std::string root = entryFolder(entry); !root.empty()) {
        map.drives.emplace_back(drive, std::move(root));
        return;
      }
    }
    if (drive == 'C') map.drives.emplace_back('C', "/");
  };
  mount('C');
  for (std::string_view entry : entries) {
    const char drive = upperLetter(entry[0]);
    if (drive < 'A' || drive > 'Z') continue;
    if (std::none_of(map.drives.begin(), map.drives.end(), [&](const auto& d) { return d.first == drive; }))
      mount(drive);
  }
  map.currentOfC = currentOfC(map.drives.front().second, startDirectory);
  return map;
}

std::string currentDirectory() {
  std::string buffer(4096, '\0');
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) raiseFromErrno(errno, "current directory");
    buffer.resize(buffer.size() * 2);
  }
  buffer.resize(std::strlen(buffer.c_str()));
  return buffer;
}

PathMap pathMapFromEnvironment() {
  try {
    return makePathMap(std::getenv("DOSDRIVES"), currentDirectory());
  } catch (const DosError& error) {
    PathMap map = makePathMap(std::getenv("DOSDRIVES"), "/");
    map.startDirectoryError = error.hostErrno;
    return map;
  }
}

std::vector<std::string> driveTableWarnings(const char* driveTable) {
  std::vector<std::string> warnings;
  for (std::string_view entry : tableEntries(driveTable)) {
    const std::string quoted = "entry \"" + std::string(entry) + "\"";
    // The form a drive is mounted by: a letter, an optional ":", "=", a folder.
    std::string_view folder = entry;
    const char drive = upperLetter(folder.front());
    folder.remove_prefix(1);
    if (!folder.empty() && folder.front() == ':') folder.remove_prefix(1);
    if (drive < 'A' || drive > 'Z' || folder.empty() || folder.front() != '=' || folder.size() < 2) {
      warnings.push_back("DOSDRIVES: " + quoted + " is not of the form LETTER=FOLDER; it is ignored");
      continue;
    }
    folder.remove_prefix(1);
    if (folder.front() != '/') {
      warnings.push_back("DOSDRIVES: " + quoted + " names a relative folder; it is taken from the directory " +
                         "the program started in");
      continue;
    }
    if (!isDirectory(std::string(folder)))
      warnings.push_back("DOSDRIVES: " + quoted + " names a folder that does not exist");
  }
  return warnings;
}

std::string driveRoot(const PathMap& map, char drive) {
  drive = upperLetter(drive);
  for (const auto& [letter, root] : map.drives)
    if (letter == drive) return root;
  raise(kDiskNotReady, std::string("drive ") + drive + ": is not mounted");
}

// Walks the file specification down from its drive's root or the current
// directory, matching each component ignoring case.
std::string resolve(const PathMap& map, std::string_view dosSpec) {
  SpecParts parts = splitSpec(dosSpec);
  std::vector<std::string> host = splitHost(driveRoot(map, parts.drive));
  size_t floor = host.size();  // ".." never climbs above the drive's root
  if (!parts.absolute && parts.drive == 'C') {
    const std::vector<std::string>& current = currentOfC(map);
    // Outside the drive's folder there is no root of the drive to stop at.
    if (current.size() < floor || !std::equal(host.begin(), host.end(), current.begin())) floor = 0;
    host = current;
  }
  for (size_t i = 0; i < parts.components.size(); ++i) {
    const std::string& component = parts.components[i];
    if (component == "..") {
      if (host.size() > floor) host.pop_back();
      continue;
    }
    checkName(dosSpec, component);
    std::string found = findEntry(joinHost(host), component);
    bool last = i + 1 == parts.components.size();
    if (last) {
      host.push_back(found.empty() ? component : found);
    } else {
      if (found.empty()) raise(kPathNotFound, std::string(dosSpec));
      host.push_back(found);
      if (!isDirectory(joinHost(host))) raise(kPathNotFound, std::string(dosSpec));
    }
  }
  return joinHost(host);
}

std::string resolveFile(const PathMap& map, std::string_view dosSpec) {
  SpecParts parts = splitSpec(dosSpec);
  if (parts.components.empty() || parts.components.back() == "..") raise(kBadFileName, std::string(dosSpec));
  return resolve(map, dosSpec);
}

std::string dosFolderName(const PathMap& map, std::string_view folderSpec) {
  SpecParts parts = splitSpec(folderSpec);
  std::vector<std::string> names;
  if (!parts.absolute && parts.drive == 'C') {
    const std::vector<std::string>& cwd = currentOfC(map);
    std::vector<std::string> root = splitHost(driveRoot(map, 'C'));
    if (cwd.size() >= root.size() && std::equal(root.begin(), root.end(), cwd.begin()))
      names.assign(cwd.begin() + static_cast<std::ptrdiff_t>(root.size()), cwd.end());
  }
  for (const std::string& component : parts.components) {
    if (component == "..") {
      if (!names.empty()) names.pop_back();
    } else {
      names.push_back(component);
    }
  }
  std::string result{parts.drive, ':', '\\'};
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) result += '\\';
    for (char c : names[i]) result += upperLetter(c);
  }
  return result;
}

std::string freeSpaceFolder(const PathMap& map, std::string_view dosSpec) {
  SpecParts parts = splitSpec(dosSpec);
  if (!parts.absolute && parts.drive == 'C') return joinHost(currentOfC(map));
  return driveRoot(map, parts.drive);
}

std::string followLinks(const PathMap& map, std::string_view dosSpec) {
  std::string path = resolveFile(map, dosSpec);
  bool followed = false;
  for (int hops = 0;; ++hops) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
    if (hops == 40) raise(kPathFileAccessError, std::string(dosSpec) + ": too many symbolic links", ELOOP);
    std::string target(static_cast<size_t>(st.st_size) + 256, '\0');
    ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    if (length < 0) raiseFromErrno(errno, std::string(dosSpec));
    target.resize(static_cast<size_t>(length));
    if (target.empty()) break;
    if (target.front() != '/') target = path.substr(0, path.rfind('/') + 1) + target;
    path = target;
    followed = true;
  }
  if (!followed) return std::string(dosSpec);
  std::string target = dosSpecOfHostFile(map, path, splitSpec(dosSpec).drive);
  if (target.empty())
    raise(kPathFileAccessError, std::string(dosSpec) + ": its link leads off every mounted drive, to " + path);
  return target;
}

}  // namespace dos
