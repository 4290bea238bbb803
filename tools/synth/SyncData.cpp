/*
 * Derives the demo's sync data from a parsed song and its expanded notes, then writes it as script
 * text. deriveSync fills the settings, a scene timeline from section ranges, trigger lists and
 * events; formatSync only prints what it is given. Each trigger rule adds candidates to its list's
 * pool, and finish sorts them, merges those of one moment and applies cutting. deriveSync resets
 * the whole SyncData first, so songFile, runScript and handMadeSettings must be set after it and
 * before formatSync.
 */
#include "SyncData.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace synth {

namespace {

// The cutting flag travels with each trigger because merging can combine triggers from different
// rules, and the merged trigger keeps the flag if any of them had it.
struct Candidate {
  TriggerOut trigger;
  bool noOverlap = false;
};

// The section a grid step falls in (the last one starting at or before it).
int sectionAt(const Song& song, int step) {
  // Scans every section and keeps the last one that qualifies, so a step before every section
  // start, or a song without sections, gives section 0.
  int found = 0;
  for (size_t s = 0; s < song.sections.size(); ++s)
    if (song.sections[s].startStep <= step) found = static_cast<int>(s);
  return found;
}

bool inSections(const TriggerRule& rule, int section) {
  return rule.sections.empty() ||
         std::find(rule.sections.begin(), rule.sections.end(), section) != rule.sections.end();
}

// Shortest text that reads back as the same float: powers are written as
// 0.5 or 1, never as 0.500000.
std::string formatNumber(double value) {
  // Rounds to three decimals, then strips trailing zeros and the dot: 0.5 gives "0.500", then
  // "0.5"; 1 gives "1.000", then "1"; -0.0004 gives "-0.000", then "-0", then "0".
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", value);
  std::string s = text;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s == "-0" ? "0" : s;
}

// Builds the comment written above a list, such as "from bass notes, kick note ends in intro, 120
// ms, power 0.5 x velocity".
std::string describeRule(const Song& song, const TriggerRule& rule) {
  std::string text = "from";
  for (const TriggerSource& source : rule.sources) {
    if (source.kind == TriggerSource::SectionStart) text += " section changes";
    else if (source.kind == TriggerSource::NoteEnd) text += " " + song.instruments[source.instrument].name + " note ends";
    else text += " " + song.instruments[source.instrument].name + " notes";
    text += ",";
  }
  // Drops the comma after the last source.
  text.pop_back();
  if (!rule.sections.empty()) {
    text += " in";
    for (int s : rule.sections) text += " " + song.sections[s].name;
  }
  text += ", " + std::to_string(rule.lengthMs) + " ms, power " + formatNumber(rule.power);
  if (rule.velocity) text += " x velocity";
  if (rule.noOverlap) text += ", cut at the next";
  return text;
}

// Trigger times come from each note's grid step, rounded to milliseconds. The section filter tests
// the section the trigger falls in, not the section the note started in.
void collect(const Song& song, const std::vector<Note>& notes, const TriggerRule& rule, std::vector<Candidate>& out) {
  auto add = [&](int step, float velocity) {
    if (!inSections(rule, sectionAt(song, step))) return;
    Candidate c;
    c.trigger.time = song.stepToMs(step);
    c.trigger.length = rule.lengthMs;
    c.trigger.power = rule.power * (rule.velocity ? velocity : 1.0f);
    c.noOverlap = rule.noOverlap;
    out.push_back(c);
  };
  for (const TriggerSource& source : rule.sources) {
    if (source.kind == TriggerSource::SectionStart) {
      // Starts at 1 because the first section's start is not a change.
      for (size_t s = 1; s < song.sections.size(); ++s) add(song.sections[s].startStep, 1.0f);
      continue;
    }
    for (const Note& note : notes) {
      if (note.instrument != source.instrument) continue;
      const int step = source.kind == TriggerSource::NoteEnd ? note.startStep + note.lengthSteps : note.startStep;
      // A note ending at or past the song's end gives no NoteEnd trigger.
      if (step < song.lengthSteps()) add(step, note.velocity);
    }
  }
}

// Sorts by time, merges triggers of one moment (a chord, a hit on a section
// change) into one with the larger power and length, then shortens the
// triggers that must not overlap the next.
std::vector<TriggerOut> finish(std::vector<Candidate> candidates) {
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& a, const Candidate& b) { return a.trigger.time < b.trigger.time; });
  std::vector<Candidate> merged;
  for (const Candidate& c : candidates) {
    // Equality is tested on rounded milliseconds, so two steps that round to the same millisecond
    // also merge.
    if (!merged.empty() && merged.back().trigger.time == c.trigger.time) {
      Candidate& m = merged.back();
      m.trigger.power = std::max(m.trigger.power, c.trigger.power);
      m.trigger.length = std::max(m.trigger.length, c.trigger.length);
      m.noOverlap = m.noOverlap || c.noOverlap;
    } else {
      merged.push_back(c);
    }
  }
  std::vector<TriggerOut> out;
  for (size_t i = 0; i < merged.size(); ++i) {
    TriggerOut t = merged[i].trigger;
    // For example, a trigger at 1000 ms lasting 300 ms, followed by one at 1200 ms, is cut to 200
    // ms. The last trigger keeps its length.
    if (merged[i].noOverlap && i + 1 < merged.size())
      t.length = std::min(t.length, merged[i + 1].trigger.time - t.time);
    out.push_back(t);
  }
  return out;
}

}  // namespace

