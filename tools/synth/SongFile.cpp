// Parser of the song file. Strict on purpose: a typo in a song must stop the
// tool with the line number instead of silently changing the music or the
// sync data that the picture follows.

#include "SongFile.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace synth {

// Converts a grid step to a sample index, rounded to the nearest sample. The absolute step is
// scaled on every call, so rounding errors never add up along the song. With tempo 120 and 4 steps
// a beat, one step is 5512.5 samples, and step 3 gives 16538 because 16537.5 rounds away from
// zero. tempo must be above 0, which the parser checks.
int64_t Song::stepToSample(double step) const {
  const double samplesPerStep = kSampleRate * 60.0 / (tempo * kStepsPerBeat);
  return static_cast<int64_t>(std::llround(step * samplesPerStep));
}

// Uses the same scaling for milliseconds: 60000/(tempo·kStepsPerBeat) ms per step, rounded to the
// nearest whole ms.
int Song::stepToMs(double step) const {
  const double msPerStep = 60000.0 / (tempo * kStepsPerBeat);
  return static_cast<int>(std::llround(step * msPerStep));
}

// Integer division truncates, so 44099 samples at 44.1 kHz count as 999 ms.
int Song::lengthMs() const {
  return static_cast<int>(lengthSamples() * 1000 / kSampleRate);
}

// A section ends where the next one starts, and the last one ends with the song. This relies on
// sections being in time order, which section() enforces.
int Song::sectionEndStep(int section) const {
  if (section + 1 < static_cast<int>(sections.size())) return sections[section + 1].startStep;
  return lengthSteps();
}

namespace {

// A linear search that returns the first index whose name matches, or -1. The parser rejects
// duplicate names for instruments, patterns and sections, so the first match is the only one.
template <typename T>
int findByName(const std::vector<T>& items, const std::string& name) {
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].name == name) return static_cast<int>(i);
  return -1;
}

}  // namespace

int Song::findInstrument(const std::string& name) const { return findByName(instruments, name); }
int Song::findPattern(const std::string& name) const { return findByName(patterns, name); }
int Song::findSection(const std::string& name) const { return findByName(sections, name); }

