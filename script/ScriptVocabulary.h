#pragma once
// ScriptVocabulary: the words of the production script in one place. Every
// block the reader knows (its keyword, what its header holds, the
// production types that take it and the two reports of a block that does
// not open or is not taken), and every key of every block (its value, its
// default and the report of a bad value).
//
// The block readers take their keywords, the keys they accept and their
// reports from these tables: a key that is not in the table is an "unknown
// symbol", so what the table lists is what the reader reads. The guide
// (docs/making-a-production.md) shows the same tables, and a test compares
// the two row by row.
//
// A report may hold one placeholder in braces ("{value}", "{component}"),
// which the reader fills in with formatReport.
//
// What it does NOT do: read anything. The readers still decide how a value
// is read and where it goes.

#include <string>
#include <vector>

#include "sync/DemoContext.h"

namespace script {

// The production types a block is for: every production, or the one named.
constexpr democore::ProductionType kAnyProduction = democore::kNoProduction;
constexpr democore::ProductionType kDemoProduction = democore::kDemoProduction;
constexpr democore::ProductionType kPoemDiskProduction = democore::kPoemDiskProduction;

struct BlockInfo {
  const char* keyword;     // the first token of the header, case as written
  const char* header;      // what the header line holds
  democore::ProductionType prodType;  // kAnyProduction, kDemoProduction or kPoemDiskProduction
  const char* openReport;  // when the line after the header is not "{"
  const char* refusal;     // when the production type does not take it ("" when all do)
};

struct KeyInfo {
  const char* block;         // keyword of its block
  const char* key;           // the key; for lines without keys, the word's place
  const char* value;         // what the value is
  const char* defaultValue;  // what holds when the key is not given
  const char* report;        // reported for a value that cannot be read ("" when none is)
};

// Every block, in the order the guide lists them.
const std::vector<BlockInfo>& scriptBlocks();
// Every key, block by block.
const std::vector<KeyInfo>& scriptKeys();

// The block of a keyword (exact, case-sensitive), or null.
const BlockInfo* findBlock(const std::string& keyword);
// The key of a block, or null when the block has no such key.
const KeyInfo* findKey(const std::string& block, const std::string& key);
// The report for a bad value of a key the table holds ("" for one it does not).
std::string keyReport(const std::string& block, const std::string& key);
// `report` with its "{...}" placeholder replaced by `value` (unchanged when
// it has none).
std::string formatReport(const std::string& report, const std::string& value);

}  // namespace script
