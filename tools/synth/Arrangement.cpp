#include "Arrangement.h"

#include <algorithm>

namespace synth {

std::vector<Note> expandNotes(const Song& song) {
  std::vector<Note> notes;
  for (size_t p = 0; p < song.placements.size(); ++p) {
    const Placement& placement = song.placements[p];
    const Pattern& pattern = song.patterns[placement.pattern];
    // The span starts `offsetSteps` into the pattern; a note that would
    // begin before the span is left out.
    for (int offset = -placement.offsetSteps; offset < placement.lengthSteps; offset += pattern.steps) {
      for (const PatternNote& written : pattern.notes) {
        const int step = offset + written.step;
        if (step < 0 || step >= placement.lengthSteps) continue;
        Note note;
        note.instrument = pattern.instrument;
        note.startStep = placement.startStep + step;
        // A note held past the end of the span is cut there: the next
        // placement decides what sounds after it.
        note.lengthSteps = std::min(written.length, placement.lengthSteps - step);
        note.pitch = std::clamp(written.pitch + placement.transpose, 0, 127);
        note.velocity = written.velocity;
        note.placement = static_cast<int>(p);
        notes.push_back(note);
      }
    }
  }
  std::stable_sort(notes.begin(), notes.end(), [](const Note& a, const Note& b) {
    if (a.startStep != b.startStep) return a.startStep < b.startStep;
    if (a.instrument != b.instrument) return a.instrument < b.instrument;
    return a.pitch < b.pitch;
  });
  return notes;
}

}  // namespace synth
