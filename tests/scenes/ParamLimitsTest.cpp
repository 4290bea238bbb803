// Counts read from the script are kept within ranges the scenes can live
// with: a value outside is clamped, and the log names the parameter, the
// value and the range used, once per value.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "SceneFixture.h"
#include "scenes/Mordvale.h"
#include "scenes/Ground.h"
#include "scenes/LeyNetwork.h"
#include "scenes/Lumenhaven.h"
#include "scenes/ParamLimits.h"
#include "script/Params.h"

namespace {

using demomath::Range;
using demomath::Vector3;

class ParamLimitsTest : public SceneTest {
 public:
  void SetUp() override {
    SceneTest::SetUp();
    // The record of reported values is emptied before each test, so a line logged in an earlier
    // test cannot hold back a line this test expects.
    scenes::forgetReportedLimits();
  }

  int occurrences(const std::string& piece) const {
    const std::string text = logText();
    int count = 0;
    // Counts matches that do not overlap: each new search starts just past the end of the previous
    // match.
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size())) ++count;
    return count;
  }
};

// A scene object built with one count of the script set to a value, and
// what it made of it.
struct SceneCountCase {
  const char* name;
  int value;
  // Builds a fresh object from the current parameters and returns the count it ended up using.
  std::function<size_t()> build;  // builds the object and returns what it counted
  size_t expected;
  // The empty string stands for "no line at all", which the test checks through its first
  // character.
  const char* logLine;            // "" when nothing may be logged
};

size_t groundSquares() {
  scenes::Ground ground;
  ground.init(SceneTest::params());
  return static_cast<size_t>(ground.squareCount);
}

size_t leySegments() {
  // The namespace is set to "mordvale" first, so the network reads the value the override put
  // there.
  Params::instance().setNamespace("mordvale");
  scenes::LeyNetwork network{Vector3()};
  network.regrow(SceneTest::params());
  return network.segments.size();
}

size_t starCount() {
  Mordvale scene;
  scene.init(SceneTest::context());
  return scene.stars().size();
}

// Values of 6400, 46341 and -3 must be clamped into 0..256 and logged. A value exactly at the
// bound, 256, is used as it is and logs nothing, and the same goes for the in-range leyline and
// star counts.
TEST_F(ParamLimitsTest, ScenesClampCountsOutsideTheirRangeAndSaySo) {
  const SceneCountCase cases[] = {
      {"groundsquarecount", 6400, groundSquares, 256,
       "parameter groundsquarecount = 6400 is outside 0..256; using 256"},
      {"groundsquarecount", 46341, groundSquares, 256,
       "parameter groundsquarecount = 46341 is outside 0..256; using 256"},
      {"groundsquarecount", -3, groundSquares, 0, "parameter groundsquarecount = -3 is outside 0..256; using 0"},
      {"groundsquarecount", 256, groundSquares, 256, ""},
      {"leylinecount", 2147483647, leySegments, 10000,
       "parameter leylinecount = 2147483647 is outside 0..10000; using 10000"},
      {"leylinecount", 70, leySegments, 70, ""},
      {"starcount", 2147483647, starCount, 100000,
       "parameter starcount = 2147483647 is outside 0..100000; using 100000"},
      {"starcount", 1600, starCount, 1600, ""},
  };
  for (const SceneCountCase& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " = " + std::to_string(c.value));
    overrideParams([&](Params& p) { p.addInt("mordvale", c.name, c.value); });
    // The record is cleared for each case so that an earlier report cannot stop this case's line
    // from being logged.
    scenes::forgetReportedLimits();
    // Only log text added after this point belongs to the current case.
    const size_t before = logText().size();
    EXPECT_EQ(c.build(), c.expected);
    const std::string logged = logText().substr(before);
    if (*c.logLine) {
      EXPECT_NE(logged.find(c.logLine), std::string::npos) << logged;
    } else {
      // For an in-range value, the new text must not contain any line starting with "parameter ".
      EXPECT_EQ(logged.find("parameter "), std::string::npos) << logged;
    }
  }
}

TEST_F(ParamLimitsTest, EveryLimitClampsBothWays) {
  const scenes::IntLimit limits[] = {
      scenes::kStarCount,        scenes::kGroundSquareCount,       scenes::kLeyLineCount,
      scenes::kGlowSteps,        scenes::kMaxAirParticles,         scenes::kMaxLumenhavenParticles,
      scenes::kLumenhavenParticleAddCount, scenes::kMaxLeyParticles, scenes::kLeyParticleAdd,
  };
  for (const scenes::IntLimit& limit : limits) {
    SCOPED_TRACE(limit.name);
    // Each limit is tried just inside and just outside both bounds, and at the two ends of the int
    // range.
    const int values[] = {limit.min - 1, limit.min, limit.max, limit.max + 1, 2147483647, -2147483647 - 1};
    for (int value : values) {
      Params::instance().clear();
      Params::instance().addInt("title", limit.name, value);
      // The value is stored under "title" but read through "Title", so the expected result relies
      // on the lookup treating these two names as the same.
      Params::instance().setNamespace("Title");
      // The expected value is the clamp. For 0..256, a value of 257 gives 256, -1 gives 0, and 100
      // stays 100.
      const int expected = value < limit.min ? limit.min : value > limit.max ? limit.max : value;
      EXPECT_EQ(scenes::readCount(script::ParamView(Params::instance(), "Title"), limit), expected) << value;
      const std::string line = std::string("parameter ") + limit.name + " = " + std::to_string(value) +
                               " is outside " + std::to_string(limit.min) + ".." + std::to_string(limit.max) +
                               "; using " + std::to_string(expected);
      // A clamped value is logged exactly once; a value already in range is never logged.
      EXPECT_EQ(occurrences(line), expected == value ? 0 : 1) << line;
    }
  }
}

