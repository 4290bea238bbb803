// Writing edited trigger lists and events back into the production script:
// nothing changes without an edit, an edit changes only its own lines, a
// block of the generated section moves out of it, and a failed save keeps
// both the file and the edits.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "script/Params.h"
#include "script/ScriptLoader.h"
#include "script/SyncScriptWriter.h"
#include "support/NullProduction.h"
#include "support/TempFolder.h"
#include "support/TextFiles.h"
#include "sync/SyncEdit.h"
#include "sync/SyncManager.h"

using democore::Event;
using democore::SyncBlockState;
using democore::SyncEdit;
using democore::SyncItem;
using democore::SyncKind;
using democore::SyncManager;
using democore::Trigger;
using democore::TriggerList;

namespace {

const std::string kBegin = std::string(syncscript::kGeneratedBegin) + "\n";
const std::string kEnd = std::string(syncscript::kGeneratedEnd) + "\n";

class SyncScriptWriterTest : public ::testing::Test {
 protected:
  void TearDown() override {
    SyncManager::instance().clear();
    Params::instance().reset();
  }
  // Reads script text into the sync manager as the engine does.
  static void load(const std::string& text) {
    NullProduction demo(democore::kDemoProduction);
    ScriptLoader loader;
    loader.readText(text);
    loader.interpret(&demo);
  }
  // Every list and event the manager holds, as the editor hands them over.
  static std::vector<SyncBlockState> everything() {
    std::vector<SyncBlockState> all;
    std::vector<TriggerList> lists;
    std::vector<Event> events;
    SyncManager::instance().allTriggerLists(lists);
    SyncManager::instance().allEvents(events);
    for (const TriggerList& list : lists) all.push_back({SyncKind::Trigger, list.name, true, list, {}});
    for (const Event& event : events) all.push_back({SyncKind::Event, event.name, true, {}, event});
    return all;
  }
  static std::string rewrite(const std::string& text, const std::vector<SyncBlockState>& blocks) {
    std::string out, error;
    EXPECT_TRUE(syncscript::rewriteSyncBlocks(text, blocks, out, error)) << error;
    return out;
  }
  static SyncBlockState triggers(const std::string& name, const std::vector<Trigger>& list) {
    SyncBlockState state{SyncKind::Trigger, name, true, {}, {}};
    state.list.addAll(list);
    return state;
  }
  static SyncBlockState event(const std::string& name, int time, int length) {
    SyncBlockState state{SyncKind::Event, name, true, {}, {}};
    state.event.time = time;
    state.event.length = length;
    return state;
  }
};

TEST_F(SyncScriptWriterTest, TheShippedScriptIsWrittenBackByteForByteWithoutAnEdit) {
  const std::string script = readFile(std::string(LH_SOURCE_DIR) + "/data/script.txt");
  ASSERT_FALSE(script.empty());
  load(script);
  const std::vector<SyncBlockState> all = everything();
  ASSERT_GT(all.size(), 3u);
  EXPECT_TRUE(rewrite(script, all) == script);
}

// A script with everything the writer must leave alone: comments of both
// kinds, a comment inside the block, odd spacing, a power written as "1.0",
// an earlier block of the same name, another list, and Windows line ends in
// one case.
const char* const kHandMade =
    "# my notes\n"
    "namespace scene\n"
    "{\n"
    "float speed = 2\n"
    "}\n"
    "\n"
    "trigger hits\n"
    "{\n"
    "500 100\n"
    "}\n"
    "/* an old try\n"
    "trigger hits\n"
    "*/\n"
    "trigger hits\n"
    "{\n"
    "  1000   300\n"
    "# the drop\n"
    "  2000 200 0.5\n"
    "  4000 100 1.0\n"
    "}\n"
    "\n"
    "trigger other\n"
    "{\n"
    "10 20\n"
    "}\n"
    "event glow\n"
    "{\n"
    "    time = 3000   ; start\n"
    "    length = 1000\n"
    "}\n";

TEST_F(SyncScriptWriterTest, EditsChangeOnlyTheirOwnLines) {
  const std::string base = kHandMade;
  const auto replace = [](std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
  };
  const struct {
    const char* name;
    std::vector<SyncBlockState> blocks;
    std::string expected;
  } cases[] = {
      {"no change at all", {triggers("hits", {{1000, 300, 1}, {2000, 200, 0.5f}, {4000, 100, 1}}), event("glow", 3000, 1000)},
       base},
      {"one trigger moved: only its line, its indent kept",
       {triggers("hits", {{1000, 300, 1}, {2500, 200, 0.5f}, {4000, 100, 1}})},
       replace(base, "  2000 200 0.5\n", "  2500 200 0.5\n")},
      {"a trigger added: after the last, and the list re-sorted into the lines",
       {triggers("hits", {{1000, 300, 1}, {1500, 300, 0.25f}, {2000, 200, 0.5f}, {4000, 100, 1}})},
       replace(base, "  2000 200 0.5\n  4000 100 1.0\n", "  1500 300 0.25\n  2000 200 0.5\n  4000 100\n")},
      {"a trigger deleted: the last line goes",
       {triggers("hits", {{1000, 300, 1}, {4000, 100, 1}})},
       replace(base, "  2000 200 0.5\n  4000 100 1.0\n", "  4000 100\n")},
      {"every trigger deleted: an empty block stays",
       {triggers("hits", {})},
       replace(base, "  1000   300\n# the drop\n  2000 200 0.5\n  4000 100 1.0\n", "# the drop\n")},
      {"the event's time: only the value, the rest of the line kept",
       {event("glow", 3500, 1000)},
       replace(base, "    time = 3000   ; start\n", "    time = 3500   ; start\n")},
      {"the event's length", {event("glow", 3000, 250)},
       replace(base, "    length = 1000\n", "    length = 250\n")},
      {"a deleted event's block goes", {SyncBlockState{SyncKind::Event, "glow", false, {}, {}}},
       replace(base, "event glow\n{\n    time = 3000   ; start\n    length = 1000\n}\n", "")},
      {"a deleted list: every block of its name goes",
       {SyncBlockState{SyncKind::Trigger, "hits", false, {}, {}}},
       replace(replace(base, "trigger hits\n{\n500 100\n}\n", ""),
               "trigger hits\n{\n  1000   300\n# the drop\n  2000 200 0.5\n  4000 100 1.0\n}\n", "")},
      {"a new list and a new event go at the end",
       {triggers("taps", {{100, 300, 1}}), event("fade", 700, 50)},
       base + "\ntrigger taps\n{\n100 300\n}\n\nevent fade\n{\ntime = 700\nlength = 50\n}\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rewrite(base, c.blocks), c.expected) << c.name;
    // And the result reads back as the data given.
    load(c.expected);
    for (const SyncBlockState& block : c.blocks) {
      if (block.kind == SyncKind::Trigger) {
        const TriggerList* list = SyncManager::instance().findTriggerList(block.name);
        ASSERT_EQ(list != nullptr, block.present) << c.name;
        if (!list) continue;
        ASSERT_EQ(list->triggers.size(), block.list.triggers.size()) << c.name;
        for (size_t i = 0; i < list->triggers.size(); ++i) {
          EXPECT_EQ(list->triggers[i].time, block.list.triggers[i].time) << c.name;
          EXPECT_EQ(list->triggers[i].power, block.list.triggers[i].power) << c.name;
        }
      } else {
        const Event* e = SyncManager::instance().findEvent(block.name);
        ASSERT_EQ(e != nullptr, block.present) << c.name;
        if (e) {
          EXPECT_EQ(e->time, block.event.time) << c.name;
        }
      }
    }
  }
}

TEST_F(SyncScriptWriterTest, WindowsLineEndsStayWindowsLineEnds) {
  const std::string text = "trigger hits\r\n{\r\n1000 300\r\n}\r\n# end\r\n";
  EXPECT_EQ(rewrite(text, {triggers("hits", {{1000, 300, 1}, {2000, 300, 1}})}),
            "trigger hits\r\n{\r\n1000 300\r\n2000 300\r\n}\r\n# end\r\n");
}

TEST_F(SyncScriptWriterTest, PowersReadBackAsTheSameFloat) {
  for (float power : {0.3f, 0.18f, 0.26f, 2.5f, 1e-5f, 0.1f + 0.2f, 123456.7f, 0.0f}) {
    float back = -1.0f;
    const std::string text = syncscript::formatPower(power);
    ASSERT_TRUE(ScriptLoader::parseFloat(text, back)) << text;
    EXPECT_EQ(back, power) << text;
  }
  EXPECT_EQ(syncscript::formatPower(0.3f), "0.3");
  EXPECT_EQ(syncscript::formatTriggerLine({16000, 300, 1.0f}), "16000 300");
}

TEST_F(SyncScriptWriterTest, AnEditedGeneratedBlockMovesAboveTheFirstMarker) {
  const std::string head = "# hand-made\nnamespace a\n{\nint x = 1\n}\n\n";
  const std::string generated =
      "# Derived from the song.\n"
      "bpm songbeat\n{\nbpm = 120\n}\n"
      "\n# heartbeat: from kick notes\n"
      "trigger heartbeat\n{\n16000 300 0.3\n16500 300 0.18\n}\n"
      "\n# glow: section drop\n"
      "event glow\n{\ntime = 1000\nlength = 500\n}\n";
  const std::string script = head + kBegin + generated + kEnd;
  load(script);
  SyncEdit edit;
  edit.setMusicEnd(100000);
  edit.beginMove({SyncKind::Trigger, "heartbeat", 1});
  edit.updateMove(17000, false);
  edit.endDrag();

  const std::string saved = rewrite(script, edit.changedBlocks());
  const std::string moved =
      "# heartbeat: edited by hand, moved out of the generated section (tools/synth keeps it)\n"
      "trigger heartbeat\n{\n16000 300 0.3\n17000 300 0.18\n}\n\n";
  const std::string left =
      "# Derived from the song.\n"
      "bpm songbeat\n{\nbpm = 120\n}\n"
      "\n"
      "\n# glow: section drop\n"
      "event glow\n{\ntime = 1000\nlength = 500\n}\n";
  EXPECT_EQ(saved, head + moved + kBegin + left + kEnd);
  // Read again, the edit stands and nothing else changed.
  load(saved);
  const TriggerList* list = SyncManager::instance().findTriggerList("heartbeat");
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->count(), 2);
  EXPECT_EQ(list->triggers[1].time, 17000);
  EXPECT_EQ(SyncManager::instance().findEvent("glow")->time, 1000);
  // Saving the same state again changes nothing more.
  EXPECT_EQ(rewrite(saved, edit.changedBlocks()), saved);
}

TEST_F(SyncScriptWriterTest, ABlockWithoutItsBraceIsNotGuessedAt) {
  std::string out, error;
  EXPECT_FALSE(syncscript::rewriteSyncBlocks("trigger hits\n1000 300\n", {triggers("hits", {{5, 5, 1}})}, out, error));
  EXPECT_NE(error.find("line 1"), std::string::npos) << error;
}

TEST_F(SyncScriptWriterTest, EditSaveReloadThroughTheFile) {
  TempFolder folder("lh-syncsave");
  const std::string path = folder.write("script.txt", kHandMade);
  load(kHandMade);
  SyncEdit edit;
  edit.setMusicEnd(60000);
  ASSERT_TRUE(edit.addTrigger("other", 3000, true));
  edit.select({SyncKind::Event, "glow", 0}, false);
  edit.beginEdge({SyncKind::Event, "glow", 0}, true);
  edit.updateEdge(5000, true);
  edit.endDrag();
  std::string error;
  ASSERT_TRUE(syncscript::saveSyncBlocks(path, edit.changedBlocks(), error)) << error;
  edit.markSaved();
  const std::string saved = readFile(path);
  std::string expected = kHandMade;
  expected.replace(expected.find("10 20\n"), 6, "10 20\n3000 20\n");
  expected.replace(expected.find("length = 1000"), 13, "length = 2000");
  EXPECT_EQ(saved, expected);
  // No temporary file is left beside it.
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, 1);
  // The watcher can tell the program's own save from an outside one.
  EXPECT_TRUE(syncscript::isOwnSave(path));
  writeFile(path, saved + "# a remark typed in an editor\n");
  EXPECT_FALSE(syncscript::isOwnSave(path));
}

