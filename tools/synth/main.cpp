// lumenhaven-synth: renders a production's song and writes its sync data.
//
//   lumenhaven-synth --song FILE --audio-dir DIR --script FILE [--no-audio] [--report] [--song-name NAME]
//   lumenhaven-synth --song FILE --solo INSTRUMENT
//   lumenhaven-synth --help
//
// Reads the song file, writes DIR/<the song's output name> as Ogg Vorbis and
// puts the generated sync blocks between the markers of the script file,
// then says what it overwrote there. Every line outside the markers stays
// as it was. --song-name names the song in the comment over them (default
// tools/synth/song.txt), with the run.sh of its folder.
// A trigger list or event whose name already stands in the script's
// hand-made part (above the first marker) is kept there and not generated,
// and so is a democonfig setting (song, endtime, jumptime) set there; the
// tool never writes a production setting such as developermode or sound.
// --no-audio only writes the script; --report prints the levels of each
// section of the encoded file. --solo writes nothing: it prints the levels of
// one instrument alone, in dB below the peak of the whole unmastered mix, to
// balance a mix by numbers.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "Arrangement.h"
#include "AudioFile.h"
#include "Dsp.h"
#include "Renderer.h"
#include "ScriptSection.h"
#include "SongFile.h"
#include "SyncData.h"

using namespace synth;

