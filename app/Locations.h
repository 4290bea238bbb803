#pragma once
// Where this run reads its production from and where it writes its log.
//
// The data folder is, in this order: the folder given with --data; ./data
// in the working directory; the installed one beside the program
// (<prefix>/bin/lumenhaven reads <prefix>/share/lumenhaven/data). A folder
// counts when it holds a script.txt (of any case, of any kind: a broken
// script is the script's own error, logged when it is read). When none is
// found the program reads ./data, and the log says what is missing.
//
// The log goes into the production folder (the data folder's parent) when
// the program may write there: log.txt in the working directory for a run
// from the repository. An installed data folder belongs to the
// installation, and a folder that cannot be written cannot take it, so
// then the log goes to $XDG_STATE_HOME/lumenhaven/log.txt (by default
// ~/.local/state/lumenhaven/log.txt).
//
// Use: findLocations with the --data value and machineFacts(); on no error
// files::setDataFolder(dataFolder), then openLog.
//
// What it does NOT do: read the script or check the rest of the data.

#include <functional>
#include <string>

// What the look-up needs to know about the machine. machineFacts() fills it
// from the running process; tests fill it by hand.
struct MachineFacts {
  std::string workingFolder;  // absolute
  std::string executable;     // absolute path of the running program, empty when unknown
  std::string stateHome;      // $XDG_STATE_HOME, may be empty
  std::string home;           // $HOME, or the user's home from the password file
  // May the program create files in this (existing) folder?
  std::function<bool(const std::string& folder)> writable;
};

MachineFacts machineFacts();

struct Locations {
  std::string error;       // --data refused: the one-line reason, and nothing else is set
  std::string dataFolder;  // absolute; empty means ./data as given (nothing is mapped)
  std::string logPath;     // "log.txt" in the working directory; empty when there is no place
  bool logInWorkingFolder = true;
};

// The installed data folder for a program at `executable`.
std::string installedDataFolder(const std::string& executable);

Locations findLocations(const std::string& dataOption, const MachineFacts& facts);

// Opens the log at locations.logPath, creating the state folders it needs.
// When the log is not in the working directory the first line on standard
// error says where it is; when it cannot be written, that is said instead
// and the run goes on without a log. False when there is no log.
bool openLog(const Locations& locations);
