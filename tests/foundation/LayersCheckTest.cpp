// scripts/check-layers: the source tree keeps one direction of dependency,
// and the check itself notices an include that runs back up.

#include <gtest/gtest.h>

#include <string>

#include "support/TempFolder.h"
#include "support/TextFiles.h"

namespace {

// The script is taken from the folder named by LH_SOURCE_DIR, the same root that the first test
// checks.
const std::string kCheck = std::string(LH_SOURCE_DIR) + "/scripts/check-layers";

struct CheckRun {
  // Starts at -1 so that a run whose status is never filled in can match neither the 0 of a pass
  // nor the 1 of a refusal.
  int status = -1;
  std::string errors;
};

// Runs the script on root with standard error sent to a file in a fresh temporary folder, then
// reads that file back. The status arrives through runCommand's out-parameter. Each path is
// wrapped in single quotes so the shell does not split it.
CheckRun runCheck(const std::string& root) {
  TempFolder scratch("lh-layers-out");
  const std::string errFile = scratch.file("stderr.txt");
  CheckRun run;
  runCommand("'" + kCheck + "' '" + root + "' 2>'" + errFile + "'", &run.status);
  run.errors = readFile(errFile);
  return run;
}

// The real tree must pass with status 0 and must write nothing at all to standard error.
TEST(LayersCheck, TheSourceTreeFollowsTheFloors) {
  const CheckRun run = runCheck(LH_SOURCE_DIR);
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.errors, "");
}

struct LayerCase {
  const char* name;
  const char* file;
  const char* include;
  bool allowed;
};

// Each case builds a tiny tree in which one file includes one header. Allowed targets such as
// platform/P.h need not exist, so the verdict rests on folders alone.
TEST(LayersCheck, AnIncludeIsAllowedOnlyDownwards) {
  const LayerCase cases[] = {
      {"same folder", "render/A.cpp", "render/B.h", true},
      {"one floor down", "render/A.cpp", "platform/P.h", true},
      {"to the bottom", "app/A.cpp", "base/Log.h", true},
      {"a system header of another project", "render/A.cpp", "GL/glew.h", true},
      {"render up into app", "render/A.cpp", "app/DemoSystem.h", false},
      {"base up into platform", "base/A.cpp", "platform/Platform.h", false},
      {"script sideways into render", "script/A.cpp", "render/TextureManager.h", false},
      {"scenes sideways into poemdisk", "scenes/A.h", "poemdisk/PoemView.h", false},
      {"gui up into scenes", "gui/A.cpp", "scenes/Mordvale.h", false},
      {"a header of a folder that is no floor", "sync/A.cpp", "shell/Old.h", false},
  };
  for (const LayerCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder tree("lh-layers");
    tree.write("render/B.h", "#pragma once\n");
    // shell/Old.h really exists, so the last case is refused because shell is no floor, not
    // because the header is missing.
    tree.write("shell/Old.h", "#pragma once\n");
    tree.write(c.file, std::string("#include <vector>\n\n  #  include \"") + c.include + "\"\n");
    const CheckRun run = runCheck(tree.path().string());
    if (c.allowed) {
      EXPECT_EQ(run.status, 0) << run.errors;
      EXPECT_EQ(run.errors, "");
    } else {
      // A refused include exits with exactly 1.
      EXPECT_EQ(run.status, 1);
      // The offending file and line, so the author can go straight there.
      EXPECT_NE(run.errors.find(std::string(c.file) + ":3: "), std::string::npos) << run.errors;
      EXPECT_NE(run.errors.find(c.include), std::string::npos) << run.errors;
    }
  }
}

}  // namespace
