// Spline files and the spline manager: the file layout, how lines are read,
// the registry, and saving that never loses the previous file.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cmath>
#include <random>

#include "SplineTestSupport.h"
#include "math/SplineManager.h"
#include "app/SplineFiles.h"

using demomath::ControlPoint;
using demomath::Spline;
using demomath::SplineManager;

namespace {

// Fixture shared by every test here; the manager is one process-wide instance, so each test sees
// registrations left by any earlier test unless they are cleared.
class SplineFileTest : public ::testing::Test {
 protected:
  // Resetting both before and after each test keeps one test's registered splines from showing up
  // in `getSpline` or `valueOf` of the next.
  void SetUp() override { manager.reset(); }
  void TearDown() override { manager.reset(); }

  SplineManager& manager = SplineManager::instance();
  SplineScratch scratch;
  // Tests compare `messages()` as a whole list, so any extra log line, including one logged on
  // success, makes them fail.
  CapturedLog log{0};
};

// Exact text `saveSpline` writes for a two-point Cardinal spline (written as type 4). The header
// lines come in a fixed order, followed by one line per point: time, value, split flag and partner
// index.
const char* const kCurveFile =
    "name = curve\n"
    "points = 2\n"
    "type = 4\n"
    "stiffness = 0.5\n"
    "tension = 0\n"
    "bias = 0\n"
    "controlpoint 0 = 0 0 false -1\n"
    "controlpoint 1 = 1500 0.25 false -1\n";

}  // namespace

// The points go in as 1500 then 0 but come out as controlpoint 0 at time 0, so the file follows
// the spline's sorted order.
TEST_F(SplineFileTest, SaveWritesTheEightLineLayout) {
  Spline s;
  s.setName("curve");
  s.setType(Spline::Cardinal);
  s.setStiffness(0.5f);
  s.addPoint(1500, 0.25f);
  s.addPoint(0, 0.0f);
  ASSERT_TRUE(splinefiles::saveSpline(s));
  EXPECT_EQ(scratch.read("curve"), kCurveFile);
}

TEST_F(SplineFileTest, FloatsUseTheStreamDefaultFormat) {
  Spline s;
  s.setName("formats");
  s.setValueRange(-1e9f, 1e9f);
  s.setStiffness(1234567.0f);
  s.setTension(-0.125f);
  s.setBias(1e-7f);
  s.addPoint(10, 0.333333343f);
  s.addPoint(20, 100000.0f);
  s.addPoint(30, 2.5e-5f);
  ASSERT_TRUE(splinefiles::saveSpline(s));
  EXPECT_EQ(scratch.read("formats"),
            "name = formats\n"
            "points = 3\n"
            "type = 1\n"
            "stiffness = 1.23457e+06\n"
            "tension = -0.125\n"
            "bias = 1e-07\n"
            "controlpoint 0 = 10 0.333333 false -1\n"
            "controlpoint 1 = 20 100000 false -1\n"
            "controlpoint 2 = 30 2.5e-05 false -1\n");
}

// The log line carries a backslash path built from the name and is written even when the load
// succeeds; the doubled backslash is only C++ escaping.
TEST_F(SplineFileTest, LoadReadsTheFileAndLogsItsPath) {
  scratch.write("curve", kCurveFile);
  Spline s;
  EXPECT_TRUE(splinefiles::loadSpline("curve", &s));
  EXPECT_EQ(s.name(), "curve");
  EXPECT_EQ(s.type(), Spline::Cardinal);
  EXPECT_EQ(s.stiffness(), 0.5f);
  EXPECT_EQ(s.tension(), 0.0f);
  EXPECT_EQ(s.bias(), 0.0f);
  const std::vector<ControlPoint> expected = {ControlPoint(0, 0.0f), ControlPoint(1500, 0.25f)};
  EXPECT_EQ(s.points(), expected);
  EXPECT_EQ(log.messages(), std::vector<std::string>{"loadspline file data\\splines\\curve.txt"});
}