// A disk that takes no more bytes (the file size limit stands in for a full
// disk): the save says why, the script stays as it was, no temporary file is
// left, and the edits stay in memory, still unsaved, for another try.
TEST_F(SyncScriptWriterTest, AFailedSaveKeepsTheFileAndTheEdits) {
  TempFolder folder("lh-syncsave");
  const std::string path = folder.write("script.txt", kHandMade);
  load(kHandMade);
  SyncEdit edit;
  edit.setMusicEnd(60000);
  ASSERT_TRUE(edit.addTrigger("hits", 8000, true));

  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  small.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string error;
  const bool saved = syncscript::saveSyncBlocks(path, edit.changedBlocks(), error);
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, oldHandler);

  EXPECT_FALSE(saved);
  EXPECT_NE(error.find("File too large"), std::string::npos) << error;
  EXPECT_EQ(readFile(path), kHandMade);
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, 1);
  EXPECT_TRUE(edit.unsaved());
  EXPECT_EQ(SyncManager::instance().findTriggerList("hits")->count(), 4);
  // With room again, the same edits save.
  ASSERT_TRUE(syncscript::saveSyncBlocks(path, edit.changedBlocks(), error)) << error;
  EXPECT_NE(readFile(path).find("8000 100\n"), std::string::npos);
}

