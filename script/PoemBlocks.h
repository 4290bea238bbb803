#pragma once
// Readers of the poem-disk blocks (production type 3): songinfo and poem.
// Their lines keep their case. Each finished record goes to the production
// when it is a PoemReceiver.

#include <string>
#include <vector>

class ScriptLoader;

void readSongInfoBlock(ScriptLoader& loader, const std::vector<std::string>& header);
void readPoemBlock(ScriptLoader& loader, const std::vector<std::string>& header);
