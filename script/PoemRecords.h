#pragma once
// The records the songinfo and poem blocks deliver to the poem-disk
// production, and the hook through which it receives them. A production
// that wants these blocks derives from PoemReceiver as well as from
// DemoContext (with production type 3); the loader hands each finished
// record to it.

#include <map>
#include <string>
#include <vector>

// One song of the jukebox.
struct SongInfo {
  std::string title;
  std::string filename;
  std::string composer;
};

// How one word of a poem is shown: its depth, alpha and colour.
struct WordStyle {
  float z = 0.0f;
  float alpha = 1.0f;
  float color[3] = {1.0f, 1.0f, 1.0f};
};

struct Poem {
  std::string title;
  std::string filename;
  std::map<std::string, WordStyle> wordStyles;  // by the exact word text
  std::vector<std::string> lines;               // the text, case kept

  // The folder of the poem texts; the file name follows it.
  static const char* const kFolder;
  // Logs "reading text " and the path, then reads the lines of
  // "data\poems\" + filename. False (and no lines) when the file is missing.
  bool readText();
};

class PoemReceiver {
 public:
  virtual ~PoemReceiver() = default;
  virtual void addSongInfo(const SongInfo& song) = 0;
  virtual void addPoem(const Poem& poem) = 0;
};
