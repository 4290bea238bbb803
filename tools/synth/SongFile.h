#pragma once
// The song as written in a song file: tempo, instruments, patterns, the
// arrangement in sections, and the rules that turn notes and sections into
// sync data. This file only describes and parses; Arrangement expands it into
// notes, Renderer turns the notes into sound, SyncData into script blocks.
//
// Format (one statement a line; a word beginning with '#' starts a comment):
//   tempo BPM | length BARS | seed N | output FILE | quality Q | peak DB
//   fadeout SECONDS | sidechain INSTRUMENT RELEASE_SECONDS | limiter DRIVE_DB RELEASE_SECONDS
//   delay BEATS FEEDBACK DAMP_HZ | reverb ROOM DAMP LEVEL
//   instrument NAME ... end            (see the keys in SongFile.cpp)
//   pattern NAME INSTRUMENT ... end    (grid tokens, one step each)
//   section NAME BAR
//   play PATTERN BAR [BARS] [from BAR] [gain A [B]] [cutoff A [B]] [transpose N]
//   beat NAME | jumptime SECTION | scene KEY FIRST LAST PRIORITY
//   trigger LIST SOURCE... length MS [power P] [velocity] [nooverlap] [in SECTION...]
//   event NAME section SECTION|play PATTERN [index N] [start BEATS] [length BEATS]

#include <cstdint>
#include <string>
#include <vector>

namespace synth {

enum class Wave { Sine, Saw, Square, Triangle, Noise, Fm };

struct Oscillator {
  Wave wave = Wave::Sine;
  float level = 1.0f;
  float detuneCents = 0.0f;
  int octave = 0;
  int semitones = 0;
  float pan = 0.0f;      // -1 left .. 1 right, inside the voice
  float decay = 0.0f;    // seconds to fade out on its own; 0 keeps the level
  float fmRatio = 1.0f;  // Fm: modulator frequency / carrier frequency
  float fmIndex = 0.0f;  // Fm: modulation index at the note start
  float fmDecay = 0.0f;  // Fm: seconds for the index to die away; 0 keeps it
};

enum class FilterMode { Lowpass, Highpass, Bandpass };

struct FilterSpec {
  FilterMode mode = FilterMode::Lowpass;
  float cutoff = 1000.0f;
  float resonance = 0.0f;  // 0 (flat) .. 1 (ringing)
};

struct Envelope {
  float attack = 0.005f;
  float decay = 0.1f;
  float sustain = 1.0f;
  float release = 0.05f;
};

struct Instrument {
  std::string name;
  std::vector<Oscillator> oscillators;
  Envelope env;
  bool oneshot = false;  // drum hit: attack and decay only, the written length is ignored
  float pitchRatio = 1.0f;  // pitch at the note start as a multiple of the note's pitch
  float pitchTime = 0.0f;   // time constant of the fall to the note's pitch
  std::vector<FilterSpec> filters;
  float fenvAmount = 0.0f;  // Hz added to the first filter's cutoff ...
  float fenvAttack = 0.0f;  // ... rising over this many seconds ...
  float fenvDecay = 0.0f;   // ... then falling with this time constant (0: stays)
  float keytrack = 0.0f;    // 1: cutoffs follow the pitch fully (relative to C4)
  float vibratoRate = 0.0f, vibratoCents = 0.0f, vibratoDelay = 0.0f;
  bool mono = false;  // a new note cuts the previous one
  float glide = 0.0f; // mono: pitch slide time constant from the previous note
  float gain = 1.0f;
  float pan = 0.0f;
  float duck = 0.0f;  // depth of the side-chain dip under the side-chain instrument
  float delaySend = 0.0f;
  float reverbSend = 0.0f;
  int defaultNote = 60;  // the pitch of 'x' and 'o' hits
};

// One note of a pattern; step and length in grid steps (a sixteenth note).
struct PatternNote {
  int step = 0;
  int length = 1;
  int pitch = 60;
  float velocity = 1.0f;
};

struct Pattern {
  std::string name;
  int instrument = 0;
  int steps = 0;
  std::vector<PatternNote> notes;
};

// A pattern placed in the song, looped over its span.
struct Placement {
  int pattern = 0;
  int startStep = 0;
  int lengthSteps = 0;
  float gainFrom = 1.0f, gainTo = 1.0f;      // linear over the span
  float cutoffFrom = 1.0f, cutoffTo = 1.0f;  // filter cutoff multipliers, exponential over the span
  int transpose = 0;
  int offsetSteps = 0;  // where in the pattern the span begins
  int line = 0;  // song file line, for messages
};

struct Section {
  std::string name;
  int startStep = 0;
};

struct TriggerSource {
  enum Kind { NoteStart, NoteEnd, SectionStart };
  Kind kind = NoteStart;
  int instrument = -1;  // NoteStart and NoteEnd
};

struct TriggerRule {
  std::string list;
  std::vector<TriggerSource> sources;
  int lengthMs = 0;
  float power = 1.0f;
  bool velocity = false;   // multiply the power by the note's velocity
  bool noOverlap = false;  // shorten a trigger so it ends where the next one starts
  std::vector<int> sections;  // empty: everywhere
};

struct EventRule {
  std::string name;
  int section = -1;          // either a section ...
  int pattern = -1;          // ... or the placement number `index` of a pattern
  int index = 0;
  double startBeats = 0.0;   // offset from the start of that span
  double lengthBeats = -1.0; // < 0: to the end of the span
};

struct SceneRule {
  std::string key;
  int firstSection = 0;
  int lastSection = 0;
  int priority = 0;
};

struct Song {
  double tempo = 120.0;
  int lengthBars = 0;
  uint64_t seed = 1;
  std::string output = "song.ogg";
  double quality = 0.45;
  double peakDb = -1.5;     // peak of the rendered mix before encoding
  double fadeOut = 0.0;     // seconds of master fade at the very end
  double limiterDrive = 0.0;   // dB the mix is pushed into the peak limiter
  double limiterRelease = 0.1; // seconds
  int sidechain = -1;       // instrument whose notes make the others dip
  double sidechainRelease = 0.25;
  double delayBeats = 0.75, delayFeedback = 0.4, delayDampHz = 4000.0;
  double reverbRoom = 0.84, reverbDamp = 0.35, reverbLevel = 1.0;

