// Trigger lists and spline files are loaded with one sort at the end
// instead of a sort after every line. What comes out must be exactly what
// adding the items one by one gives: sorted by time, items of equal time in
// the order the file gives them, and split pairs of a spline linked.

#include <gtest/gtest.h>

#include "ScriptTestSupport.h"
#include "math/Spline.h"
#include "app/SplineFiles.h"

using democore::SyncManager;
using democore::Trigger;
using demomath::ControlPoint;
using demomath::Spline;

namespace {

struct TriggerCase {
  const char* name;
  std::vector<Trigger> fileOrder;
};

const std::vector<TriggerCase>& triggerCases() {
  static const std::vector<TriggerCase> cases = {
      {"equal times keep the file order", {{1000, 10, 0.1f}, {1000, 20, 0.2f}, {1000, 30, 0.3f}}},
      {"equal times around others",
       {{3000, 1, 0.1f}, {1000, 2, 0.2f}, {3000, 3, 0.3f}, {1000, 4, 0.4f}, {2000, 5, 0.5f}, {3000, 6, 0.6f}}},
      {"reversed", {{5, 1, 1.0f}, {4, 1, 1.0f}, {3, 1, 1.0f}, {2, 1, 1.0f}, {1, 1, 1.0f}}},
      {"negative and zero", {{0, 1, 0.1f}, {-5, 1, 0.2f}, {0, 1, 0.3f}, {-5, 1, 0.4f}}},
      // Long enough that a sort which does not keep equal items in order
      // (quicksort beyond a handful of items) shows it.
      {"two hundred over five times", [] {
         std::vector<Trigger> many;
         for (int i = 0; i < 200; ++i) many.push_back({(i * 7) % 5 * 100, 1, static_cast<float>(i)});
         return many;
       }()},
  };
  return cases;
}

// What the list holds when the triggers are added one at a time.
std::vector<Trigger> oneByOne(const std::vector<Trigger>& fileOrder) {
  democore::TriggerList list;
  for (const Trigger& t : fileOrder) list.add(t);
  return list.triggers;
}

void expectSameTriggers(const std::vector<Trigger>& got, const std::vector<Trigger>& want, const char* name) {
  ASSERT_EQ(got.size(), want.size()) << name;
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].time, want[i].time) << name << " #" << i;
    EXPECT_EQ(got[i].length, want[i].length) << name << " #" << i;
    EXPECT_EQ(got[i].power, want[i].power) << name << " #" << i;
  }
}

TEST(TriggerLoading, EqualTimesKeepTheOrderOfTheFile) {
  for (const TriggerCase& c : triggerCases()) {
    std::string body;
    for (const Trigger& t : c.fileOrder) {
      body += std::to_string(t.time) + " " + std::to_string(t.length) + " " + std::to_string(t.power) + "\n";
    }
    ScriptRun run;
    BareDemo demo;
    run.load("trigger t\n{\n" + body + "}\n", &demo);
    const std::vector<Trigger>& loaded = SyncManager::instance().getTriggerList("t").triggers;
    expectSameTriggers(loaded, oneByOne(c.fileOrder), c.name);
    for (size_t i = 1; i < loaded.size(); ++i) {
      EXPECT_LE(loaded[i - 1].time, loaded[i].time) << c.name;
      // Powers grow with the file line among equal times in every case.
      if (loaded[i - 1].time == loaded[i].time) {
        EXPECT_LT(loaded[i - 1].power, loaded[i].power) << c.name;
      }
    }
  }
}

TEST(TriggerLoading, AddingManyAtOnceEqualsAddingThemOneByOne) {
  for (const TriggerCase& c : triggerCases()) {
    democore::TriggerList list;
    list.add({-100, 7, 7.0f});
    list.add({1000, 8, 8.0f});  // already there: new equal times go after it
    list.addAll(c.fileOrder);
    std::vector<Trigger> all = {{-100, 7, 7.0f}, {1000, 8, 8.0f}};
    all.insert(all.end(), c.fileOrder.begin(), c.fileOrder.end());
    expectSameTriggers(list.triggers, oneByOne(all), c.name);
  }
}

struct SplineCase {
  const char* name;
  std::vector<ControlPoint> fileOrder;
};

// Split pairs arrive as two points of one time, both split; their partner
// indices in the file may be stale (a hand-edited file, or a file written
// before other points were added).
const std::vector<SplineCase>& splineCases() {
  static const std::vector<SplineCase> cases = {
      {"split pair after later points",
       {{500, 0.9f, false, -1}, {200, 0.1f, true, 7}, {200, 0.2f, true, 9}, {0, 0.0f, false, -1}}},
      {"three split points of one time", {{100, 0.1f, true, 1}, {100, 0.2f, true, 0}, {100, 0.3f, true, 5}}},
      {"equal times, one not split",
       {{100, 0.1f, true, -1}, {100, 0.2f, false, 4}, {100, 0.3f, true, -1}, {50, 0.4f, false, 2}}},
      {"reversed with a pair",
       {{40, 4.0f, false, -1}, {30, 3.1f, true, 0}, {30, 3.0f, true, 0}, {20, 2.0f, false, -1}, {10, 1.0f, false, 3}}},
  };
  return cases;
}

TEST(SplineLoading, PointsPairsAndEqualTimesComeOutAsAddingThemOneByOne) {
  for (const SplineCase& c : splineCases()) {
    Spline stepwise;
    stepwise.addPoint({900, 0.5f, false, -1});  // a point already there: loading appends
    for (const ControlPoint& p : c.fileOrder) stepwise.addPoint(p);

    std::vector<std::string> lines;
    for (size_t i = 0; i < c.fileOrder.size(); ++i) {
      const ControlPoint& p = c.fileOrder[i];
      lines.push_back("controlpoint " + std::to_string(i) + " = " + std::to_string(p.time) + " " +
                      std::to_string(p.value) + " " + (p.split ? "true" : "false") + " " +
                      std::to_string(p.partner));
    }
    Spline loaded;
    loaded.addPoint({900, 0.5f, false, -1});
    splinefiles::readSplineLines(lines, loaded);

    ASSERT_EQ(loaded.points().size(), stepwise.points().size()) << c.name;
    for (size_t i = 0; i < stepwise.points().size(); ++i) {
      const ControlPoint& got = loaded.points()[i];
      const ControlPoint& want = stepwise.points()[i];
      EXPECT_EQ(got.time, want.time) << c.name << " #" << i;
      EXPECT_NEAR(got.value, want.value, 1e-6) << c.name << " #" << i;
      EXPECT_EQ(got.split, want.split) << c.name << " #" << i;
      EXPECT_EQ(got.partner, want.partner) << c.name << " #" << i;
    }
  }
}

TEST(SplineLoading, ASplitPairIsLinkedAfterLoading) {
  Spline spline;
  splinefiles::readSplineLines(
      {"controlpoint 0 = 300 1 false -1", "controlpoint 1 = 100 0.5 true 0", "controlpoint 2 = 100 0.7 true 0",
       "controlpoint 3 = 0 0 false -1"},
      spline);
  ASSERT_EQ(spline.pointCount(), 4);
  EXPECT_EQ(spline.point(1), ControlPoint(100, 0.5f, true, 2));
  EXPECT_EQ(spline.point(2), ControlPoint(100, 0.7f, true, 1));
  EXPECT_EQ(spline.point(3).time, 300);
}

}  // namespace
