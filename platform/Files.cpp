/*
 * Maps engine-style paths (backslashes, any letter case) onto the real file system and builds
 * reading, writing, listing and tokenizing helpers on that. resolvePath walks a path one component
 * at a time, keeping an exact name when it exists and otherwise the first case-insensitive match
 * in name order. openForReading, readAll, readLines, writeLines and listDirectory resolve their
 * paths through it, and listing matches names with wildcardMatch, ignoring case.
 */
#include "platform/Files.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iterator>
#include <sstream>
#include <system_error>

#include "shell/logic/Log.h"

namespace fs = std::filesystem;

namespace files {

std::string toLower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// '*' matches any run of characters and '?' exactly one, ignoring case. Trace for "a*c" against
// "abxc": 'a' matches, '*' records starP=1 and starN=1, 'c' fails on 'b', so the star takes 'b'
// and then 'x', and 'c' finally meets 'c' with p=3, which is the pattern's end, so the result is
// true.
bool wildcardMatch(const std::string& pattern, const std::string& name) {
  // Iterative matcher with one backtrack point for the last '*'.
  size_t p = 0, n = 0, starP = std::string::npos, starN = 0;
  auto same = [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  };
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || (pattern[p] != '*' && same(pattern[p], name[n])))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (starP != std::string::npos) {
      // The last star absorbs one more name character, and matching resumes just after that star.
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

namespace {

// Finds an entry of `dir` whose name equals `component` ignoring case.
bool findCaseInsensitive(const fs::path& dir, const std::string& component, std::string& found) {
  std::error_code ec;
  // An empty directory means a relative path at its first component, so the current folder is
  // searched.
  fs::directory_iterator it(dir.empty() ? fs::path(".") : dir, ec);
  if (ec) return false;
  const std::string wanted = toLower(component);
  std::vector<std::string> candidates;
  for (const auto& entry : it) {
    const std::string name = entry.path().filename().string();
    if (toLower(name) == wanted) candidates.push_back(name);
  }
  if (candidates.empty()) return false;
  std::sort(candidates.begin(), candidates.end());  // the same choice on every run
  found = candidates.front();
  return true;
}

}  // namespace

std::string resolvePath(const std::string& enginePath) {
  std::string path = enginePath;
  std::replace(path.begin(), path.end(), '\\', '/');
  if (path.empty()) return path;

  const bool absolute = path[0] == '/';
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(path);
  while (std::getline(in, part, '/')) parts.push_back(part);
  const bool trailingSlash = path.back() == '/';

  fs::path current = absolute ? fs::path("/") : fs::path();
  // Once a component cannot be found, the remaining ones are appended unchanged with no further
  // directory reads.
  bool stillExists = true;
  for (const std::string& comp : parts) {
    if (comp.empty() || comp == ".") continue;
    // ".." is kept as written, so it is resolved by the file system and not here.
    if (comp == "..") {
      current /= comp;
      continue;
    }
    fs::path exact = current / comp;
    std::error_code ec;
    // The case-insensitive search runs only when the exact name is missing, so an exact name
    // always wins.
    if (stillExists && !fs::exists(exact, ec)) {
      std::string found;
      if (findCaseInsensitive(current, comp, found)) {
        current /= found;
        continue;
      }
      stillExists = false;
    }
    current = exact;
  }
  std::string result = current.string();
  // An empty result comes from paths such as "./", which gives "." here and "./" after the slash
  // is restored.
  if (result.empty()) result = ".";
  if (trailingSlash && result.back() != '/') result += '/';
  return result;
}

bool openForReading(const std::string& enginePath, std::ifstream& in, bool binary) {
  const std::string path = resolvePath(enginePath);
  std::error_code ec;
  if (fs::is_directory(path, ec)) return false;
  in.open(path, binary ? std::ios::in | std::ios::binary : std::ios::in);
  return in.is_open();
}

bool readAll(const std::string& enginePath, std::string& out) {
  std::ifstream in;
  if (!openForReading(enginePath, in, true)) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  // An empty file still succeeds with an empty out, because only a failed read of the stream
  // counts.
  if (in.bad()) return false;
  out = buffer.str();
  return true;
}

}  // namespace files

void listDirectory(const std::string& pattern, std::vector<std::string>& out, bool wildcard) {
  out.clear();
  std::string full = pattern;
  // With wildcard, the pattern acts as a prefix: "Shaders\Ba" lists the files in Shaders whose
  // names begin with "ba" in any case.
  if (wildcard) full += "*";
  std::replace(full.begin(), full.end(), '\\', '/');
  const size_t slash = full.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string(".") : full.substr(0, slash + 1);
  const std::string namePattern = slash == std::string::npos ? full : full.substr(slash + 1);
  // A pattern ending in a slash, with no wildcard, has no name part and lists nothing.
  if (namePattern.empty()) return;

  std::error_code ec;
  fs::directory_iterator it(files::resolvePath(folder), ec);
  if (ec) return;
  for (const auto& entry : it) {
    std::error_code typeError;
    if (!entry.is_regular_file(typeError)) continue;  // folders are skipped
    const std::string name = entry.path().filename().string();
    // Returned names are lowercased, whatever their case on disk.
    if (files::wildcardMatch(namePattern, name)) out.push_back(files::toLower(name));
  }
  // Listings come back in name order: shader pairs are matched by their
  // position in the listing, so the order must not depend on the disk.
  std::sort(out.begin(), out.end());
}

bool readLines(const std::string& path, std::vector<std::string>& out, bool lowerCase) {
  std::ifstream in;
  if (!files::openForReading(path, in, false)) {
    logEntry("Could not open file ", path, "for reading");
    return false;
  }
  std::string line;
  while (std::getline(in, line)) {
    // Strips the carriage return of CRLF files, so lines read the same from either line-ending
    // style. Lines are appended to out, which is not cleared first.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(lowerCase ? files::toLower(line) : line);
  }
  return true;
}

bool writeLines(const std::string& path, const std::vector<std::string>& lines) {
  // The path is resolved first, so an existing file whose name differs only in case is truncated
  // and rewritten.
  std::ofstream file(files::resolvePath(path), std::ios::out | std::ios::trunc);
  if (!file.is_open()) return false;
  for (const std::string& line : lines) file << line << '\n';
  file.flush();
  return static_cast<bool>(file);
}

void splitTokens(const std::string& text, std::vector<std::string>& out) {
  // Splits on whitespace and appends the tokens to out without clearing it.
  std::istringstream in(text);
  std::copy(std::istream_iterator<std::string>(in), std::istream_iterator<std::string>(),
            std::back_inserter(out));
}
