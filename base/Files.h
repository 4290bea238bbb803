#pragma once
// File helpers: plain functions used by the script reader, the resource
// managers and the spline files. Their one piece of state is the data
// folder (below), set once at start-up.
//
// Engine paths are written with '\' ("data\graphics\" + name). They stay that
// way in log texts; only here, at the file-system call, is '\' turned into
// '/'. Files are found case-insensitively, one path component at a time,
// because the data was authored on a system that ignores case.
//
// That setting is where "data" points: engine paths all begin with the data
// folder's name, and the program may find that folder elsewhere than in the
// working directory (see setDataFolder).

#include <cstdint>
#include <string>
#include <vector>

// Empties `out`, then appends the lower-cased names (without folder) of the
// plain files matching `pattern`, sorted by name. With `wildcard` set, "*" is
// appended to the pattern first, so "data\shaders\*.vs" also matches ".vsh".
void listDirectory(const std::string& pattern, std::vector<std::string>& out, bool wildcard);

// Appends every line of a text file (without its line break, lower-cased
// when asked; a UTF-8 byte-order mark at its start is skipped). Logs "Could
// not open file <path>for reading" and returns false when the file cannot be
// opened; a file that is refused (see files::openRegular) gets the reason in
// brackets after that text. Text files are held to files::kTextLimit unless
// the caller names another limit.
bool readLines(const std::string& path, std::vector<std::string>& out, bool lowerCase);
bool readLines(const std::string& path, std::vector<std::string>& out, bool lowerCase, std::uint64_t limit);

// Creates or truncates the file and writes each line with a line break.
// Returns false, without logging, when the file cannot be written.
bool writeLines(const std::string& path, const std::vector<std::string>& lines);

// Appends the white-space separated tokens of `text` to `out`.
void splitTokens(const std::string& text, std::vector<std::string>& out);

namespace files {

// The path as the file system should see it: '\' becomes '/', a leading
// "data" component names the data folder (see setDataFolder), and every
// component that does not exist under its exact name is matched without
// regard to case. Components that match nothing are kept as given.
std::string resolvePath(const std::string& enginePath);

// Makes engine paths that begin with the component "data" ("data\graphics\",
// "data/script.txt") open below `folder` instead of ./data. The texts the
// program logs keep naming "data\...". Empty (the default) leaves them
// relative to the working directory.
void setDataFolder(const std::string& folder);

// The largest file of each kind that is read whole. The shipped data is far
// below these; a larger file is a mistake (or a device) and reading it would
// only eat the machine's memory, so it is refused.
constexpr std::uint64_t kMiB = 1024 * 1024;
constexpr std::uint64_t kTextLimit = 16 * kMiB;    // script, font description, spline, poem
constexpr std::uint64_t kShaderLimit = 4 * kMiB;   // one GLSL source
constexpr std::uint64_t kMeshLimit = 256 * kMiB;   // one Wavefront OBJ (text: far larger than its vertices)
constexpr std::uint64_t kImageLimit = 64 * kMiB;   // one PNG or JPEG file, before decoding
constexpr std::uint64_t kSongLimit = 256 * kMiB;   // one music file
constexpr std::uint64_t kLargestFile = kSongLimit;

// Opens a file by name for reading, and only a regular file: the open never
// blocks (a FIFO or device would otherwise hang the program before its first
// frame), the type is checked on the opened descriptor, and a file larger
// than `limit` bytes is refused. Returns the descriptor (blocking again), or
// -1. `refusal` tells why a file that is there was refused ("not a regular
// file", "larger than 16 MB"); it is empty when the file does not exist, is
// a folder or cannot be opened, so the program's own "cannot open" texts stay as
// they are.
int openRegular(const std::string& enginePath, std::uint64_t limit, std::string& refusal);

// Opens a plain file-system path (not resolved) for writing without
// blocking, creating it when missing, and empties it, but only when it is a
// regular file: a FIFO or a device in its place must neither stop the
// program nor receive what is written, and a symbolic link at the name is
// refused rather than followed. Returns the descriptor (blocking
// again), or -1 with `problem` saying why.
int openRegularForWriting(const std::string& path, std::string& problem);

// Reads a whole file into `out` through openRegular. False when it cannot
// be opened, is refused, or fails to read; `refusal` as above.
bool readAll(const std::string& enginePath, std::string& out, std::uint64_t limit = kLargestFile,
             std::string* refusal = nullptr);
// The same for a text file: a UTF-8 byte-order mark at its start is dropped.
bool readText(const std::string& enginePath, std::string& out, std::uint64_t limit,
              std::string* refusal = nullptr);

// " (reason)" to follow a failure text of the program's own, or "" for no reason.
std::string refusalNote(const std::string& refusal);

// Drops a UTF-8 byte-order mark (EF BB BF) from the start of `text`; editors
// on some systems write one, and it would glue itself to the first token.
void skipByteOrderMark(std::string& text);

// A name that stays inside the folder it is put after: not empty, not "."
// or "..", and without a '/' or '\\'.
bool isPlainFileName(const std::string& name);

// Case-insensitive wildcard match of a file name against a pattern with
// '*' (any run of characters) and '?' (one character).
bool wildcardMatch(const std::string& pattern, const std::string& name);

std::string toLower(std::string text);

}  // namespace files
