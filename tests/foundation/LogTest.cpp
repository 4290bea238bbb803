/*
 * Checks the log's time prefix, how logEntry and logRaw build a line from mixed arguments under a
 * replaceable clock, that opening the log file again empties it, and that the debug overlay drops
 * repeated text but keeps every blank line.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "support/CapturedLog.h"
#include "support/TempFolder.h"
#include "base/Log.h"
#include "render/DebugOverlay.h"

namespace {

// tm_year counts from 1900 and tm_mon from 0, so calendar(2009, 3, 7, ...) stores 109 and 2.
std::tm calendar(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return t;
}

TEST(LogPrefix, ZeroPadsEveryFieldButTheYearAndEndsInFiveSpaces) {
  struct Case {
    std::tm time;
    const char* expected;
  } cases[] = {
      {calendar(2009, 3, 7, 9, 5, 3), "2009-03-07 09:05:03     "},
      {calendar(2009, 3, 7, 18, 4, 5), "2009-03-07 18:04:05     "},
      {calendar(2026, 12, 31, 23, 59, 59), "2026-12-31 23:59:59     "},
      {calendar(2000, 1, 1, 0, 0, 0), "2000-01-01 00:00:00     "},
  };
  for (const Case& c : cases) EXPECT_EQ(logging::prefix(c.time), c.expected);
}

// The fixed clock pins the prefix. logEntry always adds one line break, so a message that already
// ends in one leaves a blank line, while logRaw writes neither prefix nor added text. Passing
// nullptr restores the real clock.
TEST(LogEntry, WritesUtcPrefixMessageAndOneLineBreak) {
  CapturedLog log;
  // 2009-03-07 18:04:05 UTC, whatever the local time zone says.
  logging::setClock([] { return static_cast<std::time_t>(1236449045); });
  logEntry("creating window ", 1024, "x", 768, "x", 32, " fsaa = ", 8);
  logEntry("ERROR! could not create window!\n");
  logRaw(1500, " ", 2500);
  logging::setClock(nullptr);
  EXPECT_EQ(log.text(),
            "2009-03-07 18:04:05     creating window 1024x768x32 fsaa = 8\n"
            "2009-03-07 18:04:05     ERROR! could not create window!\n\n"
            "1500 2500\n");
}

TEST(LogEntry, FloatsUseTheDefaultStreamFormat) {
  CapturedLog log;
  logEntry("fps = ", 59.94012f, " ratio ", 0.5);
  EXPECT_NE(log.text().find("fps = 59.9401 ratio 0.5\n"), std::string::npos);
}

// Opening the same path again starts the file empty, so only the second entry remains.
TEST(LogFile, SecondRunReplacesTheFirst) {
  TempFolder folder;
  const std::string path = (folder.path() / "log.txt").string();
  logging::open(path);
  logEntry("first run");
  logging::open(path);
  logEntry("second run");
  logging::open("/nonexistent-folder/log.txt");  // back to dropping entries
  std::ifstream in(path);
  std::stringstream content;
  content << in.rdbuf();
  EXPECT_EQ(content.str().find("first run"), std::string::npos);
  EXPECT_NE(content.str().find("second run"), std::string::npos);
}

// A text already present is skipped, but an empty string is added every time.
TEST(DebugOverlay, KeepsOneCopyOfEachTextButEveryBlankLine) {
  DebugOverlay& overlay = DebugOverlay::instance();
  overlay.clear();
  for (const char* text : {"a", "b", "a", "", ""}) overlay.addLine(text);
  EXPECT_EQ(overlay.lines(), (std::vector<std::string>{"a", "b", "", ""}));
  overlay.clear();
  EXPECT_TRUE(overlay.lines().empty());
}

}  // namespace
