#pragma once
// File helpers: plain functions without state, used by the script reader,
// the resource managers and the spline files.
//
// Engine paths are written with '\' ("data\graphics\" + name). They stay that
// way in log texts; only here, at the file-system call, is '\' turned into
// '/'. Files are found case-insensitively, one path component at a time,
// because the data was authored on a system that ignores case.

#include <fstream>
#include <string>
#include <vector>

// Empties `out`, then appends the lower-cased names (without folder) of the
// plain files matching `pattern`, sorted by name. With `wildcard` set, "*" is
// appended to the pattern first, so "data\shaders\*.vs" also matches ".vsh".
void listDirectory(const std::string& pattern, std::vector<std::string>& out, bool wildcard);

// Appends every line of a text file (without its line break, lower-cased
// when asked). Logs "Could not open file <path>for reading" and returns false
// when the file cannot be opened.
bool readLines(const std::string& path, std::vector<std::string>& out, bool lowerCase);

// Creates or truncates the file and writes each line with a line break.
// Returns false, without logging, when the file cannot be written.
bool writeLines(const std::string& path, const std::vector<std::string>& lines);

// Appends the white-space separated tokens of `text` to `out`.
void splitTokens(const std::string& text, std::vector<std::string>& out);

namespace files {

// The path as the file system should see it: '\' becomes '/', and every
// component that does not exist under its exact name is matched without
// regard to case. Components that match nothing are kept as given.
std::string resolvePath(const std::string& enginePath);

// Opens a file for reading through resolvePath.
bool openForReading(const std::string& enginePath, std::ifstream& in, bool binary);

// Reads a whole file into `out`. False when it cannot be opened or read.
bool readAll(const std::string& enginePath, std::string& out);

// Case-insensitive wildcard match of a file name against a pattern with
// '*' (any run of characters) and '?' (one character).
bool wildcardMatch(const std::string& pattern, const std::string& name);

std::string toLower(std::string text);

}  // namespace files
