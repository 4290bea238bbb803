#pragma once
// Readers of the production blocks of the demo (production type 1):
// democonfig (system switches, song, end and jump time) and timeline (scenes
// on the timeline), delivered to the loader's production sink, and the sync
// blocks bpm, trigger and event, stored in the sync manager. Each is called
// with the header tokens (case kept) after the loader handed out the header
// line.

#include <string>
#include <vector>

class ScriptLoader;

void readDemoConfigBlock(ScriptLoader& loader, const std::vector<std::string>& header);
void readTimelineBlock(ScriptLoader& loader, const std::vector<std::string>& header);
void readBpmBlock(ScriptLoader& loader, const std::vector<std::string>& header);
void readTriggerBlock(ScriptLoader& loader, const std::vector<std::string>& header);
void readEventBlock(ScriptLoader& loader, const std::vector<std::string>& header);
