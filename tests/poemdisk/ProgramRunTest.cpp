// The real program playing the poem disk under an X server (scripts/test
// starts Xvfb; ctest sets ALSOFT_DRIVERS=null), in a fresh folder whose data
// folder is the repository's.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/ProgramRun.h"
#include "support/TempFolder.h"

namespace {

// Run options with separateErrors set, so run.errors comes apart from run.log and both can be
// printed when the exit status fails.
const RunOptions separated = [] {
  RunOptions options;
  options.separateErrors = true;
  return options;
}();

// Each piece must appear in the log after the one before it.
void expectInOrder(const std::string& log, const std::vector<std::string>& pieces) {
  // Each search starts just past the previous match, so pieces must appear in the given order
  // without overlapping; a failed ASSERT here returns only from this helper, and the test goes on.
  size_t at = 0;
  for (const std::string& piece : pieces) {
    const size_t found = log.find(piece, at);
    ASSERT_NE(found, std::string::npos) << "missing or out of order: \"" << piece << "\"\n" << log;
    at = found + piece.size();
  }
}

TEST(PoemDiskProgram, PlaysTheShippedDiskForFourHundredFrames) {
  // Skipped where the environment names no X display.
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";
  TempFolder folder{"lh-poemdisk"};
  // The repository's data folder is linked into the fresh folder, so the program reads the shipped
  // script, poems, fonts and songs.
  std::filesystem::create_directory_symlink(std::filesystem::path(LH_SOURCE_DIR) / "data", folder.path() / "data");
  const RunResult run = runProgram(folder.path(), "--poemdisk --no-dialog --windowed --mode 1024x768 --frames 400", separated);
  ASSERT_EQ(run.exitStatus, 0) << run.errors << run.log;
  // The script, its songs and its poems are read before the window and GL start, and the first
  // song is requested only after the audio init line.
  expectInOrder(run.log, {
                             "initializing poem disk\n",
                             "loading script data/poemdisk.txt\n",
                             "reading song info: \n",
                             "    title = Lanterns Over Still Water\n",
                             "adding song Lanterns Over Still Water to index 0\n",
                             "reading poem: \n",
                             "    title = Ozymandias\n",
                             "reading text data\\poems\\ozymandias.txt\n",
                             "window created, starting up openGL\n",
                             "FMOD init successful\n",
                             "requesting song Lanterns Over Still Water with filename lanterns.ogg\n",
                         });
  // Any of these messages would mean a song, file, script line or font failed to load, even when
  // the exit status is 0.
  EXPECT_EQ(run.log.find("Jukebox init error"), std::string::npos) << run.log;
  EXPECT_EQ(run.log.find("Cannot load sound stream"), std::string::npos) << run.log;
  EXPECT_EQ(run.log.find("Could not open file"), std::string::npos) << run.log;
  EXPECT_EQ(run.log.find("parse error"), std::string::npos) << run.log;
  EXPECT_EQ(run.log.find("Cannot find font"), std::string::npos) << run.log;
}

TEST(PoemDiskProgram, ReadsTheScriptNamedAfterTheOptionAndSurvivesAMissingSong) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";
  TempFolder folder{"lh-poemdisk"};
  // A one-song script whose audio file is never written.
  folder.write("mine.txt", "songinfo\n{\n  title = Nothing\n  filename = nothing.ogg\n  composer = x\n}\n");
  // The fonts and their page, nothing else of the shipped data.
  folder.write("data/graphics/testi_0.png",
               readFile(std::filesystem::path(LH_SOURCE_DIR) / "data/graphics/testi_0.png"));
  folder.write("data/fonts/testi.fnt", readFile(std::filesystem::path(LH_SOURCE_DIR) / "data/fonts/testi.fnt"));
  const RunResult run = runProgram(folder.path(), "--poemdisk mine.txt --no-dialog --windowed --mode 640x480 --frames 20", separated);
  ASSERT_EQ(run.exitStatus, 0) << run.errors << run.log;
  // The script named after --poemdisk is the one loaded, and a song that cannot be loaded is
  // logged while the run still exits with status 0.
  expectInOrder(run.log, {
                             "initializing poem disk\n",
                             "loading script mine.txt\n",
                             "requesting song Nothing with filename nothing.ogg\n",
                             "Cannot load sound stream data\\audio\\nothing.ogg\n",
                         });
}

}  // namespace