TEST_F(SyncScriptWriterTest, AScriptThatCannotBeReadIsNotWritten) {
  TempFolder folder("lh-syncsave");
  std::string error;
  EXPECT_FALSE(syncscript::saveSyncBlocks(folder.file("missing.txt"), {triggers("x", {})}, error));
  EXPECT_NE(error.find("cannot read"), std::string::npos) << error;
  EXPECT_FALSE(std::filesystem::exists(folder.file("missing.txt")));
}

// ---- edits not saved, kept in a copy ----------------------------------------

// Each copy gets a name of its own: an earlier one is never written over,
// and the script itself is never touched.
TEST_F(SyncScriptWriterTest, CopiesOfUnsavedEditsNeverWriteOverAnEarlierOne) {
  TempFolder folder("lh-synccopy");
  const std::string path = folder.write("script.txt", kHandMade);
  std::string first, second, error;
  ASSERT_TRUE(syncscript::keepSyncBlocksCopy(path, "", {triggers("other", {{3000, 20, 1}})}, first, error)) << error;
  ASSERT_TRUE(syncscript::keepSyncBlocksCopy(path, "", {triggers("other", {{4000, 20, 1}})}, second, error)) << error;
  EXPECT_EQ(first, path + ".unsaved");
  EXPECT_EQ(second, path + ".unsaved-2");
  EXPECT_NE(readFile(first).find("3000 20\n"), std::string::npos) << readFile(first);
  EXPECT_NE(readFile(second).find("4000 20\n"), std::string::npos) << readFile(second);
  EXPECT_EQ(readFile(path), kHandMade);
  EXPECT_EQ(syncscript::keptCopies(path), (std::vector<std::string>{first, second}));
}