// The open failure is logged before the loadspline line, and the spline keeps its name and point,
// so a failed load leaves it unchanged.
TEST_F(SplineFileTest, MissingFileIsLoggedAndChangesNothing) {
  Spline s;
  s.setName("kept");
  s.addPoint(5, 0.5f);
  EXPECT_FALSE(splinefiles::loadSpline("nothere", &s));
  const std::vector<std::string> expected = {
      "Could not open file data\\splines\\nothere.txt for reading",
      "loadspline file data\\splines\\nothere.txt",
  };
  EXPECT_EQ(log.messages(), expected);
  EXPECT_EQ(s.name(), "kept");
  EXPECT_EQ(s.pointCount(), 1);
}

TEST_F(SplineFileTest, LinesAreReadLowerCasedAndForgivingly) {
  // Each line on its own, into a fresh spline (type 1, no name).
  Spline s;
  // Each case starts from a default spline, so a field set by an earlier case cannot make a later
  // one pass.
  const auto load = [&](const std::string& text) {
    s = Spline();
    scratch.write("lines", text);
    splinefiles::loadSpline("lines", &s);
  };

  load("name = MyCurve\n");
  EXPECT_EQ(s.name(), "mycurve");
  // These bypass `load` so the preset name "kept" survives, which shows that a name line with no
  // third token leaves the name alone.
  for (const char* noValue : {"name =\n", "name\n", "name   \n"}) {
    s.setName("kept");
    scratch.write("lines", noValue);
    splinefiles::loadSpline("lines", &s);
    EXPECT_EQ(s.name(), "kept") << "a name line without a value: " << noValue;
  }
  load("NAME = Two Words\n");
  EXPECT_EQ(s.name(), "two") << "only the third token is the name";
  // "x" parses as 0, which is Piecewise; "3abc" keeps its leading 3 (Cubic).
  load("type = x\n");
  EXPECT_EQ(s.type(), Spline::Piecewise) << "an unparsable type becomes 0";
  load("type = 3abc\n");
  EXPECT_EQ(s.type(), Spline::Cubic) << "a valid prefix suffices";
  load("stiffness = 0.75\ntension = -0.5\nbias = zz\n");
  EXPECT_EQ(s.stiffness(), 0.75f);
  EXPECT_EQ(s.tension(), -0.5f);
  EXPECT_EQ(s.bias(), 0.0f);
  // A key with no "=" and no number still sets the field, to 0, as an unparsable number would.
  load("type\nstiffness =\n");
  EXPECT_EQ(s.type(), 0u) << "a missing number reads as an unparsable one";
  // Blank lines, unknown keys and a line starting with "#" are skipped. "points = 99" adds
  // nothing, so the point count comes only from the controlpoint lines.
  load("\n   \ncolour = red\npoints = 99\n# controlpoint 0 = 5 5 false -1\n");
  EXPECT_EQ(s.type(), Spline::Linear) << "blank, unknown and count lines change nothing";
  EXPECT_EQ(s.pointCount(), 0);
  // Split flag and partner may be left off; they default to false and -1.
  load("controlpoint 0 = 250 0.5\n");
  EXPECT_EQ(s.points(), std::vector<ControlPoint>{ControlPoint(250, 0.5f, false, -1)});
  load("controlpoint 0 = 250 0.5 true zz\n");
  EXPECT_EQ(s.points(), std::vector<ControlPoint>{ControlPoint(250, 0.5f, true, -1)})
      << "an unparsable partner becomes -1";
  load("controlpoint 0 = 250\ncontrolpoint 1 =\n");
  EXPECT_EQ(s.pointCount(), 0) << "a point line without time and value adds nothing";
  // Unreadable time and value read as 0 but the point is still added, and the written partner 3 is
  // kept as it stands.
  load("controlpoint 0 = abc def false 3\n");
  EXPECT_EQ(s.points(), std::vector<ControlPoint>{ControlPoint(0, 0.0f, false, 3)});
}

