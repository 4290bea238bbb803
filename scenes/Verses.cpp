/*
 * Holds the fixed table of verse lines and gives each line's alpha at a demo time. verseLines
 * builds the table once and returns it by reference. verseAlpha returns -1 when a line is not
 * drawn; otherwise it returns a half sine across the line's window.
 */
#include "scenes/Verses.h"

#include <cmath>

#include "scenes/SceneConstants.h"

namespace scenes {

const std::vector<VerseLine>& verseLines() {
  static const std::vector<VerseLine> lines = {
      // Genesis: the darkness before the light.
      {120, 120, "And the earth was without form, and void;", 18000, 31000},
      {120, 140, "and darkness was upon the face of the deep.", 21000, 33000},
      {120, 160, "Let there be light: and there was light.", 22000, 35000},
      {120, 200, "Genesis 1:2-3", 24000, 37000},
      // Isaiah: the light that needs no sun.
      {120, 120, "The sun shall be no more thy light by day;", 100000, 110000},
      {120, 140, "neither for brightness shall the moon", 102000, 112000},
      {120, 160, "give light unto thee: but the Lord shall be", 104000, 114000},
      {120, 180, "unto thee an everlasting light.", 106000, 116000},
      {120, 220, "Isaiah 60:19", 108000, 118000},
      // Revelation: the new heaven and the new earth.
      {120, 120, "And I saw a new heaven and a new earth:", 173000, 190000},
      {120, 140, "for the first heaven and the first earth", 175000, 192000},
      {120, 160, "were passed away; and there was no more sea.", 177000, 194000},
      {120, 180, "And there shall be no night there;", 179000, 196000},
      {120, 200, "they need no candle, neither light of the sun;", 181000, 198000},
      {120, 220, "for the Lord God giveth them light.", 183000, 200000},
      {120, 260, "Revelation 21:1, 22:5", 185000, 202000},
  };
  return lines;
}

float verseAlpha(const VerseLine& line, int time, bool breakupStarted) {
  // Breakup is checked first: once it has begun, no line is drawn, even inside its window.
  if (breakupStarted) return -1.0f;
  // Both ends of the window are inclusive. If shownUntil were below shownFrom, every time would
  // fail one of these tests.
  if (time < line.shownFrom || time > line.shownUntil) return -1.0f;
  const float span = static_cast<float>(line.shownUntil - line.shownFrom);
  // Only an equal start and end reach this point: a one-millisecond window drawn at alpha 0.
  if (span <= 0.0f) return 0.0f;
  // Example: window 18000..31000 at time 24500 gives 6500 / 13000 = 0.5 and an alpha close to 1;
  // at 18000 the alpha is 0.
  return std::sin(kPi * (time - line.shownFrom) / span);
}

}  // namespace scenes