// A copy is only made, and only claimed, when it holds something the
// script does not: edits the script already says give no copy; edits the
// script on disk cannot take (an editor broke the block) go into the text
// they were made on.
TEST_F(SyncScriptWriterTest, ACopyHoldsTheEditsOrIsNotMade) {
  const std::string broken = "trigger other {\n10 20\n}\n";
  struct Case {
    const char* what;
    std::string onDisk;
    std::string madeOn;
    bool copied;
    std::string copyHas;
  } cases[] = {
      {"the script already holds them", kHandMade, kHandMade, false, ""},
      {"the script cannot take them", broken, kHandMade, true, "3000 20\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder("lh-synccopy");
    const std::string path = folder.write("script.txt", c.onDisk);
    load(c.madeOn);
    std::vector<SyncBlockState> blocks = everything();
    if (c.copied) blocks = {triggers("other", {{10, 20, 1}, {3000, 20, 1}})};
    std::string copy, error;
    ASSERT_TRUE(syncscript::keepSyncBlocksCopy(path, c.madeOn, blocks, copy, error)) << error;
    EXPECT_EQ(!copy.empty(), c.copied);
    EXPECT_EQ(std::filesystem::exists(path + ".unsaved"), c.copied);
    if (c.copied) {
      EXPECT_NE(readFile(copy).find(c.copyHas), std::string::npos) << readFile(copy);
    }
    EXPECT_EQ(readFile(path), c.onDisk);
    SyncManager::instance().clear();
  }
}

TEST_F(SyncScriptWriterTest, ACopyThatCannotBeWrittenSaysWhy) {
  TempFolder folder("lh-synccopy");
  const std::string broken = "trigger other {\n10 20\n}\n";
  const std::string path = folder.write("script.txt", broken);
  std::string copy, error;
  // Neither the script nor the text the edits were made on can take them.
  EXPECT_FALSE(syncscript::keepSyncBlocksCopy(path, broken, {triggers("other", {{3000, 20, 1}})}, copy, error));
  EXPECT_NE(error.find("no \"{\" line"), std::string::npos) << error;
  EXPECT_TRUE(copy.empty());
  EXPECT_FALSE(std::filesystem::exists(path + ".unsaved"));
}

// ---- saving over a script that is a link, read-only, or changed on disk ----

TEST_F(SyncScriptWriterTest, ALinkedScriptIsWrittenThroughAndStaysALink) {
  TempFolder folder("lh-syncsave");
  const std::string target = folder.write("real/script.txt", kHandMade);
  const std::string link = folder.file("script.txt");
  std::filesystem::create_symlink("real/script.txt", link);
  std::string error;
  ASSERT_TRUE(syncscript::saveSyncBlocks(link, {triggers("other", {{10, 20, 1}, {3000, 20, 1}})}, error)) << error;
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_NE(readFile(target).find("3000 20\n"), std::string::npos) << readFile(target);
  // No temporary file beside the link or the target.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.file("real")), {}), 1);
}

TEST_F(SyncScriptWriterTest, AReadOnlyScriptIsRefusedWithItsReason) {
  TempFolder folder("lh-syncsave");
  const std::string path = folder.write("script.txt", kHandMade);
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  std::string error;
  EXPECT_FALSE(syncscript::saveSyncBlocks(path, {triggers("other", {{10, 20, 1}, {3000, 20, 1}})}, error));
  EXPECT_NE(error.find("read-only"), std::string::npos) << error;
  EXPECT_EQ(readFile(path), kHandMade);
}

// The program read `base`; meanwhile another hand wrote the file. Its
// change is kept: merged when it is in another block, and when it is in an
// edited block nothing is written.
TEST_F(SyncScriptWriterTest, ASaveNeverWritesOverAChangeMadeOnDisk) {
  const std::string base = kHandMade;
  std::string elsewhere = base;
  elsewhere.replace(elsewhere.find("float speed = 2"), 15, "float speed = 3");
  std::string sameBlock = base;
  sameBlock.replace(sameBlock.find("10 20\n"), 6, "10 20\n20 20\n");
  struct Case {
    const char* what;
    std::string onDisk;
    syncscript::SaveOutcome outcome;
    std::string fileHas;
  } cases[] = {
      {"unchanged", base, syncscript::SaveOutcome::Written, "3000 20\n"},
      {"changed elsewhere", elsewhere, syncscript::SaveOutcome::Merged, "float speed = 3"},
      {"changed in the edited block", sameBlock, syncscript::SaveOutcome::Conflict, "20 20\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder("lh-syncsave");
    const std::string path = folder.write("script.txt", c.onDisk);
    std::string written, error;
    EXPECT_EQ(syncscript::saveSyncBlocksOver(path, base, {triggers("other", {{10, 20, 1}, {3000, 20, 1}})}, written,
                                             error),
              c.outcome)
        << error;
    const std::string now = readFile(path);
    EXPECT_NE(now.find(c.fileHas), std::string::npos) << now;
    if (c.outcome == syncscript::SaveOutcome::Conflict) {
      EXPECT_EQ(now, c.onDisk);
      EXPECT_NE(error.find("trigger other"), std::string::npos) << error;
    } else {
      EXPECT_NE(now.find("3000 20\n"), std::string::npos) << now;
      EXPECT_EQ(now, written);
    }
    // Only a file that holds nothing the program has not read is its own save.
    EXPECT_EQ(syncscript::isOwnSave(path), c.outcome == syncscript::SaveOutcome::Written);
  }
}

}  // namespace
