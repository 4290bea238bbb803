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
//  - deleted: every block of that name goes;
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
// permissions. False with the reason (the system's error text) on failure,
// leaving the old file and no temporary file behind.
bool replaceFileSafely(const std::string& path, const std::string& text, std::string& error);

// True when the file at `path` holds exactly the bytes the last successful
// save through replaceFileSafely wrote: the program's own save, which the
// file watcher must not read back as an outside change (the sync manager
// already holds what it says, and reading the script again would reset the
// beats and the editor's undo steps).
bool isOwnSave(const std::string& path);

// A trigger's script line: "time length", and " power" unless the power is
// exactly 1, written so that the reader reads back the same float.
std::string formatTriggerLine(const democore::Trigger& trigger);
std::string formatPower(float power);

}  // namespace syncscript
