// A list edited in the music view and saved out of the generated section
// survives the next run of the music tool: the tool keeps the hand-made
// block, leaves the name out of its section and says so. An event of the
// section deleted in the music view stays deleted likewise.
#ifdef LH_HAVE_SYNTH

#include <gtest/gtest.h>

#include <string>

#include "ScriptSection.h"
#include "script/Params.h"
#include "script/ScriptLoader.h"
#include "script/SyncScriptWriter.h"
#include "support/NullProduction.h"
#include "support/TempFolder.h"
#include "support/TextFiles.h"
#include "sync/SyncEdit.h"
#include "sync/SyncManager.h"

using democore::SyncEdit;
using democore::SyncKind;
using democore::SyncManager;

namespace {

// Interprets a script text into a fresh NullProduction, reading it first and then running it. The
// results land in the SyncManager and Params singletons, which each test clears itself.
void load(const std::string& text) {
  NullProduction demo(democore::kDemoProduction);
  ScriptLoader loader;
  loader.readText(text);
  loader.interpret(&demo);
}

TEST(SynthKeepsHandMade, NamesOutsideTheSectionAreFoundAsTheReaderFindsThem) {
  // The names cover a plain block (a), a commented-out line (b), a block comment (c), an indented
  // line with a tab and no braces (d), an event (e), a block inside the generated markers (f) and
  // one after them (g). The expectations below keep only a and g as triggers and e as the event.
  const std::string script = std::string("trigger a\n{\n}\n# trigger b\n/*\ntrigger c\n*/\n  trigger\td\n") +
                             "event e\n{\n}\n" + synth::kBeginMarker + "\ntrigger f\n{\n}\n" + synth::kEndMarker +
                             "\ntrigger g\n{\n}\n";
  EXPECT_EQ(synth::handMadeBlockNames(script, "trigger"), (std::vector<std::string>{"a", "g"}));
  EXPECT_EQ(synth::handMadeBlockNames(script, "event"), (std::vector<std::string>{"e"}));
}

// Adds a trigger to the shipped heartbeat list and saves. Then runs the synth tool and checks that
// the saved list survives while the generated section drops it.
TEST(SynthKeepsHandMade, TheToolKeepsAListMovedOutBySaving) {
  TempFolder folder("lh-synthkeep");
  const std::string shipped = readFile(std::string(LH_SOURCE_DIR) + "/data/script.txt");
  ASSERT_FALSE(shipped.empty());
  load(shipped);
  ASSERT_NE(SyncManager::instance().findTriggerList("heartbeat"), nullptr);
  SyncEdit edit;
  edit.setMusicEnd(222000);
  ASSERT_TRUE(edit.addTrigger("heartbeat", 1000, true));
  std::string saved, error;
  // Only the blocks the edit changed are rewritten into the shipped text; the next steps check
  // that the edited list now sits before the begin marker.
  ASSERT_TRUE(syncscript::rewriteSyncBlocks(shipped, edit.changedBlocks(), saved, error)) << error;
  const std::string path = folder.write("script.txt", saved);
  // Everything before the begin marker counts as hand-made. If the marker were absent, find gives
  // npos and substr keeps the whole text.
  std::string handMade = saved.substr(0, saved.find(synth::kBeginMarker));
  // The new trigger at time 1000 must appear as the first line of the list body.
  ASSERT_NE(handMade.find("trigger heartbeat\n{\n1000 300 0.3\n"), std::string::npos);

  int status = -1;
  // The tool runs without audio against the repository song. The 2>&1 folds its error stream into
  // the captured output, so the messages it prints can be searched below.
  const std::string output =
      runCommand(std::string("\"") + LH_SYNTH_TOOL + "\" --no-audio --song \"" + LH_SOURCE_DIR +
                     "/tools/synth/song.txt\" --script \"" + path + "\" 2>&1",
                 &status);
  ASSERT_EQ(status, 0) << output;
  EXPECT_NE(output.find("keeping the hand-made trigger list heartbeat"), std::string::npos) << output;
  const std::string after = readFile(path);
  // The hand-made part is byte for byte what was saved, and the section no
  // longer holds the list.
  EXPECT_EQ(after.substr(0, handMade.size()), handMade);
  std::string section;
  ASSERT_TRUE(synth::extractGenerated(after, section));
  EXPECT_EQ(section.find("trigger heartbeat"), std::string::npos);
  EXPECT_NE(section.find("trigger "), std::string::npos);  // the other lists are still generated
  // Reloading the rewritten file shows that the loader sees the kept list, with its first trigger
  // still at 1000.
  load(after);
  EXPECT_EQ(SyncManager::instance().findTriggerList("heartbeat")->triggers[0].time, 1000);
  // Clearing both singletons keeps this test's lists and parameters out of the tests that follow.
  SyncManager::instance().clear();
  Params::instance().reset();
}

// Deletes the fadein event in the edit model and saves. Then checks that the tool reports the
// event as deleted by hand and does not generate it again.
TEST(SynthKeepsHandMade, AnEventDeletedBySavingIsNotGeneratedAgain) {
  TempFolder folder("lh-synthkeep");
  const std::string shipped = readFile(std::string(LH_SOURCE_DIR) + "/data/script.txt");
  std::string shippedSection;
  // The shipped generated section must hold fadein at the start, or the deletion check below would
  // prove nothing.
  ASSERT_TRUE(synth::extractGenerated(shipped, shippedSection));
  ASSERT_NE(shippedSection.find("event fadein\n"), std::string::npos);
  load(shipped);
  SyncEdit edit;
  edit.setMusicEnd(222000);
  edit.select({SyncKind::Event, "fadein", 0}, false);
  ASSERT_TRUE(edit.deleteSelection());
  std::string saved, error;
  ASSERT_TRUE(syncscript::rewriteSyncBlocks(shipped, edit.changedBlocks(), saved, error)) << error;
  const std::string path = folder.write("script.txt", saved);
  // The saved text carries a record of the deletion; deletedBlockNames reads it back for the event
  // kind, and the tool relies on that record.
  EXPECT_EQ(synth::deletedBlockNames(saved, "event"), std::vector<std::string>{"fadein"});

  int status = -1;
  const std::string output =
      runCommand(std::string("\"") + LH_SYNTH_TOOL + "\" --no-audio --song \"" + LH_SOURCE_DIR +
                     "/tools/synth/song.txt\" --script \"" + path + "\" 2>&1",
                 &status);
  ASSERT_EQ(status, 0) << output;
  EXPECT_NE(output.find("the event fadein was deleted by hand"), std::string::npos) << output;
  const std::string after = readFile(path);
  std::string section;
  ASSERT_TRUE(synth::extractGenerated(after, section));
  EXPECT_EQ(section.find("event fadein\n"), std::string::npos);
  EXPECT_NE(section.find("event "), std::string::npos);  // the other events are still generated
  // Clearing before the reload keeps the fadein registered by the earlier load of the shipped
  // script from answering the null check.
  SyncManager::instance().clear();
  Params::instance().reset();
  load(after);
  EXPECT_EQ(SyncManager::instance().findEvent("fadein"), nullptr);
  SyncManager::instance().clear();
  Params::instance().reset();
}

}  // namespace

#endif
