// The data generators are deterministic: running each tool twice gives the
// same bytes, and the same bytes as the files committed under data/ (or, for
// the menu icons, under dist/).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "DataTestSupport.h"
#include "support/TempFolder.h"
#include "support/TextFiles.h"

namespace {

namespace fs = std::filesystem;

// One generator: name is both its folder under tools/ and its built binary's name, and it also
// names the test case.
struct Tool {
  const char* name;
  std::vector<std::string> mustWrite;  // a few outputs the production cannot do without
  const char* committedIn = "data";    // the repository folder that holds the committed outputs
};

// Runs tools/NAME/run.sh into `out`, its output going to `log`.
bool runTool(const std::string& name, const fs::path& out, const fs::path& log) {
  const fs::path script = datatest::sourceDir() / "tools" / name / "run.sh";
  // The script gets the build folder and the output folder as its two arguments; stdout and stderr
  // both go to the log, which each run overwrites, so a failure shows the failing run's log.
  const std::string command = "bash '" + script.string() + "' '" + datatest::buildDir().string() + "' '" +
                              out.string() + "' > '" + log.string() + "' 2>&1";
  return std::system(command.c_str()) == 0;
}

class Generators : public ::testing::TestWithParam<Tool> {};

TEST_P(Generators, TwoRunsWriteTheCommittedBytes) {
  const Tool& tool = GetParam();
  const fs::path binary = datatest::buildDir() / "tools" / tool.name / tool.name;
  // The binary's presence decides whether the tools were built; without it the test skips instead
  // of failing.
  if (!fs::exists(binary)) GTEST_SKIP() << "the tools were not built (LH_BUILD_TOOLS=OFF)";

  TempFolder temp{"lh-data"};
  const fs::path first = temp.path() / "first";
  const fs::path second = temp.path() / "second";
  const fs::path log = temp.path() / "run.log";
  ASSERT_TRUE(runTool(tool.name, first, log)) << readFile(log);
  // The second run writes to its own folder so the two outputs can be compared file by file.
  ASSERT_TRUE(runTool(tool.name, second, log)) << readFile(log);

  const std::vector<std::string> written = datatest::filesUnder(first);
  for (const std::string& name : tool.mustWrite) {
    EXPECT_NE(std::find(written.begin(), written.end(), name), written.end()) << name << " was not written";
  }
  // Both runs must produce the same set of files, not only the same bytes in each.
  EXPECT_EQ(datatest::filesUnder(second), written);
  for (const std::string& name : written) {
    const std::string bytes = readFile(first / name);
    EXPECT_FALSE(bytes.empty()) << name;
    EXPECT_TRUE(bytes == readFile(second / name)) << name << " differs between two runs";
    // Committed copies are found under committedIn, so iconbake's outputs are compared with dist/
    // and the other tools' with data/.
    EXPECT_TRUE(bytes == readFile(datatest::sourceDir() / tool.committedIn / name))
        << name << " differs from the committed file: run scripts/make-data and commit the result";
  }
}

// The name lambda turns each case's name into its tool, e.g.
// DataTools/Generators.TwoRunsWriteTheCommittedBytes/picgen.
INSTANTIATE_TEST_SUITE_P(
    DataTools, Generators,
    ::testing::Values(Tool{"fontbake",
                           {"fonts/testi.fnt", "fonts/tailue.fnt", "fonts/din.fnt", "graphics/testi_0.png",
                            "graphics/tailue.png", "graphics/din.png"}},
                      Tool{"picgen",
                           {"graphics/noise1.png", "graphics/noise2.png", "graphics/noise3.png",
                            "graphics/kvxlogo.png", "graphics/title.png", "graphics/credits1.png",
                            "graphics/credits2.png", "graphics/credits3.png", "graphics/drop1.png",
                            "graphics/groundgrid.png"}},
                      Tool{"iconbake", {"icons/32x32/lumenhaven.png", "icons/256x256/lumenhaven.png"}, "dist"}),
    [](const ::testing::TestParamInfo<Tool>& info) { return std::string(info.param.name); });

}  // namespace
