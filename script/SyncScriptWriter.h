#pragma once
// SyncScriptWriter: writes edited trigger lists and events back into the
// production script where they stand, in the reader's own syntax, and
// leaves every other byte of the file as it was.
//
// The blocks are found the way the reader finds them (comment lines and
// comment blocks passed over, ';' and tabs deleted, "trigger NAME" and
// "event NAME" headers case-sensitive, the last block of a name being the
// one that counts). For each list or event handed in:
//  - unchanged (the block already reads as the given data): untouched;
//  - changed: in a trigger block, the trigger lines are rewritten one for
//    one (a line that already reads as its trigger keeps its bytes, comment
//    lines inside the block stay where they are, surplus lines go, new ones
//    follow the last); in an event block only the value of "time" and
//    "length" changes;
//  - deleted: every block of that name goes; one that stood in the
//    generated section leaves a kDeletedByHand line above the first marker;
//  - not in the file yet: a new block is added to the hand-made part.
// A block that stands in the section tools/synth generates (between its two
// marker lines) is moved out when it changes: it is written above the first
// marker, and the blocks of that name in the section are removed, so the
// edit is not lost when the tool writes the section again (the tool keeps
// the name out of its section from then on).
//
// Saving writes a temporary file in the script's folder and renames it
// over the script, so the script is always either the old or the new one.

#include <string>
#include <vector>

#include "sync/SyncEdit.h"

namespace syncscript {

extern const char* const kGeneratedBegin;  // the generated section's first marker line
extern const char* const kGeneratedEnd;    // ...and its last
// Begins the line left above the first marker when a list or event of the
// generated section is deleted ("# deleted by hand: trigger NAME"), so that
// tools/synth does not generate it again.
extern const char* const kDeletedByHand;

// The script text with the blocks updated. False, with the reason, when a
// block to be changed is not in a form that can be rewritten safely (its
// header is not followed by a "{" line).
bool rewriteSyncBlocks(const std::string& text, const std::vector<democore::SyncBlockState>& blocks,
                       std::string& out, std::string& error);

// Reads the script at `path`, rewrites it and replaces it. False, with the
// reason, when it cannot be read, rewritten or written; the file is then as
// it was. A rewrite that changes nothing leaves the file alone.
bool saveSyncBlocks(const std::string& path, const std::vector<democore::SyncBlockState>& blocks,
                    std::string& error);
// The same, read from `script` and written to `output` (another file: the
// copy that keeps edits not saved), written even when nothing changed.
bool saveSyncBlocksTo(const std::string& script, const std::string& output,
                      const std::vector<democore::SyncBlockState>& blocks, std::string& error);

// Replaces the file at `path` with `text` through a temporary file in the
// same folder, flushed to disk and renamed over it; the file keeps its
// permissions. A symbolic link is written through (its target is replaced,
// in the target's folder) and stays a link; a file without any write
// permission is refused as read-only. False with the reason (the system's error text) on failure,
// leaving the old file and no temporary file behind.
bool replaceFileSafely(const std::string& path, const std::string& text, std::string& error);

// What saveSyncBlocksOver did.
enum class SaveOutcome {
  Written,   // the file was as last read: the blocks are in it now
  Merged,    // the file had changed elsewhere: those changes kept, the blocks written
  Conflict,  // the file had changed in an edited block: nothing written
  Failed,    // it could not be read, rewritten or written (the reason in error)
};

// The program's save: `base` is the text the program last read or wrote.
// When the file on disk still holds `base`, the blocks are written as
// saveSyncBlocks writes them. When it was changed by another hand, its
// changes are never written over: if none of the edited blocks differ
// between `base` and the disk the blocks are written into the disk's text
// (Merged: the file then holds lines the program has not read, so it is
// not taken for the program's own save and the watcher reads it again);
// otherwise nothing is written (Conflict, the blocks named in error).
// `written` is the text the file holds afterwards. An empty `base` (nothing
// known of what was read) saves as saveSyncBlocks does.
SaveOutcome saveSyncBlocksOver(const std::string& path, const std::string& base,
                               const std::vector<democore::SyncBlockState>& blocks, std::string& written,
                               std::string& error);
// Every block of this kind and name in the text, raw lines and all (the
// part of two versions of a script an edit of that block depends on).
std::string blocksText(const std::string& text, democore::SyncKind kind, const std::string& name);

// Edits not saved, kept beside the script: the blocks written into the
// script's text (or, when the script cannot take them, into `fallback`, the
// text the edits were made on) go into a new file, script + ".unsaved",
// else ".unsaved-2", ".unsaved-3" and on: an earlier copy is never written
// over. `copy` names the file written; it stays empty (and true comes back)
// when the script already says what the blocks say, since such a copy
// would keep nothing. False with the reason when no copy could be written.
constexpr int kMaxCopies = 999;
bool keepSyncBlocksCopy(const std::string& script, const std::string& fallback,
                        const std::vector<democore::SyncBlockState>& blocks, std::string& copy, std::string& error);
// The copies keepSyncBlocksCopy left beside the script that are still there.
std::vector<std::string> keptCopies(const std::string& script);
std::string copyName(const std::string& script, int number);
// Writes a new file, never replacing one (errno EEXIST when the name is taken).
bool writeNewFile(const std::string& path, const std::string& text, std::string& error);

// True when the file at `path` holds exactly the bytes the last successful
// save through replaceFileSafely wrote: the program's own save, which the
// file watcher must not read back as an outside change (the sync manager
// already holds what it says, and reading the script again would reset the
// beats and the editor's undo steps).
bool isOwnSave(const std::string& path);
// The script was read again from disk: from now on its text is what was
// read, and a later file equal to the program's last save (an editor's undo
// back to it) is an outside change like any other.
void forgetOwnSave();

// A trigger's script line: "time length", and " power" unless the power is
// exactly 1, written so that the reader reads back the same float.
std::string formatTriggerLine(const democore::Trigger& trigger);
std::string formatPower(float power);

}  // namespace syncscript
