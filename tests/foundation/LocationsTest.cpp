// Where a run finds its production and where its log goes: the look-up
// order (--data, ./data, the installed folder, nothing), the log beside the
// data or in the state folder, and opening that log.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <iostream>
#include <sstream>

#include "app/Locations.h"
#include "base/Files.h"
#include "base/Log.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// A machine in a temporary folder: a working directory, a production of
// the user's own, an installed program with its data, a home and a state
// folder. Which of them hold a script is up to each case.
class Machine {
 public:
  // Only the working folder and prefix/bin are made up front. Data folders, state and home exist
  // only when a case creates them, so their absence is part of each case.
  Machine() {
    fs::create_directories(work());
    fs::create_directories(root() / "prefix" / "bin");
  }
  fs::path root() const { return temp_.path(); }
  fs::path work() const { return root() / "work"; }
  fs::path own() const { return root() / "own" / "data"; }
  // This is where installedDataFolder points for the executable path given in facts:
  // prefix/bin/lumenhaven leads to prefix/share/lumenhaven/data.
  fs::path installed() const { return root() / "prefix" / "share" / "lumenhaven" / "data"; }
  fs::path state() const { return root() / "state"; }
  fs::path home() const { return root() / "home"; }

  void addScript(const fs::path& folder, const std::string& name = "script.txt") const {
    fs::create_directories(folder);
    std::ofstream(folder / name) << "democonfig\n{\n}\n";
  }
  // Builds what findLocations is told about the machine: the working folder, the executable under
  // prefix/bin, the state and home folders, and a writability test that gives the same answer for
  // every path.
  MachineFacts facts(bool writable) const {
    MachineFacts f;
    f.workingFolder = work().string();
    f.executable = (root() / "prefix" / "bin" / "lumenhaven").string();
    f.stateHome = state().string();
    f.home = home().string();
    f.writable = [writable](const std::string&) { return writable; };
    return f;
  }

 private:
  // Each Machine has its own temporary root, so cases in one loop never see each other's scripts.
  TempFolder temp_{"lh-places"};
};

// Derived from the path string alone: trailing bin/<name> becomes share/lumenhaven/data. The third
// path need not exist on disk.
TEST(Locations, TheInstalledDataIsFoundFromTheProgramsOwnFolder) {
  EXPECT_EQ(installedDataFolder("/usr/bin/lumenhaven"), "/usr/share/lumenhaven/data");
  EXPECT_EQ(installedDataFolder("/home/ann/.local/bin/lumenhaven"), "/home/ann/.local/share/lumenhaven/data");
  EXPECT_EQ(installedDataFolder("/tmp/x/usr/bin/lumenhaven"), "/tmp/x/usr/share/lumenhaven/data");
}

TEST(Locations, DataIsLookedUpInOrderAndTheLogGoesBesideItOrToTheStateFolder) {
  enum Where { kNone, kOwn, kWork, kInstalled };
  struct Case {
    const char* name;
    bool dataOption;   // --data names the user's own folder
    bool workScript;   // ./data holds a script
    bool ownScript;    // the user's own folder holds a script
    bool installedScript;
    bool writable;     // the production folder may be written
    Where data;        // the folder the run reads
    Where log;         // kWork: log.txt here; kOwn: beside the own folder; kNone: the state folder
  } cases[] = {
      {"--data wins over everything", true, true, true, true, true, kOwn, kOwn},
      {"--data in a folder that cannot be written", true, false, true, false, false, kOwn, kNone},
      {"./data wins over the installed data", false, true, true, true, true, kWork, kWork},
      {"./data in a folder that cannot be written", false, true, false, false, false, kWork, kNone},
      {"./data without a script is not a production", false, false, false, true, true, kInstalled, kNone},
      {"installed only: the log never goes into the installation", false, false, false, true, true, kInstalled,
       kNone},
      {"installed only, not writable", false, false, false, true, false, kInstalled, kNone},
      {"nothing found: ./data as before, log here", false, false, false, false, true, kNone, kWork},
      {"nothing found, not writable", false, false, false, false, false, kNone, kNone},
  };
  // Trace of "./data wins over the installed data": there is no --data, and both work/data and the
  // installed folder hold scripts. The run reads ./data, which is reported as an empty dataFolder,
  // and because the folder is writable the log is plain log.txt in the working folder.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Machine m;
    if (c.workScript) m.addScript(m.work() / "data");
    if (!c.workScript) fs::create_directories(m.work() / "data");  // a folder of that name alone counts for nothing
    if (c.ownScript) m.addScript(m.own());
    if (c.installedScript) m.addScript(m.installed());

    // An empty string means no --data was given.
    const Locations where = findLocations(c.dataOption ? m.own().string() : "", m.facts(c.writable));
    ASSERT_EQ(where.error, "");
    switch (c.data) {
      case kNone:
      // Reading ./data and finding nothing both leave dataFolder empty, so engine paths stay
      // relative, as the last DataFolder check shows. The two cases differ only in where the log
      // goes.
      case kWork: EXPECT_EQ(where.dataFolder, ""); break;
      case kOwn: EXPECT_EQ(where.dataFolder, m.own().string()); break;
      case kInstalled: EXPECT_EQ(where.dataFolder, m.installed().string()); break;
    }
    switch (c.log) {
      case kWork:
        EXPECT_EQ(where.logPath, "log.txt");
        EXPECT_TRUE(where.logInWorkingFolder);
        break;
      case kOwn:
        // Beside the own folder means log.txt in its parent: root/own/log.txt for root/own/data.
        EXPECT_EQ(where.logPath, (m.own().parent_path() / "log.txt").string());
        EXPECT_FALSE(where.logInWorkingFolder);
        break;
      default:
        // Each remaining case, including every unwritable one, puts the log at
        // stateHome/lumenhaven/log.txt.
        EXPECT_EQ(where.logPath, (m.state() / "lumenhaven" / "log.txt").string());
        EXPECT_FALSE(where.logInWorkingFolder);
        break;
    }
  }
}

