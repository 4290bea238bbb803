// The song language as the guide (docs/making-a-production.md, "The song
// language") describes it, against the song tool's parser: every example of
// its tables parses where the table says it goes, and every word the parser
// knows is named in the chapter. A keyword added to the parser and not to
// the guide, or a row of the guide the parser refuses, fails, naming it.
#ifdef LH_HAVE_SYNTH

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "SongFile.h"
#include "support/TextFiles.h"

namespace {

const std::string kSource = LH_SOURCE_DIR;

std::string trim(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The chapter on the song language: from its heading to the next "## ".
std::string chapter() {
  const std::string guide = readFile(kSource + "/docs/making-a-production.md");
  const size_t from = guide.find("\n## The song language\n");
  if (from == std::string::npos) return "";
  const size_t to = guide.find("\n## ", from + 1);
  return guide.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

// The cells of a table row; "\|" is a pipe inside a cell.
std::vector<std::string> cellsOf(const std::string& line) {
  std::vector<std::string> cells;
  std::string cell;
  std::string body = trim(line);
  if (!body.empty() && body.front() == '|') body.erase(0, 1);
  for (size_t i = 0; i < body.size(); ++i) {
    if (body[i] == '\\' && i + 1 < body.size() && body[i + 1] == '|') {
      cell += '|';
      ++i;
    } else if (body[i] == '|') {
      cells.push_back(trim(cell));
      cell.clear();
    } else {
      cell += body[i];
    }
  }
  return cells;
}

std::string code(std::string cell) {
  if (cell.size() >= 2 && cell.front() == '`' && cell.back() == '`') cell = cell.substr(1, cell.size() - 2);
  return cell;
}

// The rows of the chapter's table whose first header cell is `first`.
std::vector<std::vector<std::string>> rowsOf(const std::string& text, const std::string& first) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::vector<std::vector<std::string>> rows;
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    if (trim(lines[i]).rfind('|', 0) != 0 || cellsOf(lines[i]).empty() || cellsOf(lines[i])[0] != first) continue;
    for (size_t j = i + 2; j < lines.size() && trim(lines[j]).rfind('|', 0) == 0; ++j) rows.push_back(cellsOf(lines[j]));
  }
  return rows;
}

// A song that has everything the guide's examples name: the instruments
// kick, bell, pad and lead, the patterns beat, pad and lead (two bars,
// played twice), and the sections intro, glow and outro over twelve bars.
const char* const kBase = R"(tempo 120
length 12
instrument kick
  osc sine
  env 0.001 0.2 0 0
  oneshot
end
instrument bell
  osc fm ratio 3.5 index 2
end
instrument pad
  osc saw
  filter lowpass 1200
end
instrument lead
  osc square
end
pattern beat kick
  x . . . x . . . x . . . x . . .
end
pattern pad pad
  C3 -*15
end
pattern lead lead
  C4 -*15 | D4 -*15
end
pattern ring bell
  C5 .*15
end
section intro 0
section glow 2
section outro 10
play beat 0 12
play pad 0 12
play ring 0 12
play lead 2
play lead 6
)";

::testing::AssertionResult parses(const std::string& text) {
  synth::Song song;
  std::string error;
  if (synth::parseSong(text, song, error)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << error << "\n--- the song:\n" << text;
}

TEST(SongLanguageGuide, EveryExampleOfTheTablesParses) {
  const std::string text = chapter();
  ASSERT_FALSE(text.empty()) << "docs/making-a-production.md has no chapter \"The song language\"";
  // Where each table's examples go: a template with the example as EXAMPLE.
  const std::map<std::string, std::string> places = {
      {"Song statement", std::string(kBase) + "EXAMPLE\n"},
      {"Instrument key", std::string(kBase) + "instrument t\n  osc sine\n  env 0.01 0.1 0 0.1\n  EXAMPLE\nend\n"},
      {"Oscillator option", std::string(kBase) + "instrument t\n  EXAMPLE\nend\n"},
      {"Play option", std::string(kBase) + "EXAMPLE\n"},
      {"Sync rule option", std::string(kBase) + "EXAMPLE\n"},
  };
  for (const auto& [table, place] : places) {
    const auto rows = rowsOf(text, table);
    EXPECT_FALSE(rows.empty()) << "no table headed \"" << table << "\"";
    for (const auto& row : rows) {
      ASSERT_EQ(row.size(), 3u) << table << ": a row needs a keyword, what it does and an example";
      std::string example = code(row[2]);
      SCOPED_TRACE(table + ": " + example);
      EXPECT_NE(example.find(code(row[0])), std::string::npos) << "the example does not use " << row[0];
      // A block's first line gets a body and its end.
      if (example.rfind("instrument ", 0) == 0) example += "\n  osc noise\nend";
      if (example.rfind("pattern ", 0) == 0) example += "\n  x\nend";
      std::string song = place;
      song.replace(song.find("EXAMPLE"), 7, example);
      EXPECT_TRUE(parses(song));
    }
  }
  // The grid tokens, each in a pattern of its own; the placeholders stand
  // for a token and a number.
  const auto tokens = rowsOf(text, "Grid token");
  EXPECT_FALSE(tokens.empty()) << "no table headed \"Grid token\"";
  const std::map<std::string, std::string> stands = {
      {"TOKEN:N", "x:80 D4:30"}, {"TOKEN*N", "x*4 .*3"}, {"-", "x - - C4+E4 -"}, {"|", "x | x"}};
  for (const auto& row : tokens) {
    std::string cell = row[0];
    std::string grid;
    std::istringstream words(cell);
    for (std::string word; std::getline(words, word, ',');) {
      word = code(trim(word));
      const auto stand = stands.find(word);
      grid += " " + (stand == stands.end() ? word : stand->second);
    }
    SCOPED_TRACE("grid token " + cell);
    EXPECT_TRUE(parses(std::string(kBase) + "pattern g lead\n " + grid + "\nend\n"));
  }
}

// The words the parser compares a song's words with, read from its source:
// statements, keys, options, waves and filter modes.
std::set<std::string> parserWords() {
  const std::string source = readFile(kSource + "/tools/synth/SongFile.cpp");
  std::set<std::string> words;
  const std::regex compared(R"re((?:key|option|t|token|body|tokens_\[\d\]) == "([a-z]+)")re");
  for (std::sregex_iterator it(source.begin(), source.end(), compared), end; it != end; ++it) words.insert((*it)[1]);
  const std::regex wave(R"re(\{"([a-z]+)", Wave::)re");
  for (std::sregex_iterator it(source.begin(), source.end(), wave), end; it != end; ++it) words.insert((*it)[1]);
  return words;
}

TEST(SongLanguageGuide, EveryWordTheParserKnowsIsInTheGuide) {
  const std::string text = chapter();
  ASSERT_FALSE(text.empty());
  const std::set<std::string> words = parserWords();
  // The scan finds the parser's words (a sample of each kind).
  for (const char* known : {"tempo", "osc", "level", "gain", "nooverlap", "fm", "bandpass", "sections"})
    EXPECT_EQ(words.count(known), 1u) << known << " was not found in tools/synth/SongFile.cpp";
  for (const std::string& word : words) {
    EXPECT_NE(text.find("`" + word), std::string::npos)
        << "the song language's \"" << word << "\" is not in the guide's chapter \"The song language\"";
  }
}

}  // namespace

#endif  // LH_HAVE_SYNTH