// After loading, points are sorted by time, and the two at 500 keep their file order (0.7 before
// 0.5). Their written partners 77 and 12 are dropped; each half ends up linked to the other's new
// index, 2 and 3.
TEST_F(SplineFileTest, UnsortedPointsAreSortedAndSplitPairsLinked) {
  scratch.write("mixed",
                "name = mixed\n"
                "controlpoint 0 = 900 0.9 false -1\n"
                "controlpoint 1 = 100 0.1 false -1\n"
                "controlpoint 2 = 500 0.7 true 77\n"
                "controlpoint 3 = 500 0.5 true 12\n"
                "controlpoint 4 = 300 0.3 false -1\n");
  Spline s;
  splinefiles::loadSpline("mixed", &s);
  const std::vector<ControlPoint> expected = {
      ControlPoint(100, 0.1f), ControlPoint(300, 0.3f), ControlPoint(500, 0.7f, true, 3),
      ControlPoint(500, 0.5f, true, 2), ControlPoint(900, 0.9f)};
  EXPECT_EQ(s.points(), expected);
}

// Loading does not clear existing points, so a second load appends a copy of each, which then
// sorts next to its twin.
TEST_F(SplineFileTest, LoadingTwiceDoublesThePoints) {
  scratch.write("curve", kCurveFile);
  Spline s;
  splinefiles::loadSpline("curve", &s);
  splinefiles::loadSpline("curve", &s);
  const std::vector<ControlPoint> expected = {ControlPoint(0, 0.0f), ControlPoint(0, 0.0f),
                                              ControlPoint(1500, 0.25f), ControlPoint(1500, 0.25f)};
  EXPECT_EQ(s.points(), expected);
}

// The registry keeps pointers, not copies: `getSpline` returns `&a` itself. With points 0 to 1000
// over values 0 to 1, time 250 gives 0.25.
TEST_F(SplineFileTest, RegistryByName) {
  Spline a;
  a.setName("fade");
  a.addPoint(0, 0.0f);
  a.addPoint(1000, 1.0f);
  manager.addSpline(&a);
  EXPECT_EQ(manager.getSpline("fade"), &a);

  EXPECT_FLOAT_EQ(manager.valueOf("fade", 250), 0.25f);

  // A second spline under the same name replaces the first.
  Spline b;
  b.setName("fade");
  manager.addSpline(&b);
  EXPECT_EQ(manager.getSpline("fade"), &b);
  EXPECT_TRUE(log.messages().empty());

  // A spline that goes away takes all its registrations with it.
  a.setName("other");
  manager.addSpline(&a);
  manager.removeSpline(&b);
  manager.removeSpline(&a);
  // Clears whatever the removals logged, so the later check only sees the misses that follow.
  log.clear();
  EXPECT_EQ(manager.getSpline("fade"), nullptr);
  EXPECT_EQ(manager.getSpline("other"), nullptr);
  // The two misses just above log "cannot find spline" lines; clearing them leaves exactly the two
  // lines checked at the end.
  log.clear();

  EXPECT_EQ(manager.getSpline("Fade"), nullptr) << "names are case-sensitive";
  EXPECT_EQ(manager.valueOf("missing", 250), 0.0f);
  const std::vector<std::string> expected = {"cannot find spline Fade", "cannot find spline missing"};
  EXPECT_EQ(log.messages(), expected);
}