bool deriveSync(const Song& song, const std::vector<Note>& notes, SyncData& out, std::string& error) {
  out = SyncData();
  out.song = song.output;
  out.endTime = song.lengthMs();
  // 0 when the song names no jump section.
  out.jumpTime = song.jumpSection >= 0 ? song.stepToMs(song.sections[song.jumpSection].startStep) : 0;
  out.bpm = song.tempo;
  out.beatName = song.beatName;

  for (const SceneRule& scene : song.scenes) {
    TimelineOut entry;
    entry.scene = scene.key;
    entry.start = song.stepToMs(song.sections[scene.firstSection].startStep);
    // A scene reaching the final section ends at the music's end time rather than at a section
    // boundary.
    const bool last = scene.lastSection + 1 == static_cast<int>(song.sections.size());
    entry.end = last ? out.endTime : song.stepToMs(song.sectionEndStep(scene.lastSection));
    entry.priority = scene.priority;
    out.timeline.push_back(entry);
  }

  // Rules naming the same list add to one list, in the order lists first appear.
  std::vector<std::vector<Candidate>> candidates;
  for (const TriggerRule& rule : song.triggers) {
    // lists and candidates share indices. A rule naming an existing list appends its description
    // to that list's origin.
    size_t index = 0;
    while (index < out.lists.size() && out.lists[index].name != rule.list) ++index;
    if (index == out.lists.size()) {
      out.lists.push_back({rule.list, describeRule(song, rule), {}});
      candidates.emplace_back();
    } else {
      out.lists[index].origin += "; " + describeRule(song, rule);
    }
    collect(song, notes, rule, candidates[index]);
  }
  for (size_t i = 0; i < out.lists.size(); ++i) {
    out.lists[i].triggers = finish(candidates[i]);
    // An empty list is treated as an error, not written out.
    if (out.lists[i].triggers.empty()) {
      error = "trigger list \"" + out.lists[i].name + "\" gets no trigger from its sources";
      return false;
    }
  }

  for (const EventRule& rule : song.events) {
    int spanStart, spanEnd;
    std::string where;
    if (rule.section >= 0) {
      spanStart = song.sections[rule.section].startStep;
      spanEnd = song.sectionEndStep(rule.section);
      where = "section " + song.sections[rule.section].name;
    } else {
      // index counts only the placements of this pattern, zero-based, in placement order.
      int seen = 0;
      spanStart = spanEnd = 0;
      for (const Placement& p : song.placements) {
        if (p.pattern != rule.pattern) continue;
        if (seen++ == rule.index) {
          spanStart = p.startStep;
          spanEnd = p.startStep + p.lengthSteps;
          break;
        }
      }
      where = "play " + std::to_string(rule.index) + " of " + song.patterns[rule.pattern].name;
    }
    // Beats convert to grid steps at four per beat, so startBeats 2 starts 8 steps into the span.
    const double start = spanStart + rule.startBeats * Song::kStepsPerBeat;
    const double end = rule.lengthBeats >= 0 ? start + rule.lengthBeats * Song::kStepsPerBeat : spanEnd;
    EventOut event;
    event.name = rule.name;
    event.time = song.stepToMs(start);
    // The length is the difference of the two rounded times, so time plus length lands exactly on
    // the rounded end.
    event.length = song.stepToMs(end) - event.time;
    event.origin = where + ", beat " + formatNumber(rule.startBeats) + " for " +
                   formatNumber((end - start) / Song::kStepsPerBeat) + " beats";
    if (event.time + event.length > out.endTime) {
      error = "event \"" + rule.name + "\" ends after the music";
      return false;
    }
    out.events.push_back(event);
  }
  return true;
}

std::string formatSync(const SyncData& sync) {
  std::ostringstream s;
  s << "# Derived from " << sync.songFile << ": edit the song and run " << sync.runScript << ".\n";
  // A setting listed as hand-made is left out. When all three are, the democonfig block is omitted
  // entirely.
  const auto handMade = [&](const char* key) {
    return std::find(sync.handMadeSettings.begin(), sync.handMadeSettings.end(), key) != sync.handMadeSettings.end();
  };
  std::ostringstream settings;
  if (!handMade("song")) settings << "song = " << sync.song << "\n";
  if (!handMade("endtime")) settings << "endtime = " << sync.endTime << "\n";
  if (!handMade("jumptime")) settings << "jumptime = " << sync.jumpTime << "\n";
  if (!settings.str().empty()) s << "democonfig\n{\n" << settings.str() << "}\n\n";
  s << "# scene, start, end, priority\n";
  s << "timeline\n{\n";
  for (const TimelineOut& entry : sync.timeline)
    s << entry.scene << " " << entry.start << " " << entry.end << " " << entry.priority << "\n";
  s << "}\n\n";
  s << "bpm " << sync.beatName << "\n{\n";
  s << "bpm = " << formatNumber(sync.bpm) << "\n";
  s << "offset = 0\n";
  s << "}\n";
  for (const TriggerListOut& list : sync.lists) {
    s << "\n# " << list.name << ": " << list.origin << "\n";
    s << "trigger " << list.name << "\n{\n";
    for (const TriggerOut& t : list.triggers)
      s << t.time << " " << t.length << " " << formatNumber(t.power) << "\n";
    s << "}\n";
  }
  for (const EventOut& event : sync.events) {
    s << "\n# " << event.name << ": " << event.origin << "\n";
    s << "event " << event.name << "\n{\n";
    s << "time = " << event.time << "\n";
    s << "length = " << event.length << "\n";
    s << "}\n";
  }
  return s.str();
}

}  // namespace synth
