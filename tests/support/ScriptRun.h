#pragma once
// Running a script or program the way a terminal's job runs, for the tests
// of the shell scripts: in a process group of its own, standard output and
// error together, with a deadline; and the small waits and words those
// tests share.

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

struct ScriptRun {
  int status = -1;  // exit status; 128 + N when ended by signal N
  std::string output;
};

// Runs a program with its arguments as they are (no shell between) from
// `folder`, in a process group of its own, standard input from /dev/null,
// standard output and error together into a file of the folder. `env` adds
// NAME=VALUE lines, `unset` removes variables (DISPLAY, say) first.
// `during` is called with its process number while it runs. A run that
// outlives 300 s is killed and fails the test.
ScriptRun runInGroup(const std::filesystem::path& folder, const std::vector<std::string>& args,
                     const std::vector<std::string>& env = {}, const std::function<void(pid_t)>& during = {},
                     const std::vector<std::string>& unset = {});

// Waits until `ready` holds, at most two minutes.
bool waitFor(const std::function<bool()>& ready);

// A word for /bin/sh, whatever it holds.
std::string shellQuoted(const std::string& word);

// The frames of a video's first video stream, decoded and counted by
// ffprobe; -1 when it cannot tell.
int decodedFrames(const std::filesystem::path& video);

// Every file below a folder whose name ends in .part.
std::vector<std::string> partFiles(const std::filesystem::path& folder);
