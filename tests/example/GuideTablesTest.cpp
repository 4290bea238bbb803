// The tables of docs/making-a-production.md against the code: the script
// blocks and keys against the reader's vocabulary (script/ScriptVocabulary),
// the vocabulary against what the reader reports for a bad value, and the
// post-processing passes against render/PostProcess.cpp and the shipped
// shaders. A row in one place and not in the other fails, naming it.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "script/PoemRecords.h"
#include "script/ScriptTestSupport.h"
#include "script/ScriptVocabulary.h"
#include "support/NullProduction.h"
#include "support/TextFiles.h"

namespace {

namespace fs = std::filesystem;

using Row = std::vector<std::string>;

struct Table {
  Row header;
  std::vector<Row> rows;
};

std::string trim(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// A cell as the code holds it: outer spaces and one pair of backticks
// gone (spaces inside the backticks stay: a report may end in one), and
// the dash of an empty cell read as empty.
std::string cellText(const std::string& raw) {
  std::string cell = trim(raw);
  if (cell.size() >= 2 && cell.front() == '`' && cell.back() == '`') cell = cell.substr(1, cell.size() - 2);
  if (cell == "\xE2\x80\x94") cell.clear();  // an em dash
  return cell;
}

Row splitRow(const std::string& line) {
  Row cells;
  std::string body = trim(line);
  if (!body.empty() && body.front() == '|') body.erase(0, 1);
  if (!body.empty() && body.back() == '|') body.pop_back();
  std::string cell;
  std::istringstream in(body);
  while (std::getline(in, cell, '|')) cells.push_back(cellText(cell));
  return cells;
}

// Every markdown table of a text: a row of cells, a row of dashes, rows.
std::vector<Table> tablesOf(const std::string& markdown) {
  std::vector<std::string> lines;
  std::istringstream in(markdown);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::vector<Table> tables;
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    if (trim(lines[i]).rfind('|', 0) != 0 || trim(lines[i + 1]).rfind("|---", 0) != 0) continue;
    Table table;
    table.header = splitRow(lines[i]);
    size_t j = i + 2;
    for (; j < lines.size() && trim(lines[j]).rfind('|', 0) == 0; ++j) table.rows.push_back(splitRow(lines[j]));
    tables.push_back(table);
    i = j;
  }
  return tables;
}

// The rows of every table with this header, in the order of the text.
std::vector<Row> rowsUnder(const std::string& markdown, const Row& header) {
  std::vector<Row> rows;
  for (const Table& table : tablesOf(markdown)) {
    if (table.header == header) rows.insert(rows.end(), table.rows.begin(), table.rows.end());
  }
  return rows;
}

const Row kBlockHeader = {"Block", "Header", "Productions", "Report when \"{\" is missing",
                          "Report for another production type"};
const Row kKeyHeader = {"Block", "Key", "Value", "Default", "Report for a bad value"};
const Row kPassHeader = {"Pass", "Shader", "Uniforms", "Reads"};

std::string productionsOf(int prodType) {
  switch (prodType) {
    case script::kDemoProduction: return "demo";
    case script::kPoemDiskProduction: return "poem disk";
    default: return "any";
  }
}

std::vector<Row> vocabularyBlocks() {
  std::vector<Row> rows;
  for (const script::BlockInfo& b : script::scriptBlocks())
    rows.push_back({b.keyword, b.header, productionsOf(b.prodType), b.openReport, b.refusal});
  return rows;
}

std::vector<Row> vocabularyKeys() {
  std::vector<Row> rows;
  for (const script::KeyInfo& k : script::scriptKeys())
    rows.push_back({k.block, k.key, k.value, k.defaultValue, k.report});
  return rows;
}

std::string describe(const Row& row) {
  std::string text;
  for (const std::string& cell : row) text += (text.empty() ? "" : " | ") + cell;
  return text;
}

// The differences between the guide's rows and the code's, each named,
// keyed by the first `keyColumns` cells: documented but not in the code,
// in the code but not documented, or documented otherwise.
std::vector<std::string> differences(const std::vector<Row>& guide, const std::vector<Row>& code, size_t keyColumns) {
  const auto keyOf = [keyColumns](const Row& row) {
    return Row(row.begin(), row.begin() + static_cast<long>(std::min(keyColumns, row.size())));
  };
  std::map<Row, Row> documented, read;
  std::vector<std::string> out;
  for (const Row& row : guide) {
    if (!documented.emplace(keyOf(row), row).second) out.push_back("documented twice: " + describe(row));
  }
  for (const Row& row : code) read.emplace(keyOf(row), row);
  for (const auto& [key, row] : documented) {
    const auto it = read.find(key);
    if (it == read.end()) {
      out.push_back("documented but not read: " + describe(row));
    } else if (it->second != row) {
      out.push_back("documented as  " + describe(row) + "\n  but read as  " + describe(it->second));
    }
  }
  for (const auto& [key, row] : read) {
    if (documented.count(key) == 0) out.push_back("read but not documented: " + describe(row));
  }
  return out;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

std::string guideText() { return readFile(fs::path(LH_SOURCE_DIR) / "docs" / "making-a-production.md"); }

TEST(GuideTables, TheBlockTableIsTheReadersBlocks) {
  const std::vector<Row> guide = rowsUnder(guideText(), kBlockHeader);
  ASSERT_FALSE(guide.empty()) << "the guide has no table of blocks";
  const std::vector<std::string> found = differences(guide, vocabularyBlocks(), 1);
  EXPECT_TRUE(found.empty()) << joined(found);
}

TEST(GuideTables, TheKeyTablesAreTheReadersKeys) {
  const std::vector<Row> guide = rowsUnder(guideText(), kKeyHeader);
  ASSERT_FALSE(guide.empty()) << "the guide has no table of keys";
  const std::vector<std::string> found = differences(guide, vocabularyKeys(), 2);
  EXPECT_TRUE(found.empty()) << joined(found);
}

// The comparison itself: a guide that lost a row, or changed a report,
// must fail with that row named.
TEST(GuideTables, ARowDroppedOrChangedInTheGuideIsNamed) {
  const std::string guide = guideText();
  struct Case {
    const char* what;
    std::string from;  // a line of the guide
    std::string to;    // what it becomes
    std::string named;
  };
  const std::vector<Case> cases = {
      {"a key dropped", "| texture | `wrap` | repeat / clamp | repeat | `cannot parse texture wrap mode` |\n", "",
       "read but not documented: texture | wrap"},
      {"a block dropped", "| `mesh` | `mesh NAME` | any | `mesh must start with {` | — |\n", "",
       "read but not documented: mesh | mesh NAME"},
      {"a report without its trailing space",
       "| texture | `mipmap` | true / false | false | `cannot parse texture mipmap ` |",
       "| texture | `mipmap` | true / false | false | `cannot parse texture mipmap` |",
       "documented as  texture | mipmap"},
      {"a key the reader does not have", "| event | `length` | whole ms | 0 | `cannot parse event value!` |\n",
       "| event | `length` | whole ms | 0 | `cannot parse event value!` |\n| event | `value` | whole ms | 0 | — |\n",
       "documented but not read: event | value"},
  };
  for (const Case& c : cases) {
    const size_t at = guide.find(c.from);
    ASSERT_NE(at, std::string::npos) << c.what << ": the guide no longer has the line " << c.from;
    std::string edited = guide;
    edited.replace(at, c.from.size(), c.to);
    const std::vector<std::string> found = differences(rowsUnder(edited, kKeyHeader), vocabularyKeys(), 2);
    const std::vector<std::string> foundBlocks =
        differences(rowsUnder(edited, kBlockHeader), vocabularyBlocks(), 1);
    const std::string all = joined(found) + joined(foundBlocks);
    EXPECT_NE(all.find(c.named), std::string::npos) << c.what << ":\n" << all;
  }
}

// ---- the vocabulary is what the reader reads --------------------------------

// A script that gives one key of a block a value that cannot be read: the
// line the block reads it from, inside the block's header and braces.
std::string badValueScript(const script::KeyInfo& key) {
  const std::string block = key.block;
  const std::string name = key.key;
  std::string header = block;
  std::string line;
  if (block == "namespace") {
    header = "namespace test";
    line = name + " x = @";
  } else if (block == "timeline") {
    line = name == "scene" ? "" : "beacon @ @ @";
  } else if (block == "trigger") {
    header = "trigger test";
    line = "@ @ @";
  } else if (block == "poem" && name.rfind("word ", 0) == 0) {
    line = "word light " + name.substr(5) + " @";
  } else if (block == "democonfig" && name == "song") {
    line = "song = ../away.ogg";
  } else {
    if (block == "bpm" || block == "event" || block == "texture" || block == "rendertarget" || block == "mesh" ||
        block == "material")
      header = block + " test";
    line = name + " = @";
  }
  return header + "\n{\n" + line + "\n}\n";
}

class PoemDisk : public NullProduction, public PoemReceiver {
 public:
  PoemDisk() : NullProduction(script::kPoemDiskProduction) {}
  void addPoem(const Poem&) override {}
  void addSongInfo(const SongInfo&) override {}
};

TEST(GuideTables, EveryReportOfTheVocabularyIsWhatTheReaderLogs) {
  for (const script::KeyInfo& key : script::scriptKeys()) {
    if (std::string(key.report).empty()) continue;
    const std::string text = badValueScript(key);
    const std::string expected =
        std::string(key.block) == "democonfig" && std::string(key.key) == "song"
            ? script::formatReport(key.report, "../away.ogg")
            : script::formatReport(key.report, "r");
    ScriptRun run;
    NullProduction demo(script::kDemoProduction);
    PoemDisk poemDisk;
    const bool poem = script::findBlock(key.block)->prodType == script::kPoemDiskProduction;
    run.load(text, poem ? static_cast<democore::DemoContext*>(&poemDisk) : &demo);
    const std::vector<std::string> errors = run.errors();
    bool found = false;
    for (const std::string& e : errors) found = found || e.substr(e.find(": ") + 2) == expected;
    EXPECT_TRUE(found) << key.block << " " << key.key << ": expected \"" << expected << "\" for\n"
                       << text << "got:\n" << joined(errors);
  }
}

// A key that the vocabulary does not have is an unknown symbol in every
// block of key lines, and no key of the vocabulary is.
TEST(GuideTables, AKeyOutsideTheVocabularyIsAnUnknownSymbol) {
  for (const char* block : {"democonfig", "bpm", "event", "texture", "rendertarget", "mesh", "material", "namespace"}) {
    const std::string header = std::string(block) == "democonfig" ? "democonfig" : std::string(block) + " test";
    const std::string line = std::string(block) == "namespace" ? "colour x = 1 2 3" : "colour = 1";
    ScriptRun run;
    NullProduction demo(script::kDemoProduction);
    run.load(header + "\n{\n" + line + "\n}\n", &demo);
    const std::vector<std::string> errors = run.errors();
    EXPECT_NE(std::find(errors.begin(), errors.end(), "3: unknown symbol \"colour\""), errors.end())
        << block << ":\n" << joined(errors);
  }
}

// ---- post-processing passes ---------------------------------------------------

std::set<std::string> splitList(const std::string& cell) {
  std::set<std::string> out;
  std::istringstream in(cell);
  for (std::string item; std::getline(in, item, ',');) out.insert(trim(item));
  return out;
}

std::set<std::string> uniformsDeclaredIn(const fs::path& file) {
  std::set<std::string> out;
  const std::string text = readFile(file);
  const std::regex declaration(R"(^\s*uniform\s+\w+\s+(\w+)\s*;)", std::regex::multiline);
  for (auto it = std::sregex_iterator(text.begin(), text.end(), declaration); it != std::sregex_iterator(); ++it)
    out.insert((*it)[1]);
  return out;
}

std::set<std::string> matchesIn(const std::string& text, const std::string& pattern) {
  std::set<std::string> out;
  const std::regex re(pattern);
  for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it)
    out.insert((*it)[1]);
  return out;
}

TEST(GuideTables, ThePassTableIsWhatThePassesSetAndTheShadersDeclare) {
  const std::vector<Row> rows = rowsUnder(guideText(), kPassHeader);
  ASSERT_FALSE(rows.empty()) << "the guide has no table of post-processing passes";
  const std::string code = readFile(fs::path(LH_SOURCE_DIR) / "render" / "PostProcess.cpp");
  // A pass names its shader either to the full-screen pass helper or to the
  // shader table directly (a lookup that logs a missing shader or one that
  // does not).
  const std::set<std::string> shadersInCode =
      matchesIn(code, R"re((?:getShader\(|findShader\(|fullScreenPass\(\s*)"(\w+)")re");
  const std::set<std::string> uniformsInCode = matchesIn(code, R"re(setUniform\w+\("(\w+)")re");

  std::set<std::string> shadersInGuide, uniformsInGuide;
  for (const Row& row : rows) {
    ASSERT_EQ(row.size(), kPassHeader.size()) << describe(row);
    const std::string& shader = row[1];
    const std::set<std::string> uniforms = splitList(row[2]);
    shadersInGuide.insert(shader);
    uniformsInGuide.insert(uniforms.begin(), uniforms.end());
    EXPECT_EQ(uniformsDeclaredIn(fs::path(LH_SOURCE_DIR) / "data" / "shaders" / (shader + ".fs")), uniforms)
        << shader << ": the guide's uniforms and the shipped shader's differ";
  }
  EXPECT_EQ(shadersInGuide, shadersInCode) << "the passes' shaders in the guide and in render/PostProcess.cpp";
  EXPECT_EQ(uniformsInGuide, uniformsInCode) << "the uniforms in the guide and those render/PostProcess.cpp sets";
}

}  // namespace
