#pragma once
// MusicWindow: the production's sync data against its music, for timing
// work (view 4). Over a time axis around the current demo time it shows the
// music's waveform, the beat grid of the script's tempo (bars stronger than
// beats), the timeline entries, the end and jump markers, and one lane per
// event and per trigger list with its name in a column at the left: events
// as spans, triggers as ticks as tall as their power.
//
// Input, with the mouse in the time area: a left click or drag moves the
// demo time to the time under the mouse (through the host, music and clock
// together) and puts the now line there; the wheel zooms about the mouse; a
// right click puts the now line back in the middle. The wheel over the name
// column scrolls the lanes when they do not all fit.
//
// The waveform's columns are computed once per zoom level and kept (see
// WaveformCache), so a frame only draws. Beats, events and trigger lists are
// read from the sync manager every frame, as the timeline window reads them.

#include <optional>
#include <vector>

#include "gui/GUIWindow.h"
#include "gui/MusicView.h"

namespace demogui {

class SyncEditInput;

class MusicWindow : public GUIWindow {
 public:
  void draw() override;
  void createControls() override;
  bool update() override;

  void onLeftPressed() override;
  void onLeftHeld() override;
  void onLeftReleased() override;
  void onRightPressed() override;
  void onWheel() override;
  void onDialogResult(const std::string& id, const DialogAnswer& answer) override;

  // The time axis as it stands now (the current demo time at the now line).
  TimeAxis axis() const;
  int msPerPixel() const;
  // The pixels of the time area: from timeLeft() to timeRight(), inclusive.
  int timeLeft() const { return x + kNameWidth; }
  int timeRight() const { return x + width - 2; }
  // The waveform's columns as computed so far (tests look at the cache).
  const WaveformCache& waveform() const { return waveform_; }

  static constexpr int kNameWidth = 150;
  // Milliseconds per pixel, finest first; the window starts at kStartZoom.
  static constexpr int kZoomLevels[] = {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000};
  static constexpr int kStartZoom = 4;

 private:
  bool inTimeArea(int px, int py) const;
  void seekUnderMouse();
  // The sync editor's part of a frame (gui/SyncEditInput.h); true when it
  // took a key.
  bool editSyncFrame(int mx, int my);
  // The manager's sync editor (the window belongs to a manager).
  SyncEditInput& syncEditor() const;
  void drawWaveform(const TimeAxis& timeAxis, int top, int bottom);

  // The steps of draw, in order (Frame: what one frame is drawn from).
  struct Frame;
  void layOutBands(Frame& frame) const;
  void readSync(Frame& frame) const;
  void placeLanes(Frame& frame);
  void drawLaneNames(const Frame& frame) const;
  void drawBeatGrid(const Frame& frame) const;
  void drawMusicBand(const Frame& frame);
  void drawTimelineEntries(const Frame& frame, const std::optional<GuiTimeline>& timeline) const;
  void drawEventLane(const Frame& frame, const Lane& lane) const;
  void drawTriggerLane(const Frame& frame, const Lane& lane) const;
  void drawMarkers(const Frame& frame, const std::optional<GuiTimeline>& timeline) const;

  int zoom_ = kStartZoom;
  int nowOffset_ = -1;  // the now line's pixel in the time area; -1: the middle
  int firstLane_ = 0;
  bool nameColumnScrolls_ = false;
  bool dragging_ = false;
  WaveformCache waveform_;
  std::vector<WaveColumn> columns_;
};

}  // namespace demogui