// Turns names such as C4, F#3 or Bb-1 into MIDI numbers, with A4 = 69. It takes the letter's
// semitone above C, moves one up for '#' or one down for 'b', then reads a one-digit octave that
// may be negative. C#4 gives (4+1)·12+1 = 61 and C-1 gives 0. Any other text, or a result outside
// 0..127 such as Cb-1 (which would be -1), gives -1.
int parseNoteName(const std::string& text) {
  if (text.size() < 2) return -1;
  // The semitone of each letter above C, indexed from 'A'.
  static const int kOffsets[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  const char letter = text[0];
  if (letter < 'A' || letter > 'G') return -1;
  int pitch = kOffsets[letter - 'A'];
  size_t i = 1;
  if (text[i] == '#') {
    ++pitch;
    ++i;
  } else if (text[i] == 'b') {
    --pitch;
    ++i;
  }
  if (i >= text.size()) return -1;
  bool negative = false;
  if (text[i] == '-') {
    negative = true;
    ++i;
  }
  // Exactly one digit must be left, so octaves above 9 and trailing characters are both rejected.
  if (i + 1 != text.size() || text[i] < '0' || text[i] > '9') return -1;
  const int octave = (negative ? -1 : 1) * (text[i] - '0');
  const int midi = (octave + 1) * 12 + pitch;
  return (midi >= 0 && midi <= 127) ? midi : -1;
}

namespace {

// Reads the song line by line into song_, with block_ tracking whether a line belongs to an open
// instrument or pattern. Each handler either fills in song_ or returns fail(), which stores the
// message with the current line number. parse stops at the first failure, so song_ may be left
// partly filled.
class Parser {
 public:
  Parser(Song& song, std::string& error) : song_(song), error_(error) {}

  bool parse(const std::string& text) {
    std::istringstream in(text);
    std::string raw;
    while (std::getline(in, raw)) {
      // line_ counts every line, including blank and comment-only ones, so messages match the
      // file's own line numbers.
      ++line_;
      tokens_ = tokenize(raw);
      if (tokens_.empty()) continue;
      if (!statement()) return false;
    }
    // The file may not end inside an open block. The whole-song checks run only after every line
    // has parsed.
    if (block_ != Block::None) return fail("the file ends inside the " + blockWord() + " block");
    return validate();
  }

 private:
  enum class Block { None, Instrument, Pattern };

  Song& song_;
  std::string& error_;
  int line_ = 0;
  std::vector<std::string> tokens_;
  Block block_ = Block::None;
  int lastHoldable_ = -1;  // first note index of the last sounding grid token
  // How many notes that token produced (one per pitch of a chord), so that '-' can extend all of
  // them.
  size_t lastHoldableCount_ = 0;

  // A word that begins with '#' starts a comment; inside a word it is a
  // sharp (C#4).
  static std::vector<std::string> tokenize(const std::string& raw) {
    // Any whitespace separates words. The loop stops at the first word that starts with '#', so
    // the rest of the line is dropped.
    std::istringstream words(raw);
    std::vector<std::string> out;
    std::string word;
    while (words >> word && word[0] != '#') out.push_back(word);
    return out;
  }

  std::string blockWord() const { return block_ == Block::Instrument ? "instrument" : "pattern"; }

  // fail always returns false, so a handler can simply write return fail(...). The message is
  // prefixed with line_, which validate resets to 0 for errors that belong to no single line.
  bool fail(const std::string& message) {
    error_ = std::to_string(line_) + ": " + message;
    return false;
  }

  // The whole token must be used up, and overflow (errno set), infinities and NaN are all
  // rejected: "1e999", "inf" and "2x" each fail. The empty check is needed because for an empty
  // string strtod leaves end on the terminator.
  bool number(const std::string& token, double& out) {
    errno = 0;
    char* end = nullptr;
    out = std::strtod(token.c_str(), &end);
    if (token.empty() || *end != '\0' || errno != 0 || !std::isfinite(out))
      return fail("\"" + token + "\" is not a number");
    return true;
  }

  // The float overload runs the same checks as a double, then narrows the value.
  bool number(const std::string& token, float& out) {
    double d;
    if (!number(token, d)) return false;
    out = static_cast<float>(d);
    return true;
  }

  // Any whole value written as a number is accepted, so "3.0" and "3e2" both pass. The 2e9 limit
  // keeps the result inside int.
  bool integer(const std::string& token, int& out) {
    double d;
    if (!number(token, d)) return false;
    if (d != std::floor(d) || std::fabs(d) > 2.0e9) return fail("\"" + token + "\" is not a whole number");
    out = static_cast<int>(d);
    return true;
  }

  // isNumber only says whether a token looks numeric; it reports no error and skips the finiteness
  // check. It decides whether an optional numeric value follows a keyword.
  static bool isNumber(const std::string& token) {
    char* end = nullptr;
    std::strtod(token.c_str(), &end);
    return !token.empty() && *end == '\0';
  }

  // count includes the keyword itself, so the message states count - 1 values.
  bool expectCount(size_t count) {
    if (tokens_.size() != count)
      return fail("\"" + tokens_[0] + "\" takes " + std::to_string(count - 1) + " value(s)");
    return true;
  }

  // A bar position such as 19 or 18.5; it must fall on the sixteenth grid.
  bool barToStep(const std::string& token, int& step) {
    double bars;
    if (!number(token, bars)) return false;
    // With 16 steps a bar, 18.5 gives step 296, while 0.1 gives 1.6 and is rejected.
    const double steps = bars * Song::kStepsPerBar;
    if (bars < 0 || steps != std::floor(steps)) return fail("bar " + token + " is not on the sixteenth grid");
    step = static_cast<int>(steps);
    return true;
  }

  // Sections must be declared before any line names them, because the lookup only sees what has
  // been read so far.
  bool sectionRef(const std::string& name, int& out) {
    out = song_.findSection(name);
    if (out < 0) return fail("unknown section \"" + name + "\" (sections must come first)");
    return true;
  }

  // Inside a block, every line goes to that block's handler, so top-level keywords there are read
  // as block keys until "end".
  bool statement() {
    if (block_ == Block::Instrument) return instrumentLine();
    if (block_ == Block::Pattern) return patternLine();
    const std::string& key = tokens_[0];
    if (key == "tempo") {
      if (!expectCount(2) || !number(tokens_[1], song_.tempo)) return false;
      // The rule that tempo is above 0 matters because stepToSample and stepToMs divide by it.
      if (song_.tempo <= 0) return fail("tempo must be above 0");
      return true;
    }
    if (key == "length") {
      if (!expectCount(2) || !integer(tokens_[1], song_.lengthBars)) return false;
      if (song_.lengthBars <= 0) return fail("length must be at least one bar");
      return true;
    }
    if (key == "seed") {
      double seed;
      if (!expectCount(2) || !number(tokens_[1], seed)) return false;
      // The seed is read as a double, so negative or fractional values are refused before the cast
      // to uint64_t.
      if (seed < 0 || seed != std::floor(seed)) return fail("seed must be a whole number");
      song_.seed = static_cast<uint64_t>(seed);
      return true;
    }
    if (key == "output") {
      if (!expectCount(2)) return false;
      const std::string& name = tokens_[1];
      // A plain file name: the tool decides the folder it is written to.
      if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos || name == "." ||
          name == "..")
        return fail("output must be a plain file name");
      song_.output = name;
      return true;
    }
    if (key == "quality") {
      if (!expectCount(2) || !number(tokens_[1], song_.quality)) return false;
      if (song_.quality < 0.0 || song_.quality > 1.0) return fail("quality must be between 0 and 1");
      return true;
    }
    if (key == "peak") {
      if (!expectCount(2) || !number(tokens_[1], song_.peakDb)) return false;
      if (song_.peakDb > -1.0 || song_.peakDb < -20.0) return fail("peak must be between -20 and -1 dB");
      return true;
    }
    if (key == "fadeout") return expectCount(2) && number(tokens_[1], song_.fadeOut);
    if (key == "limiter") {
      if (!expectCount(3) || !number(tokens_[1], song_.limiterDrive) || !number(tokens_[2], song_.limiterRelease))
        return false;
      if (song_.limiterDrive < 0 || song_.limiterDrive > 12 || song_.limiterRelease <= 0)
        return fail("limiter needs a drive of 0..12 dB and a release above 0");
      return true;
    }
    if (key == "sidechain") {
      if (!expectCount(3)) return false;
      // The side-chain instrument must already be defined; its release time is stored as given.
      song_.sidechain = song_.findInstrument(tokens_[1]);
      if (song_.sidechain < 0) return fail("unknown instrument \"" + tokens_[1] + "\"");
      return number(tokens_[2], song_.sidechainRelease);
    }
    if (key == "delay") {
      if (!expectCount(4) || !number(tokens_[1], song_.delayBeats) || !number(tokens_[2], song_.delayFeedback) ||
          !number(tokens_[3], song_.delayDampHz))
        return false;
      // Keeping the feedback below 1 makes the echoes die away.
      if (song_.delayBeats <= 0 || song_.delayFeedback < 0 || song_.delayFeedback >= 1)
        return fail("delay needs a time above 0 and a feedback below 1");
      return true;
    }
    if (key == "reverb") {
      if (!expectCount(4) || !number(tokens_[1], song_.reverbRoom) || !number(tokens_[2], song_.reverbDamp) ||
          !number(tokens_[3], song_.reverbLevel))
        return false;
      if (song_.reverbRoom < 0 || song_.reverbRoom >= 1 || song_.reverbDamp < 0 || song_.reverbDamp >= 1)
        return fail("reverb room and damp must be between 0 and 1");
      return true;
    }
    if (key == "instrument") return beginInstrument();
    if (key == "pattern") return beginPattern();
    if (key == "section") return section();
    if (key == "play") return play();
    if (key == "beat") {
      if (!expectCount(2)) return false;
      song_.beatName = tokens_[1];
      return true;
    }
    // Stores the index of the section named as the jump point.
    if (key == "jumptime") return expectCount(2) && sectionRef(tokens_[1], song_.jumpSection);
    if (key == "scene") return scene();
    if (key == "trigger") return trigger();
    if (key == "event") return event();
    if (key == "end") return fail("\"end\" outside a block");
    return fail("unknown statement \"" + key + "\"");
  }

  // ---- instruments --------------------------------------------------------

  bool beginInstrument() {
    // The instrument is pushed before any of its lines are read, so instrumentLine always edits
    // instruments.back() while the block is open.
    if (!expectCount(2)) return false;
    if (song_.findInstrument(tokens_[1]) >= 0) return fail("instrument \"" + tokens_[1] + "\" is defined twice");
    Instrument instrument;
    instrument.name = tokens_[1];
    song_.instruments.push_back(instrument);
    block_ = Block::Instrument;
    return true;
  }

  bool oscillator(Instrument& instrument) {
    if (tokens_.size() < 2) return fail("osc needs a wave");
    static const struct {
      const char* name;
      Wave wave;
    } kWaves[] = {{"sine", Wave::Sine},         {"saw", Wave::Saw},     {"square", Wave::Square},
                  {"triangle", Wave::Triangle}, {"noise", Wave::Noise}, {"fm", Wave::Fm}};
    Oscillator osc;
    bool known = false;
    // The wave is matched by name against the table; an unknown name fails just below.
    for (const auto& w : kWaves)
      if (tokens_[1] == w.name) {
        osc.wave = w.wave;
        known = true;
      }
    if (!known) return fail("unknown wave \"" + tokens_[1] + "\"");
    // Options come in name/value pairs after the wave, and an option given twice keeps its last
    // value.
    for (size_t i = 2; i < tokens_.size(); i += 2) {
      if (i + 1 >= tokens_.size()) return fail("osc option \"" + tokens_[i] + "\" needs a value");
      const std::string& option = tokens_[i];
      const std::string& value = tokens_[i + 1];
      bool ok;
      if (option == "level") ok = number(value, osc.level);
      else if (option == "detune") ok = number(value, osc.detuneCents);
      else if (option == "octave") ok = integer(value, osc.octave);
      else if (option == "semi") ok = integer(value, osc.semitones);
      else if (option == "pan") ok = number(value, osc.pan);
      else if (option == "decay") ok = number(value, osc.decay);
      else if (option == "ratio") ok = number(value, osc.fmRatio);
      else if (option == "index") ok = number(value, osc.fmIndex);
      else if (option == "idecay") ok = number(value, osc.fmDecay);
      else return fail("unknown osc option \"" + option + "\"");
      if (!ok) return false;
    }
    // The range checks run after every option has been read, so the order of the options does not
    // matter.
    if (osc.pan < -1 || osc.pan > 1) return fail("pan must be between -1 and 1");
    if (osc.decay < 0 || osc.fmDecay < 0) return fail("decay times cannot be negative");
    instrument.oscillators.push_back(osc);
    return true;
  }

  bool instrumentLine() {
    Instrument& in = song_.instruments.back();
    const std::string& key = tokens_[0];
    if (key == "end") {
      if (!expectCount(1)) return false;
      block_ = Block::None;
      // block_ is closed before these checks, but a failure ends the whole parse anyway.
      if (in.oscillators.empty()) return fail("instrument \"" + in.name + "\" has no oscillator");
      if (in.oneshot && in.env.sustain != 0.0f) return fail("a oneshot instrument needs sustain 0");
      return true;
    }
    if (key == "osc") return oscillator(in);
    if (key == "env") {
      if (!expectCount(5) || !number(tokens_[1], in.env.attack) || !number(tokens_[2], in.env.decay) ||
          !number(tokens_[3], in.env.sustain) || !number(tokens_[4], in.env.release))
        return false;
      if (in.env.attack < 0 || in.env.decay <= 0 || in.env.release < 0 || in.env.sustain < 0 || in.env.sustain > 1)
        return fail("env needs attack >= 0, decay > 0, sustain 0..1, release >= 0");
      return true;
    }
    if (key == "oneshot") {
      in.oneshot = true;
      return expectCount(1);
    }
    if (key == "pitchenv") {
      if (!expectCount(3) || !number(tokens_[1], in.pitchRatio) || !number(tokens_[2], in.pitchTime)) return false;
      if (in.pitchRatio <= 0 || in.pitchTime <= 0) return fail("pitchenv needs a ratio and a time above 0");
      return true;
    }
    if (key == "filter") {
      // The resonance may be left out, in which case it keeps the FilterSpec default. Each filter
      // line adds one more spec to the instrument.
      if (tokens_.size() != 3 && tokens_.size() != 4) return fail("filter takes a mode, a cutoff and a resonance");
      FilterSpec spec;
      if (tokens_[1] == "lowpass") spec.mode = FilterMode::Lowpass;
      else if (tokens_[1] == "highpass") spec.mode = FilterMode::Highpass;
      else if (tokens_[1] == "bandpass") spec.mode = FilterMode::Bandpass;
      else return fail("unknown filter mode \"" + tokens_[1] + "\"");
      if (!number(tokens_[2], spec.cutoff)) return false;
      if (tokens_.size() == 4 && !number(tokens_[3], spec.resonance)) return false;
      if (spec.cutoff <= 0 || spec.resonance < 0 || spec.resonance > 1)
        return fail("filter needs a cutoff above 0 and a resonance 0..1");
      in.filters.push_back(spec);
      return true;
    }
    if (key == "fenv")
      return expectCount(4) && number(tokens_[1], in.fenvAmount) && number(tokens_[2], in.fenvAttack) &&
             number(tokens_[3], in.fenvDecay);
    if (key == "keytrack") return expectCount(2) && number(tokens_[1], in.keytrack);
    if (key == "vibrato")
      return expectCount(4) && number(tokens_[1], in.vibratoRate) && number(tokens_[2], in.vibratoCents) &&
             number(tokens_[3], in.vibratoDelay);
    // mono on its own keeps the default in.glide; a value after it sets in.glide.
    if (key == "mono") {
      in.mono = true;
      if (tokens_.size() == 1) return true;
      return expectCount(2) && number(tokens_[1], in.glide);
    }
    if (key == "gain") return expectCount(2) && number(tokens_[1], in.gain);
    if (key == "pan") {
      if (!expectCount(2) || !number(tokens_[1], in.pan)) return false;
      if (in.pan < -1 || in.pan > 1) return fail("pan must be between -1 and 1");
      return true;
    }
    if (key == "duck") {
      if (!expectCount(2) || !number(tokens_[1], in.duck)) return false;
      if (in.duck < 0 || in.duck > 1) return fail("duck must be between 0 and 1");
      return true;
    }
    if (key == "delay") return expectCount(2) && number(tokens_[1], in.delaySend);
    if (key == "reverb") return expectCount(2) && number(tokens_[1], in.reverbSend);
    if (key == "note") {
      if (!expectCount(2)) return false;
      // This is the pitch that the x and o grid marks play in patterns of this instrument.
      in.defaultNote = parseNoteName(tokens_[1]);
      if (in.defaultNote < 0) return fail("\"" + tokens_[1] + "\" is not a note name");
      return true;
    }
    return fail("unknown instrument key \"" + key + "\"");
  }

  // ---- patterns -----------------------------------------------------------

  bool beginPattern() {
    // A pattern names its instrument, which must already be defined. lastHoldable_ is reset so
    // that a '-' at the start of the pattern fails.
    if (!expectCount(3)) return false;
    if (song_.findPattern(tokens_[1]) >= 0) return fail("pattern \"" + tokens_[1] + "\" is defined twice");
    Pattern pattern;
    pattern.name = tokens_[1];
    pattern.instrument = song_.findInstrument(tokens_[2]);
    if (pattern.instrument < 0) return fail("unknown instrument \"" + tokens_[2] + "\"");
    song_.patterns.push_back(pattern);
    block_ = Block::Pattern;
    lastHoldable_ = -1;
    return true;
  }

  // One grid token: '.' rest, '-' hold, 'x'/'o' hits, or notes joined by '+',
  // each optionally followed by ':' and a velocity in percent.
  bool gridToken(Pattern& pattern, const std::string& token) {
    // Every token takes one step, rests and holds included, so a token's step is simply its
    // position in the pattern.
    const int step = pattern.steps++;
    if (token == ".") {
      lastHoldable_ = -1;
      return true;
    }
    if (token == "-") {
      if (lastHoldable_ < 0) return fail("\"-\" holds nothing (step " + std::to_string(step) + ")");
      // Extends every note of the last sounding token by one step, so "C4+E4 - -" gives two notes
      // of length 3. A rest clears lastHoldable_, so a '-' right after '.' fails.
      for (size_t i = lastHoldable_; i < lastHoldable_ + lastHoldableCount_; ++i) pattern.notes[i].length++;
      return true;
    }
    std::string body = token;
    float velocity = 1.0f;
    const size_t colon = token.find(':');
    if (colon != std::string::npos) {
      body = token.substr(0, colon);
      double percent;
      if (!number(token.substr(colon + 1), percent)) return false;
      // The percentage must lie in (0, 100], and "x:50" gives velocity 0.5.
      if (percent <= 0 || percent > 100) return fail("velocity must be 1..100 in \"" + token + "\"");
      velocity = static_cast<float>(percent / 100.0);
    }
    const Instrument& instrument = song_.instruments[pattern.instrument];
    std::vector<int> pitches;
    if (body == "x") {
      pitches.push_back(instrument.defaultNote);
    } else if (body == "o") {
      pitches.push_back(instrument.defaultNote);
      // o is a soft hit at half velocity, unless a velocity is written after it.
      if (colon == std::string::npos) velocity = 0.5f;
    } else {
      size_t begin = 0;
      // Splits the body on '+' into note names. An empty part, as in "C4+" or "+E4", is not a note
      // name and fails. The one velocity applies to every pitch.
      while (begin <= body.size()) {
        size_t plus = body.find('+', begin);
        if (plus == std::string::npos) plus = body.size();
        const int pitch = parseNoteName(body.substr(begin, plus - begin));
        if (pitch < 0) return fail("\"" + token + "\" is neither a note nor a grid mark");
        pitches.push_back(pitch);
        begin = plus + 1;
      }
    }
    // Records which notes this token added, for a '-' that follows.
    lastHoldable_ = static_cast<int>(pattern.notes.size());
    lastHoldableCount_ = pitches.size();
    // Each note starts at this step with a length of 1.
    for (int pitch : pitches) pattern.notes.push_back({step, 1, pitch, velocity});
    return true;
  }

  bool patternLine() {
    Pattern& pattern = song_.patterns.back();
    if (tokens_[0] == "end") {
      if (!expectCount(1)) return false;
      block_ = Block::None;
      if (pattern.steps == 0) return fail("pattern \"" + pattern.name + "\" is empty");
      return true;
    }
    for (const std::string& token : tokens_) {
      if (token == "|") continue;  // bar lines are for the reader
      // TOKEN*N repeats a token, as in ".*15" for a bar of rests after a hit.
      const size_t star = token.rfind('*');
      int repeat = 1;
      std::string body = token;
      if (star != std::string::npos) {
        if (!integer(token.substr(star + 1), repeat)) return false;
        if (repeat < 1 || repeat > 4096) return fail("repeat count out of range in \"" + token + "\"");
        body = token.substr(0, star);
      }
      for (int r = 0; r < repeat; ++r)
        if (!gridToken(pattern, body)) return false;
    }
    return true;
  }

  // ---- arrangement --------------------------------------------------------

  bool section() {
    if (!expectCount(3)) return false;
    if (song_.findSection(tokens_[1]) >= 0) return fail("section \"" + tokens_[1] + "\" is defined twice");
    Section s;
    s.name = tokens_[1];
    if (!barToStep(tokens_[2], s.startStep)) return false;
    // Sections start at bar 0 and must strictly increase, which sectionEndStep relies on.
    if (song_.sections.empty() && s.startStep != 0) return fail("the first section must start at bar 0");
    if (!song_.sections.empty() && s.startStep <= song_.sections.back().startStep)
      return fail("sections must be given in time order");
    song_.sections.push_back(s);
    return true;
  }

  // Reads one or two numbers after a keyword; a lone number means no change.
  bool ramp(size_t& i, float& from, float& to) {
    if (i + 1 >= tokens_.size()) return fail("\"" + tokens_[i] + "\" needs a value");
    if (!number(tokens_[i + 1], from)) return false;
    to = from;
    i += 2;
    // A second value is taken only when the next token looks numeric, so "gain 0.5 cutoff 2" keeps
    // the gain constant. i is left on the next option.
    if (i < tokens_.size() && isNumber(tokens_[i])) {
      if (!number(tokens_[i], to)) return false;
      ++i;
    }
    return true;
  }

  bool play() {
    if (tokens_.size() < 3) return fail("play needs a pattern and a bar");
    Placement p;
    // The line is kept so that validate can point at it if the play runs past the song.
    p.line = line_;
    p.pattern = song_.findPattern(tokens_[1]);
    if (p.pattern < 0) return fail("unknown pattern \"" + tokens_[1] + "\"");
    if (!barToStep(tokens_[2], p.startStep)) return false;
    // Without an explicit length, a play lasts one pass of its pattern; a numeric token right
    // after the bar overrides this.
    p.lengthSteps = song_.patterns[p.pattern].steps;
    size_t i = 3;
    if (i < tokens_.size() && isNumber(tokens_[i])) {
      if (!barToStep(tokens_[i], p.lengthSteps)) return false;
      if (p.lengthSteps <= 0) return fail("a play must last longer than 0 bars");
      ++i;
    }
    while (i < tokens_.size()) {
      const std::string& option = tokens_[i];
      if (option == "gain") {
        if (!ramp(i, p.gainFrom, p.gainTo)) return false;
        if (p.gainFrom < 0 || p.gainTo < 0) return fail("gain cannot be negative");
      } else if (option == "cutoff") {
        if (!ramp(i, p.cutoffFrom, p.cutoffTo)) return false;
        if (p.cutoffFrom <= 0 || p.cutoffTo <= 0) return fail("cutoff multipliers must be above 0");
      } else if (option == "from") {
        if (i + 1 >= tokens_.size()) return fail("from needs a bar");
        if (!barToStep(tokens_[i + 1], p.offsetSteps)) return false;
        // The start offset must fall inside the pattern.
        if (p.offsetSteps >= song_.patterns[p.pattern].steps) return fail("from is past the end of the pattern");
        i += 2;
      } else if (option == "transpose") {
        if (i + 1 >= tokens_.size()) return fail("transpose needs a value");
        if (!integer(tokens_[i + 1], p.transpose)) return false;
        i += 2;
      } else {
        return fail("unknown play option \"" + option + "\"");
      }
    }
    song_.placements.push_back(p);
    return true;
  }

  // ---- sync rules ---------------------------------------------------------

  bool scene() {
    if (!expectCount(5)) return false;
    SceneRule rule;
    rule.key = tokens_[1];
    if (!sectionRef(tokens_[2], rule.firstSection) || !sectionRef(tokens_[3], rule.lastSection) ||
        !integer(tokens_[4], rule.priority))
      return false;
    // Section indices follow time order, so comparing indices compares positions.
    if (rule.lastSection < rule.firstSection) return fail("a scene's last section comes before its first");
    song_.scenes.push_back(rule);
    return true;
  }

  bool trigger() {
    if (tokens_.size() < 2) return fail("trigger needs a list name");
    TriggerRule rule;
    rule.list = tokens_[1];
    bool haveLength = false;
    size_t i = 2;
    // The first phase collects sources until it meets the first option keyword. "sections" means
    // section starts, and NAME.end means the ends of NAME's notes.
    for (; i < tokens_.size(); ++i) {
      const std::string& t = tokens_[i];
      if (t == "length" || t == "power" || t == "velocity" || t == "nooverlap" || t == "in") break;
      TriggerSource source;
      if (t == "sections") {
        source.kind = TriggerSource::SectionStart;
      } else {
        std::string name = t;
        // Because the name must be longer than 4 characters, a bare ".end" is looked up as an
        // instrument name.
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".end") == 0) {
          source.kind = TriggerSource::NoteEnd;
          name.resize(name.size() - 4);
        }
        source.instrument = song_.findInstrument(name);
        if (source.instrument < 0) return fail("unknown trigger source \"" + t + "\"");
      }
      rule.sources.push_back(source);
    }
    if (rule.sources.empty()) return fail("trigger \"" + rule.list + "\" has no source");
    for (; i < tokens_.size(); ++i) {
      const std::string& t = tokens_[i];
      if (t == "length" || t == "power") {
        if (i + 1 >= tokens_.size()) return fail("\"" + t + "\" needs a value");
        if (t == "length") {
          if (!integer(tokens_[++i], rule.lengthMs)) return false;
          if (rule.lengthMs <= 0) return fail("a trigger length must be above 0 ms");
          haveLength = true;
        } else if (!number(tokens_[++i], rule.power)) {
          return false;
        }
      } else if (t == "velocity") {
        rule.velocity = true;
      } else if (t == "nooverlap") {
        rule.noOverlap = true;
      } else if (t == "in") {
        // in takes every remaining token as a section name, so it has to be the last option.
        if (i + 1 >= tokens_.size()) return fail("\"in\" needs at least one section");
        for (++i; i < tokens_.size(); ++i) {
          int s;
          if (!sectionRef(tokens_[i], s)) return false;
          rule.sections.push_back(s);
        }
      } else {
        return fail("unknown trigger option \"" + t + "\"");
      }
    }
    if (!haveLength) return fail("trigger \"" + rule.list + "\" needs a length");
    song_.triggers.push_back(rule);
    return true;
  }

  bool event() {
    if (tokens_.size() < 4) return fail("event needs a name and a section or a play");
    EventRule rule;
    rule.name = tokens_[1];
    for (const EventRule& other : song_.events)
      if (other.name == rule.name) return fail("event \"" + rule.name + "\" is defined twice");
    // An event spans either a section or the plays of a pattern.
    if (tokens_[2] == "section") {
      if (!sectionRef(tokens_[3], rule.section)) return false;
    } else if (tokens_[2] == "play") {
      rule.pattern = song_.findPattern(tokens_[3]);
      if (rule.pattern < 0) return fail("unknown pattern \"" + tokens_[3] + "\"");
    } else {
      return fail("event span must be \"section\" or \"play\"");
    }
    bool haveLength = false;
    for (size_t i = 4; i < tokens_.size(); i += 2) {
      if (i + 1 >= tokens_.size()) return fail("\"" + tokens_[i] + "\" needs a value");
      const std::string& option = tokens_[i];
      bool ok;
      if (option == "start") {
        ok = number(tokens_[i + 1], rule.startBeats);
      } else if (option == "length") {
        ok = number(tokens_[i + 1], rule.lengthBeats);
        haveLength = true;
      } else if (option == "index" && rule.pattern >= 0) {
        ok = integer(tokens_[i + 1], rule.index);
      } else {
        return fail("unknown event option \"" + option + "\"");
      }
      if (!ok) return false;
    }
    // Without a length the event spans the rest of its section or play.
    if (rule.startBeats < 0 || rule.index < 0 || (haveLength && rule.lengthBeats < 0))
      return fail("event start, length and index cannot be negative");
    song_.events.push_back(rule);
    return true;
  }

  // ---- whole-song checks --------------------------------------------------

  bool validate() {
    line_ = 0;
    if (song_.lengthBars <= 0) return fail("the song has no length");
    if (song_.sections.empty()) return fail("the song has no section");
    // The last section must start before the song ends. Together with the ordering check in
    // section(), this gives every section a span of one step or more.
    if (song_.sections.back().startStep >= song_.lengthSteps())
      return fail("section \"" + song_.sections.back().name + "\" starts after the end of the song");
    for (const Placement& p : song_.placements) {
      if (p.startStep + p.lengthSteps > song_.lengthSteps()) {
        line_ = p.line;
        return fail("play of \"" + song_.patterns[p.pattern].name + "\" runs past the end of the song");
      }
    }
    for (const EventRule& e : song_.events) {
      if (e.pattern < 0) continue;
      int count = 0;
      for (const Placement& p : song_.placements) count += p.pattern == e.pattern;
      // index counts from 0 over the plays of that pattern, so a pattern played twice accepts only
      // index 0 and 1.
      if (e.index >= count)
        return fail("event \"" + e.name + "\" names play " + std::to_string(e.index) + " of \"" +
                    song_.patterns[e.pattern].name + "\", which is played " + std::to_string(count) + " time(s)");
    }
    return true;
  }
};

}  // namespace

bool parseSong(const std::string& text, Song& song, std::string& error) {
  // error is cleared first, so it is empty after a successful parse.
  error.clear();
  Parser parser(song, error);
  return parser.parse(text);
}

bool loadSong(const std::string& path, Song& song, std::string& error) {
  // The file is read in binary mode, so the parser gets the bytes unchanged. A '\r' before a
  // newline is just whitespace to the tokenizer.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot open the song file";
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (!parseSong(text.str(), song, error)) {
    // This produces "path:line: message", because every parser message already starts with a line
    // number.
    error = path + ":" + error;
    return false;
  }
  return true;
}

}  // namespace synth