namespace {

// The music must stay at or below -1 dBFS after encoding; the encoder can add
// a little to the peaks it was given.
constexpr double kPeakLimitDb = -1.0;

const char* const kUsage =
    "usage: lumenhaven-synth --song FILE --audio-dir DIR --script FILE [--no-audio] [--report] [--song-name NAME]\n"
    "       lumenhaven-synth --song FILE --solo INSTRUMENT\n"
    "       lumenhaven-synth --help\n";

const char* const kHelp =
    "Renders a production's song file to its music (Ogg Vorbis) and writes the\n"
    "sync data derived from the same notes into its script.\n"
    "\n"
    "  --song FILE       the song file (the song language is described in the\n"
    "                    guide, making-a-production.md)\n"
    "  --audio-dir DIR   where the music goes, as the song's output name\n"
    "  --script FILE     the production script: the generated blocks go between\n"
    "                    its two marker lines (appended when it has none); every\n"
    "                    other line stays, and a trigger list, event or democonfig\n"
    "                    setting written by hand outside them is kept and not\n"
    "                    generated\n"
    "  --no-audio        write only the script\n"
    "  --report          print the levels of each section of the music\n"
    "  --song-name NAME  the song as the comment over the generated blocks names it\n"
    "  --solo INSTRUMENT print the levels of one instrument alone; writes nothing\n"
    "  --help            this text\n";

int usage(const char* message) {
  std::fprintf(stderr, "lumenhaven-synth: %s\n", message);
  std::fputs(kUsage, stderr);
  return 2;
}

void printReport(const Song& song, const DecodedAudio& audio, double reference = 1.0) {
  std::printf("%-12s %9s %9s %9s %9s\n", "section", "start ms", "end ms", "rms dB", "peak dB");
  for (size_t s = 0; s < song.sections.size(); ++s) {
    const int64_t from = song.stepToSample(song.sections[s].startStep);
    const int64_t to = song.stepToSample(song.sectionEndStep(static_cast<int>(s)));
    const Levels l = measure(audio, from, to);
    const double peakDb = toDb(l.peak / reference), rmsDb = toDb(l.rms / reference);
    std::printf("%-12s %9d %9d %9.1f %9.1f\n", song.sections[s].name.c_str(),
                song.stepToMs(song.sections[s].startStep), song.stepToMs(song.sectionEndStep(static_cast<int>(s))),
                rmsDb, peakDb);
  }
  const Levels all = measure(audio, 0, audio.frames);
  std::printf("whole song: %lld frames, rms %.1f dB, peak %.2f dB, dc %.2e\n", static_cast<long long>(audio.frames),
              toDb(all.rms / reference), toDb(all.peak / reference), all.mean);
}

int solo(Song song, const std::string& name) {
  const int keep = song.findInstrument(name);
  if (keep < 0) {
    std::fprintf(stderr, "lumenhaven-synth: no instrument \"%s\"\n", name.c_str());
    return 1;
  }
  std::string error;
  StereoBuffer mix;
  if (!renderSong(song, mix, error, false)) {
    std::fprintf(stderr, "lumenhaven-synth: %s\n", error.c_str());
    return 1;
  }
  const double reference = peakOf(mix);
  for (size_t i = 0; i < song.instruments.size(); ++i)
    if (static_cast<int>(i) != keep) song.instruments[i].gain = 0.0f;
  StereoBuffer part;
  if (!renderSong(song, part, error, false)) {
    std::fprintf(stderr, "lumenhaven-synth: %s\n", error.c_str());
    return 1;
  }
  DecodedAudio audio;
  audio.sampleRate = Song::kSampleRate;
  audio.channels = 2;
  audio.frames = static_cast<int64_t>(part.frames());
  for (size_t i = 0; i < part.frames(); ++i) {
    audio.samples.push_back(part.left[i]);
    audio.samples.push_back(part.right[i]);
  }
  printReport(song, audio, reference);
  return 0;
}

bool writeAudio(const Song& song, const std::string& path, bool report, std::string& error) {
  StereoBuffer audio;
  if (!renderSong(song, audio, error)) return false;
  const uint32_t serial = static_cast<uint32_t>(mixSeed(song.seed, 0x4F676753u));
  for (int attempt = 0; attempt < 4; ++attempt) {
    if (!writeOggVorbis(path, audio, song.quality, serial, error)) return false;
    DecodedAudio decoded;
    if (!decodeAudio(path, decoded, error)) return false;
    if (decoded.frames != static_cast<int64_t>(audio.frames())) {
      error = path + ": decodes to " + std::to_string(decoded.frames) + " frames instead of " +
              std::to_string(audio.frames());
      return false;
    }
    const double peakDb = toDb(measure(decoded, 0, decoded.frames).peak);
    if (peakDb <= kPeakLimitDb) {
      if (report) printReport(song, decoded);
      return true;
    }
    // Encoding raised a peak over the limit: lower the whole mix by the excess
    // and a margin, and encode again.
    const float gain = static_cast<float>(std::pow(10.0, (kPeakLimitDb - peakDb - 0.1) / 20.0));
    for (size_t i = 0; i < audio.frames(); ++i) {
      audio.left[i] *= gain;
      audio.right[i] *= gain;
    }
  }
  error = path + ": the encoded peak stays above " + std::to_string(kPeakLimitDb) + " dBFS";
  return false;
}

// Leaves out of the generated section every trigger list and event whose
// name already stands in the hand-made part of the script, and every
// democonfig setting set there, and says so. Returns the script as it was
// ("" when there is none yet).
std::string keepHandMadeBlocks(const std::string& scriptPath, SyncData& sync) {
  std::ifstream in(scriptPath, std::ios::binary);
  if (!in) return "";
  std::ostringstream text;
  text << in.rdbuf();
  const std::string script = text.str();
  sync.handMadeSettings = handMadeSettings(script, "democonfig");
  for (const char* key : {"song", "endtime", "jumptime"}) {
    if (std::find(sync.handMadeSettings.begin(), sync.handMadeSettings.end(), key) != sync.handMadeSettings.end())
      std::printf("lumenhaven-synth: %s: keeping the hand-made democonfig %s; not generating it\n",
                  scriptPath.c_str(), key);
  }
  const std::vector<std::string> lists = handMadeBlockNames(script, "trigger");
  const std::vector<std::string> events = handMadeBlockNames(script, "event");
  const std::vector<std::string> deletedLists = deletedBlockNames(script, "trigger");
  const std::vector<std::string> deletedEvents = deletedBlockNames(script, "event");
  const auto kept = [](const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
  };
  std::vector<TriggerListOut> generatedLists;
  for (TriggerListOut& list : sync.lists) {
    if (kept(lists, list.name)) {
      std::printf("lumenhaven-synth: %s: keeping the hand-made trigger list %s; not generating it\n", scriptPath.c_str(),
                  list.name.c_str());
    } else if (kept(deletedLists, list.name)) {
      std::printf("lumenhaven-synth: %s: the trigger list %s was deleted by hand; not generating it\n", scriptPath.c_str(),
                  list.name.c_str());
    } else {
      generatedLists.push_back(std::move(list));
    }
  }
  sync.lists = std::move(generatedLists);
  std::vector<EventOut> generatedEvents;
  for (EventOut& event : sync.events) {
    if (kept(events, event.name)) {
      std::printf("lumenhaven-synth: %s: keeping the hand-made event %s; not generating it\n", scriptPath.c_str(),
                  event.name.c_str());
    } else if (kept(deletedEvents, event.name)) {
      std::printf("lumenhaven-synth: %s: the event %s was deleted by hand; not generating it\n", scriptPath.c_str(),
                  event.name.c_str());
    } else {
      generatedEvents.push_back(std::move(event));
    }
  }
  sync.events = std::move(generatedEvents);
  return script;
}

}  // namespace

