#include "ProgramRun.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Quotes a word for /bin/sh.
std::string quoted(const std::string& word) {
  std::string out = "'";
  for (char c : word) {
    if (c == '\'') out += "'\\''";
    else out += c;
  }
  return out + "'";
}

}  // namespace

fs::path shippedData() { return fs::path(LH_SOURCE_DIR) / "data"; }

RunFolder::RunFolder() {
  char pattern[] = "/tmp/lh-run-XXXXXX";
  const char* made = mkdtemp(pattern);
  path_ = made ? fs::path(made) : fs::path();
}

RunFolder::~RunFolder() {
  if (path_.empty()) return;
  std::error_code ec;
  // A case may have left files without permissions; give them back first.
  for (fs::recursive_directory_iterator it(path_, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code ignored;
    if (!it->is_symlink()) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  fs::remove_all(path_, ec);
}

void RunFolder::copyShippedData() const {
  fs::copy(shippedData(), data(), fs::copy_options::recursive);
}

std::string RunResult::sanitizerReport() const {
  for (const char* marker : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:",
                             "WARNING: AddressSanitizer"}) {
    const std::size_t at = output.find(marker);
    if (at != std::string::npos) return output.substr(at, 4000);
  }
  return std::string();
}

std::string RunResult::describe() const {
  std::ostringstream out;
  out << "exit status " << exitStatus << ", signal " << signal << (timedOut ? ", killed after the time limit" : "")
      << "\n--- output ---\n"
      << output.substr(0, 6000) << "\n--- log.txt ---\n"
      << log;
  return out.str();
}

RunResult runProgram(const RunFolder& folder, const RunOptions& options) { return runProgram(folder.path(), options); }

RunResult runProgram(const fs::path& folder, const std::string& commandLine, RunOptions options) {
  std::istringstream words(commandLine);
  for (std::string word; words >> word;) options.arguments.push_back(word);
  return runProgram(folder, options);
}

namespace {

RunResult runOnce(const fs::path& folder, const RunOptions& options);

// What LeakSanitizer prints when it fails itself (its thread that stops the
// others and scans their memory crashed), as opposed to a leak it found.
const char* const kLeakCheckerFailed = "LeakSanitizer has encountered a fatal error";

}  // namespace

RunResult runProgram(const fs::path& folder, const RunOptions& options) {
  RunResult result = runOnce(folder, options);
  // Sanitizer builds: the leak checker of this clang has crashed at a
  // program's exit while scanning the threads' dynamic TLS, for reasons of its
  // own (the same run was clean with the TLS scan off). Such a run says
  // nothing about the program, so it runs once more with the address and
  // undefined-behaviour checks on and only the leak check off; every other
  // failure stands as it is.
  if (result.output.find(kLeakCheckerFailed) != std::string::npos) {
    const char* asan = std::getenv("ASAN_OPTIONS");
    RunOptions again = options;
    again.environment.push_back("ASAN_OPTIONS=" + std::string(asan ? asan : "") + (asan && *asan ? ":" : "") +
                                "detect_leaks=0");
    result = runOnce(folder, again);
  }
  return result;
}

namespace {

RunResult runOnce(const fs::path& folder, const RunOptions& options) {
  std::string command = "cd " + quoted(folder.string()) + " && exec ";
  if (options.unprivileged && geteuid() == 0) {
    // The user "nobody" may write its log into the run folder and reach the
    // X server through a copy of its authority file.
    fs::permissions(folder, fs::perms::all);
    if (const char* authority = std::getenv("XAUTHORITY")) {
      const fs::path copy = folder / "Xauthority";
      std::error_code ec;
      fs::copy_file(authority, copy, fs::copy_options::overwrite_existing, ec);
      fs::permissions(copy, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read, ec);
      command += "env XAUTHORITY=" + quoted(copy.string()) + " ";
    }
    command += "setpriv --reuid=65534 --regid=65534 --clear-groups ";
  }
  // timeout sends TERM at the limit and KILL ten seconds later; its own
  // status 124 (or 137 after KILL) tells a hang from an ordinary exit.
  if (!options.unsetVariables.empty() || !options.environment.empty()) {
    command += "env";
    for (const std::string& name : options.unsetVariables) command += " -u " + quoted(name);
    for (const std::string& line : options.environment) command += " " + quoted(line);
    command += " ";
  }
  command += "timeout -k 10 " + std::to_string(options.timeLimitSeconds) + " " + quoted(options.program.empty() ? std::string(LH_BINARY_PATH) : options.program);
  for (const std::string& argument : options.arguments) command += " " + quoted(argument);
  command += options.separateErrors ? " > output.txt 2> errors.txt" : " > output.txt 2>&1";

  RunResult result;
  const int status = std::system(command.c_str());
  if (status != -1 && WIFEXITED(status)) {
    const int code = WEXITSTATUS(status);
    if (code == 124 || code == 137) {
      result.timedOut = true;
    } else if (code >= 128 + 1 && code < 128 + 32) {
      // The shell reports a child killed by a signal as 128 + the signal.
      result.signal = code - 128;
    } else {
      result.exitStatus = code;
    }
  } else if (status != -1 && WIFSIGNALED(status)) {
    result.signal = WTERMSIG(status);
  }
  result.log = readFile(folder / "log.txt");
  result.output = readFile(folder / "output.txt");
  if (options.separateErrors) result.errors = readFile(folder / "errors.txt");
  return result;
}

}  // namespace

std::string randomBytes(std::size_t count, unsigned seed) {
  std::mt19937 generator(seed);
  std::string bytes(count, '\0');
  for (char& c : bytes) c = static_cast<char>(generator() & 0xFF);
  return bytes;
}