// Accepted names use letters, digits, "_", "-" and single dots. Any "..", forward or back slash,
// NUL, newline, tab or DEL makes a name refused.
TEST_F(SplineFileTest, NamesThatLeaveTheSplineFolderAreRefused) {
  const std::pair<std::string, bool> cases[] = {
      {"curve", true},
      {"my_curve-2", true},
      {"a.b", true},
      {"", true},
      {"../escape", false},
      {"..", false},
      {"a..b", false},
      {"sub/curve", false},
      {"/tmp/curve", false},
      {"sub\\curve", false},
      {std::string("nul\0byte", 8), false},
      {"line\nbreak", false},
      {"tab\there", false},
      {"del\x7f", false},
  };
  for (const auto& c : cases) EXPECT_EQ(SplineManager::isSafeName(c.first), c.second) << c.first;

  // Saving and loading under such a name touch nothing outside the folder.
  Spline s;
  s.setName("../escape");
  s.addPoint(0, 0.5f);
  // Both places a "../escape" path could reach are checked, so writing one level up or more is
  // caught.
  EXPECT_FALSE(splinefiles::saveSpline(s));
  EXPECT_FALSE(std::filesystem::exists(scratch.path() / "data" / "escape.txt"));
  EXPECT_FALSE(std::filesystem::exists(scratch.path() / "escape.txt"));
  // Writing any spline first makes the data folder exist, so the decoy file can be placed beside
  // the splines folder, one level above it.
  scratch.write("x", "");
  std::ofstream(scratch.path() / "data" / "outside.txt") << "controlpoint 0 = 5 0.5 false -1\n";
  Spline loaded;
  // The file really exists at "../outside" relative to the splines folder, so this fails only
  // because the name is refused.
  EXPECT_FALSE(splinefiles::loadSpline("../outside", &loaded));
  EXPECT_EQ(loaded.pointCount(), 0);
}

// The second save replaces the existing file; the listing then holds only fresh.txt, so nothing
// used while writing is left behind.
TEST_F(SplineFileTest, SaveCreatesTheFolderAndLeavesNoTemporaryFile) {
  Spline s;
  s.setName("fresh");
  s.addPoint(0, 0.5f);
  ASSERT_TRUE(splinefiles::saveSpline(s));
  s.addPoint(100, 0.75f);
  ASSERT_TRUE(splinefiles::saveSpline(s));
  EXPECT_EQ(scratch.folderListing(), std::vector<std::string>{"fresh.txt"});
  Spline back;
  splinefiles::loadSpline("fresh", &back);
  EXPECT_EQ(back.pointCount(), 2);
}

TEST_F(SplineFileTest, SaveKeepsTheFilePermissions) {
  scratch.write("curve", "old\n");
  ASSERT_EQ(chmod(scratch.splineFile("curve").c_str(), 0640), 0);
  Spline s;
  s.setName("curve");
  ASSERT_TRUE(splinefiles::saveSpline(s));
  struct stat st {};
  ASSERT_EQ(stat(scratch.splineFile("curve").c_str(), &st), 0);
  // Masking with 07777 drops the file-type bits, so only the 0640 set above is compared.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(SplineFileTest, FailedSaveKeepsTheOldFileWhole) {
  scratch.write("curve", kCurveFile);
  Spline big;
  big.setName("curve");
  // 200 points make the output far larger than the 64-byte limit below, so the write fails
  // part-way.
  for (int i = 0; i < 200; ++i) big.addPoint(i * 10, 0.5f);

  // A disk that fills up part-way through the write: the file size limit
  // makes every write past 64 bytes fail.
  struct rlimit old {};
  getrlimit(RLIMIT_FSIZE, &old);
  // SIGXFSZ is ignored so that a write past the limit fails with an error instead of ending the
  // test process.
  struct sigaction ignore {}, previous {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &previous);
  // Only the soft limit is lowered and the hard limit is copied unchanged, so `setrlimit(&old)`
  // can raise it back straight after the save.
  struct rlimit tight = old;
  tight.rlim_cur = 64;
  setrlimit(RLIMIT_FSIZE, &tight);
  const bool saved = splinefiles::saveSpline(big);
  // The limit and handler are restored before any check, so reading the file and later tests are
  // not held to 64 bytes.
  setrlimit(RLIMIT_FSIZE, &old);
  sigaction(SIGXFSZ, &previous, nullptr);

  EXPECT_FALSE(saved);
  EXPECT_EQ(scratch.read("curve"), kCurveFile);
  EXPECT_EQ(scratch.folderListing(), std::vector<std::string>{"curve.txt"}) << "no temporary file is left";
}