int main(int argc, char** argv) {
  std::string songPath, audioDir, scriptPath, soloName, songName;
  bool audio = true, report = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      std::fputs("\n", stdout);
      std::fputs(kHelp, stdout);
      return 0;
    }
    if (arg == "--song-name" && i + 1 < argc) {
      songName = argv[++i];
    } else if ((arg == "--song" || arg == "--audio-dir" || arg == "--script" || arg == "--solo") && i + 1 < argc) {
      (arg == "--song" ? songPath : arg == "--audio-dir" ? audioDir : arg == "--script" ? scriptPath : soloName) =
          argv[++i];
    } else if (arg == "--no-audio") {
      audio = false;
    } else if (arg == "--report") {
      report = true;
    } else {
      return usage(("unknown or incomplete option " + arg).c_str());
    }
  }
  if (!soloName.empty() && !songPath.empty()) {
    Song song;
    std::string error;
    if (!loadSong(songPath, song, error)) {
      std::fprintf(stderr, "lumenhaven-synth: %s\n", error.c_str());
      return 1;
    }
    return solo(song, soloName);
  }
  if (songPath.empty() || scriptPath.empty() || (audio && audioDir.empty()))
    return usage("--song, --script and (unless --no-audio) --audio-dir are needed");

  Song song;
  std::string error;
  if (!loadSong(songPath, song, error)) {
    std::fprintf(stderr, "lumenhaven-synth: %s\n", error.c_str());
    return 1;
  }
  const std::vector<Note> notes = expandNotes(song);
  SyncData sync;
  if (!deriveSync(song, notes, sync, error)) {
    std::fprintf(stderr, "lumenhaven-synth: %s: %s\n", songPath.c_str(), error.c_str());
    return 1;
  }
  // The music first: a song that fails to render leaves the script as it was.
  if (audio && !writeAudio(song, audioDir + "/" + song.output, report, error)) {
    std::fprintf(stderr, "lumenhaven-synth: %s\n", error.c_str());
    return 1;
  }
  // The comment over the generated part names the song as the caller's
  // run.sh knows it (from the repository's root), and that run.sh.
  if (!songName.empty()) {
    sync.songFile = songName;
    const size_t slash = songName.find_last_of('/');
    sync.runScript = (slash == std::string::npos ? std::string() : songName.substr(0, slash + 1)) + "run.sh";
  }
  const std::string before = keepHandMadeBlocks(scriptPath, sync);
  const std::string body = formatSync(sync);
  if (!updateScriptFile(scriptPath, body, error)) {
    std::fprintf(stderr, "lumenhaven-synth: %s\n", error.c_str());
    return 1;
  }
  std::string oldBody;
  const bool hadSection = extractGenerated(before, oldBody);
  std::printf("lumenhaven-synth: %s: %s\n", scriptPath.c_str(),
              describeGeneratedChange(oldBody, hadSection, body).c_str());
  return 0;
}