TEST_F(ParamLimitsTest, ACountReadEveryTickIsReportedOncePerValue) {
  Params& p = Params::instance();
  p.clear();
  p.addInt("mordvale", "maxairparticles", 5000000);
  // 100 reads of the same bad value, as happens when a count is read every tick, must produce a
  // single line.
  for (int i = 0; i < 100; ++i) EXPECT_EQ(scenes::readCount(params(), scenes::kMaxAirParticles), 20000);
  EXPECT_EQ(occurrences("parameter maxairparticles = 5000000 is outside 0..20000; using 20000"), 1);

  // A reload with another bad value is reported again.
  p.clear();
  p.addInt("mordvale", "maxairparticles", -1);
  // After clear() a new bad value is reported even though the parameter name is the same.
  for (int i = 0; i < 100; ++i) EXPECT_EQ(scenes::readCount(params(), scenes::kMaxAirParticles), 0);
  EXPECT_EQ(occurrences("parameter maxairparticles = -1 is outside 0..20000; using 0"), 1);

  // The same name in another namespace is its own parameter.
  p.addInt("title", "glowsteps", 4000);
  p.addInt("mordvale", "glowsteps", 4000);
  EXPECT_EQ(scenes::readCount(script::ParamView(p, "title"), scenes::kGlowSteps), 32);
  EXPECT_EQ(scenes::readCount(script::ParamView(p, "mordvale"), scenes::kGlowSteps), 32);
  // Each namespace gives its own line for the same name and value, so the count is 2.
  EXPECT_EQ(occurrences("parameter glowsteps = 4000 is outside 0..32; using 32"), 2);
}

TEST_F(ParamLimitsTest, BeamCountRangeIsClampedAtBothEnds) {
  overrideParams([](Params& p) {
    // Both ends of the range are far above the limit, and an energy of 1 keeps the beams from
    // dying before the count is taken.
    p.addRange("mordvale", "beamadd", Range(1e9f, 1e9f));
    p.addRange("mordvale", "beamenergy", Range(1, 1));
  });
  scenes::Lumenhaven site;
  site.init(params());
  site.spawnBeams(params(), Vector3(0, 25, 0));
  EXPECT_EQ(site.beams.size(), 100u);
  // The log line shows the range in default float formatting, both ends before and after the
  // clamp.
  EXPECT_EQ(occurrences("parameter beamadd = 1e+09 1e+09 is outside 0..100; using 100 100"), 1) << logText();
}

// The shipped script's counts lie inside their ranges, so playing it logs
// none of the lines above.
TEST_F(ParamLimitsTest, ShippedScriptCountsAreInsideTheirRanges) {
  // The script is read from the data directory under LH_SOURCE_DIR.
  std::ifstream in(std::string(LH_SOURCE_DIR) + "/data/script.txt");
  ASSERT_TRUE(in) << "no shipped script";
  std::stringstream text;
  text << in.rdbuf();
  const std::string script = text.str();
  const scenes::IntLimit limits[] = {
      scenes::kStarCount,        scenes::kGroundSquareCount,       scenes::kLeyLineCount,
      scenes::kGlowSteps,        scenes::kMaxAirParticles,         scenes::kMaxLumenhavenParticles,
      scenes::kLumenhavenParticleAddCount, scenes::kMaxLeyParticles, scenes::kLeyParticleAdd,
  };
  for (const scenes::IntLimit& limit : limits) {
    // Matches each "int <name> = <number>" declaration, in any namespace, with an optional minus
    // sign.
    const std::regex declaration(std::string("int\\s+") + limit.name + "\\s*=\\s*(-?[0-9]+)");
    int found = 0;
    for (std::sregex_iterator m(script.begin(), script.end(), declaration), end; m != end; ++m) {
      // The value is parsed as a long, so a number too large for an int can still be compared
      // against the bounds.
      const long value = std::stol((*m)[1].str());
      EXPECT_GE(value, limit.min) << limit.name;
      EXPECT_LE(value, limit.max) << limit.name;
      ++found;
    }
    // Each limited count must be declared at least once, so a renamed parameter fails here.
    EXPECT_GT(found, 0) << limit.name << " is not in the shipped script";
  }
  const std::regex beamAdd("range\\s+beamadd\\s*=\\s*([-0-9.e]+)\\s+([-0-9.e]+)");
  std::smatch m;
  // regex_search stops at the first beamadd declaration, so only that one is checked: its lower
  // end against the minimum and its upper end against the maximum.
  ASSERT_TRUE(std::regex_search(script, m, beamAdd));
  EXPECT_GE(std::stof(m[1].str()), scenes::kBeamAdd.min);
  EXPECT_LE(std::stof(m[2].str()), scenes::kBeamAdd.max);
}

}  // namespace