TEST_F(SplineFileTest, UnwritableTargetIsReported) {
  // A folder where the file should be: nothing can be renamed over it.
  std::filesystem::create_directories(scratch.splineFile("blocked"));
  Spline s;
  s.setName("blocked");
  s.addPoint(0, 0.5f);
  EXPECT_FALSE(splinefiles::saveSpline(s));
  // The listing still holds only the directory, so the failed save left no partial file.
  EXPECT_EQ(scratch.folderListing(), std::vector<std::string>{"blocked.txt"});

  // A plain file where the spline folder should be.
  SplineScratch other;
  std::filesystem::create_directories(other.path() / "data");
  std::ofstream(other.path() / "data" / "splines") << "not a folder";
  EXPECT_FALSE(splinefiles::saveSpline(s));
}

TEST_F(SplineFileTest, SavedSplinesLoadBackTheSame) {
  // Random splines of every type, with split pairs, extreme times and values
  // over many magnitudes; floats survive up to their six written digits.
  std::mt19937 rng(20240611u);
  // A fixed seed makes every run draw the same 150 splines, so a failure can be repeated.
  std::uniform_int_distribution<int> pointCount(0, 12);
  std::uniform_int_distribution<int> timeDist(-100000, 10000000);
  std::uniform_real_distribution<float> mantissa(-1.0f, 1.0f);
  std::uniform_int_distribution<int> exponent(-8, 8);
  std::uniform_int_distribution<int> coin(0, 3);
  const auto randomFloat = [&] { return mantissa(rng) * std::pow(10.0f, static_cast<float>(exponent(rng))); };
  // The tolerance is relative, about what six written digits keep: for a value near 3.5, a gap up
  // to about 1.75e-5 passes.
  const auto near = [](float a, float b) { return std::fabs(a - b) <= 5e-6f * std::max(std::fabs(a), 1e-30f); };

  for (int round = 0; round < 150; ++round) {
    Spline s;
    std::string name = "s" + std::to_string(round);
    // Six random lowercase letters after the round number stay within the characters `isSafeName`
    // accepts.
    for (int i = 0; i < 6; ++i) name += static_cast<char>('a' + rng() % 26);
    s.setName(name);
    s.setType(rng() % 6);
    s.setStiffness(randomFloat());
    s.setTension(randomFloat());
    s.setBias(randomFloat());
    const int n = pointCount(rng);
    // About one time in four is INT_MAX or INT_MIN, checking that extreme times survive being
    // written as text.
    for (int i = 0; i < n; ++i) s.addPoint(coin(rng) == 0 ? rng() % 2 ? 2147483647 : -2147483647 - 1 : timeDist(rng),
                                           randomFloat());
    // Starting at 1 skips index 0, which `splitPoint` ignores. `i++` steps past the half just
    // inserted, and points that are already split are never split again.
    for (int i = 1; i < s.pointCount(); ++i)
      if (coin(rng) == 0 && !s.point(i).split) s.splitPoint(i++);

    ASSERT_TRUE(splinefiles::saveSpline(s)) << name;
    Spline back;
    splinefiles::loadSpline(name, &back);
    ASSERT_EQ(back.name(), name);
    ASSERT_EQ(back.type(), s.type()) << name;
    ASSERT_PRED2(near, back.stiffness(), s.stiffness()) << name;
    ASSERT_PRED2(near, back.tension(), s.tension()) << name;
    ASSERT_PRED2(near, back.bias(), s.bias()) << name;
    ASSERT_EQ(back.pointCount(), s.pointCount()) << name;
    for (int i = 0; i < s.pointCount(); ++i) {
      const ControlPoint& a = s.point(i);
      const ControlPoint& b = back.point(i);
      ASSERT_EQ(b.time, a.time) << name << " point " << i;
      ASSERT_PRED2(near, b.value, a.value) << name << " point " << i;
      ASSERT_EQ(b.split, a.split) << name << " point " << i;
      ASSERT_EQ(b.partner, a.partner) << name << " point " << i;
    }
  }
}