// A relative --data is joined to the working folder and normalised, so trailing slashes and ..
// segments go: "other/../other/prod/data/" becomes work/other/prod/data. When the data's parent is
// the working folder itself, the log is reported as plain "log.txt".
TEST(Locations, DataGivenAsAPathFromTheWorkingFolderIsMadeAbsolute) {
  Machine m;
  m.addScript(m.work() / "data");
  m.addScript(m.work() / "other" / "prod" / "data");
  struct Case {
    const char* option;
    fs::path data;
    const char* log;  // relative to the working folder; "log.txt" means here
  } cases[] = {
      {"data", m.work() / "data", "log.txt"},
      {"./data/", m.work() / "data", "log.txt"},
      {"other/prod/data", m.work() / "other" / "prod" / "data", "other/prod/log.txt"},
      {"other/../other/prod/data/", m.work() / "other" / "prod" / "data", "other/prod/log.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    const Locations where = findLocations(c.option, m.facts(true));
    ASSERT_EQ(where.error, "");
    EXPECT_EQ(where.dataFolder, c.data.string());
    if (std::string(c.log) == "log.txt") {
      EXPECT_EQ(where.logPath, "log.txt");
      EXPECT_TRUE(where.logInWorkingFolder);
    } else {
      EXPECT_EQ(where.logPath, (m.work() / c.log).string());
      EXPECT_FALSE(where.logInWorkingFolder);
    }
  }
}

// A script name in any letter case marks a data folder, and so does a directory called script.txt.
// The folder is accepted and the problem is left for the script reader to report.
TEST(Locations, AScriptOfAnyCaseOrKindMarksADataFolder) {
  Machine m;
  m.addScript(m.own(), "Script.TXT");
  fs::create_directories(m.installed() / "script.txt");  // broken, but the user's: the script reader says so
  for (const fs::path& folder : {m.own(), m.installed()}) {
    const Locations where = findLocations(folder.string(), m.facts(true));
    EXPECT_EQ(where.error, "") << folder;
    EXPECT_EQ(where.dataFolder, folder.string());
  }
}

// Each refusal is one line naming the option and its value, with dataFolder and logPath left
// empty. work/data holds a script, so a bad --data is shown not to fall back to it. A folder
// holding only another .txt file is still refused.
TEST(Locations, DataThatIsNoProductionIsRefusedWithOneLine) {
  Machine m;
  m.addScript(m.work() / "data");  // would be found without --data
  fs::create_directories(m.root() / "empty");
  std::ofstream(m.root() / "plain.txt") << "not a folder\n";
  m.addScript(m.root() / "scripted", "poemdisk.txt");
  const std::string root = m.root().string();
  struct Case {
    std::string option;
    std::string error;
  } cases[] = {
      {root + "/missing", "--data " + root + "/missing: no such folder"},
      {root + "/plain.txt", "--data " + root + "/plain.txt: not a folder"},
      {root + "/empty", "--data " + root + "/empty: no script.txt in it"},
      {root + "/scripted", "--data " + root + "/scripted: no script.txt in it"},
      {"nowhere", "--data nowhere: no such folder"},
  };
  for (const Case& c : cases) {
    const Locations where = findLocations(c.option, m.facts(true));
    EXPECT_EQ(where.error, c.error);
    EXPECT_EQ(where.error.find('\n'), std::string::npos);
    EXPECT_EQ(where.dataFolder, "") << c.option;
    EXPECT_EQ(where.logPath, "") << c.option;
  }
}

// An absolute stateHome is used, with a trailing slash dropped: "/s/" gives /s/lumenhaven/log.txt.
// Otherwise home/.local/state is used, and with neither set logPath stays empty.
TEST(Locations, TheStateFolderFollowsTheBaseDirectoryRules) {
  struct Case {
    const char* stateHome;
    const char* home;
    const char* log;
  } cases[] = {
      {"/s", "/h", "/s/lumenhaven/log.txt"},
      {"/s/", "/h", "/s/lumenhaven/log.txt"},
      {"", "/h", "/h/.local/state/lumenhaven/log.txt"},
      {"relative/state", "/h", "/h/.local/state/lumenhaven/log.txt"},  // a relative value is ignored
      {"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.stateHome) + " | " + c.home);
    Machine m;
    // The installed data is always found here, so in every case the log can only go to the state
    // folder.
    m.addScript(m.installed());
    MachineFacts facts = m.facts(true);
    facts.stateHome = c.stateHome;
    facts.home = c.home;
    const Locations where = findLocations("", facts);
    EXPECT_EQ(where.logPath, c.log);
    EXPECT_FALSE(where.logInWorkingFolder);
  }
}

// Standard error, captured while the object lives.
class CapturedErrors {
 public:
  // Swaps cerr's buffer for the string stream's and keeps the old one, which the destructor puts
  // back. text_ is declared before previous_, so it already exists when this initialiser reads its
  // buffer.
  CapturedErrors() : previous_(std::cerr.rdbuf(text_.rdbuf())) {}
  ~CapturedErrors() { std::cerr.rdbuf(previous_); }
  std::string text() const { return text_.str(); }

 private:
  std::ostringstream text_;
  std::streambuf* previous_;
};

// A file that cannot be opened reads as an empty string.
std::string readWhole(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// openLog creates the missing state/lumenhaven folders and makes the last one owner-only (0700).
// It prints where the log is before any entry is written.
TEST(OpenLog, MakesThePrivateStateFolderAndSaysWhereTheLogIsFirst) {
  TempFolder temp{"lh-places"};
  Locations where;
  where.logPath = (temp.path() / "state" / "lumenhaven" / "log.txt").string();
  where.logInWorkingFolder = false;
  {
    CapturedErrors errors;
    ASSERT_TRUE(openLog(where));
    logEntry("starting demo now!");
    // Only the notice reaches standard error; the entry goes only to the file.
    EXPECT_EQ(errors.text(), "lumenhaven: writing the log to " + where.logPath + "\n");
  }
  // Pointing the log at a path that cannot be opened means nothing more from this or later tests
  // lands in the file before it is read.
  logging::open("/nonexistent-folder/log.txt");  // back to dropping entries
  EXPECT_NE(readWhole(where.logPath).find("     starting demo now!\n"), std::string::npos);
  struct stat info {};
  ASSERT_EQ(::stat((temp.path() / "state" / "lumenhaven").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST(OpenLog, ALogThatCannotBePlacedIsSaidOnceAndTheRunGoesOn) {
  TempFolder temp{"lh-places"};
  // A plain file named state sits where the folder must go, so creating state/lumenhaven fails
  // with "Not a directory".
  const std::string blocker = temp.write("state", "a file where the folder should be\n");
  struct Case {
    Locations where;
    std::string said;
  } cases[] = {
      {{"", "", blocker + "/lumenhaven/log.txt", false},
       "lumenhaven: cannot write the log " + blocker + "/lumenhaven/log.txt: cannot create " + blocker +
           "/lumenhaven: Not a directory; running without a log\n"},
      {{"", "", "", false},
       "lumenhaven: no folder for the log (neither XDG_STATE_HOME nor HOME is set); running without a log\n"},
  };
  // Each failure makes openLog return false and prints exactly one line ending in "running without
  // a log". An empty logPath gets its own line naming the two variables.
  for (const Case& c : cases) {
    CapturedErrors errors;
    EXPECT_FALSE(openLog(c.where));
    EXPECT_EQ(errors.text(), c.said);
  }
}

// Paths whose first component is data, with either kind of slash, resolve inside the set folder,
// matching each component's case on disk: data\graphics\photo.png finds Graphics/Photo.PNG. A name
// not on disk, such as script.txt, is joined as given, and other paths are untouched.
TEST(DataFolder, EnginePathsBeginningWithDataOpenInTheFoundFolder) {
  TempFolder temp{"lh-places"};
  temp.write("prod/Assets/Graphics/Photo.PNG", "png");
  const std::string folder = (temp.path() / "prod" / "Assets").string();
  struct Case {
    const char* enginePath;
    std::string expected;
  } cases[] = {
      {"data\\graphics\\photo.png", folder + "/Graphics/Photo.PNG"},
      {"data/script.txt", folder + "/script.txt"},
      {"data", folder},
      {"data\\", folder + "/"},
      {"database/x.txt", "database/x.txt"},            // another name that merely starts alike
      {"mine.txt", "mine.txt"},                        // names of the user's own stay where they are
      {"/abs/data/x.txt", "/abs/data/x.txt"},
  };
  files::setDataFolder(folder);
  for (const Case& c : cases) EXPECT_EQ(files::resolvePath(c.enginePath), c.expected) << c.enginePath;
  files::setDataFolder("");
  // With no data folder set, only the backslashes turn into slashes and the letter case stays as
  // written.
  EXPECT_EQ(files::resolvePath("data\\graphics\\photo.png"), "data/graphics/photo.png");
}

}  // namespace
