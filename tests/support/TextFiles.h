#pragma once
// Whole files and shell commands for tests: read or write a file in one
// call, split text into lines, run a command and get its status or output,
// and wait a little. Binary mode throughout, so bytes stay exactly as given.

#include <filesystem>
#include <string>
#include <vector>

// The whole file, or "" when it cannot be read.
std::string readFile(const std::filesystem::path& path);
// Replaces the file, removing any old one first, so a read-only file left
// by a case does not stop the write. Its folder must exist.
void writeFile(const std::filesystem::path& path, const std::string& bytes);
// The lines of a text, without their line breaks.
std::vector<std::string> splitLines(const std::string& text);

// Runs a command with /bin/sh; returns its exit status, -1 when it did not exit.
int shell(const std::string& command);
// Runs a command with /bin/sh; returns its standard output, and its exit
// status in status.
std::string runCommand(const std::string& command, int* status = nullptr);

void sleepMs(int milliseconds);