  std::vector<Instrument> instruments;
  std::vector<Pattern> patterns;
  std::vector<Placement> placements;
  std::vector<Section> sections;

  std::string beatName = "beat";
  int jumpSection = -1;
  std::vector<SceneRule> scenes;
  std::vector<TriggerRule> triggers;
  std::vector<EventRule> events;

  static constexpr int kStepsPerBeat = 4;
  static constexpr int kBeatsPerBar = 4;
  static constexpr int kStepsPerBar = kStepsPerBeat * kBeatsPerBar;
  static constexpr int kSampleRate = 44100;

  int lengthSteps() const { return lengthBars * kStepsPerBar; }
  // Grid positions in samples and in milliseconds, rounded to the nearest.
  int64_t stepToSample(double step) const;
  int stepToMs(double step) const;
  int64_t lengthSamples() const { return stepToSample(lengthSteps()); }
  // The music's length in whole milliseconds: the script's end time.
  int lengthMs() const;
  int sectionEndStep(int section) const;

  int findInstrument(const std::string& name) const;
  int findPattern(const std::string& name) const;
  int findSection(const std::string& name) const;
};

// Parses a song file's text. On failure returns false and sets `error` to
// "LINE: message" (1-based line); `song` is then incomplete.
bool parseSong(const std::string& text, Song& song, std::string& error);

// Reads and parses a file; errors are prefixed with the path.
bool loadSong(const std::string& path, Song& song, std::string& error);

// Pitch of a note name such as "C4", "F#3" or "Bb2" as a MIDI number
// (C4 = 60); -1 when the text is not a note name.
int parseNoteName(const std::string& text);

}  // namespace synth
