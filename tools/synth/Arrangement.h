#pragma once
// Expands a song's placements into the notes that sound: every pattern looped
// over its span, transposed, with its position on the song's grid. Both the
// renderer and the sync data read this one list, so the picture follows
// exactly the notes that are heard.

#include <vector>

#include "SongFile.h"

namespace synth {

struct Note {
  int instrument = 0;
  int startStep = 0;    // on the song's sixteenth grid
  int lengthSteps = 1;  // as written (a oneshot instrument ignores it)
  int pitch = 60;
  float velocity = 1.0f;
  int placement = 0;    // the placement it comes from, for its gain and cutoff ramps
};

// All notes of the song ordered by start, then instrument, then pitch.
std::vector<Note> expandNotes(const Song& song);

}  // namespace synth
