// The real program playing the poem disk under an X server (scripts/test
// starts Xvfb; ctest sets ALSOFT_DRIVERS=null), in a fresh folder whose data
// folder is the repository's.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "PoemDiskTestSupport.h"

namespace {

struct ProgramRun {
  int status = -1;
  std::string log;
  std::string err;
};

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

ProgramRun runProgram(const WorkFolder& folder, const std::string& args) {
  const std::string command = "cd '" + folder.path().string() + "' && '" + LH_BINARY_PATH + "' " + args +
                              " > stdout.txt 2> stderr.txt";
  ProgramRun run;
  const int raw = std::system(command.c_str());
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.log = readFile(folder.path() / "log.txt");
  run.err = readFile(folder.path() / "stderr.txt");
  return run;
}

// Each piece must appear in the log after the one before it.
void expectInOrder(const std::string& log, const std::vector<std::string>& pieces) {
  size_t at = 0;
  for (const std::string& piece : pieces) {
    const size_t found = log.find(piece, at);
    ASSERT_NE(found, std::string::npos) << "missing or out of order: \"" << piece << "\"\n" << log;
    at = found + piece.size();
  }
}

TEST(PoemDiskProgram, PlaysTheShippedDiskForFourHundredFrames) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";
  WorkFolder folder;
  std::filesystem::create_directory_symlink(std::filesystem::path(LH_SOURCE_DIR) / "data", folder.path() / "data");
  const ProgramRun run = runProgram(folder, "--poemdisk --no-dialog --windowed --mode 1024x768 --frames 400");
  ASSERT_EQ(run.status, 0) << run.err << run.log;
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
  EXPECT_EQ(run.log.find("Jukebox init error"), std::string::npos) << run.log;
  EXPECT_EQ(run.log.find("Cannot load sound stream"), std::string::npos) << run.log;
  EXPECT_EQ(run.log.find("Could not open file"), std::string::npos) << run.log;
  EXPECT_EQ(run.log.find("parse error"), std::string::npos) << run.log;
  EXPECT_EQ(run.log.find("Cannot find font"), std::string::npos) << run.log;
}

TEST(PoemDiskProgram, ReadsTheScriptNamedAfterTheOptionAndSurvivesAMissingSong) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";
  WorkFolder folder;
  folder.write("mine.txt", "songinfo\n{\n  title = Nothing\n  filename = nothing.ogg\n  composer = x\n}\n");
  // The fonts and their page, nothing else of the shipped data.
  folder.write("data/graphics/testi_0.png",
               readFile(std::filesystem::path(LH_SOURCE_DIR) / "data/graphics/testi_0.png"));
  folder.write("data/fonts/testi.fnt", readFile(std::filesystem::path(LH_SOURCE_DIR) / "data/fonts/testi.fnt"));
  const ProgramRun run = runProgram(folder, "--poemdisk mine.txt --no-dialog --windowed --mode 640x480 --frames 20");
  ASSERT_EQ(run.status, 0) << run.err << run.log;
  expectInOrder(run.log, {
                             "initializing poem disk\n",
                             "loading script mine.txt\n",
                             "requesting song Nothing with filename nothing.ogg\n",
                             "Cannot load sound stream data\\audio\\nothing.ogg\n",
                         });
}

}  // namespace
