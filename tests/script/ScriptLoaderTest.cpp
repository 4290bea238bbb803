// The script reader: lexical rules, line numbers, dispatch and its gate by
// production type, the namespace block and number parsing.

#include <gtest/gtest.h>

#include "ScriptTestSupport.h"

using demomath::Color3;
using demomath::Color4;
using demomath::Range;
using demomath::Vector3;

namespace {

// Lines the loader would hand out for a text, as token lists.
std::vector<std::vector<std::string>> tokenLines(const std::string& text) {
  // Lines are read without lower-casing (false). The list is cleared after each line so every
  // entry holds only that line's tokens.
  ScriptLoader loader;
  loader.readText(text);
  std::vector<std::vector<std::string>> out;
  std::vector<std::string> tokens;
  while (loader.nextLine(tokens, false)) {
    out.push_back(tokens);
    tokens.clear();
  }
  return out;
}

using Lines = std::vector<std::vector<std::string>>;

}  // namespace

// ---- lexical rules --------------------------------------------------------

TEST(ScriptLexer, CommentAndCharacterRules) {
  struct Case {
    const char* name;
    const char* text;
    Lines expected;
  } cases[] = {
      {"semicolon is removed, not a comment", "a = 1 ; note", {{"a", "=", "1", "note"}}},
      {"leading semicolon or hash drops the line", ";x\n#y\nz", {{"z"}}},
      {"indented hash is not a comment", "  # note", {{"#", "note"}}},
      {"tab is removed, joining words", "float\ta = 1", {{"floata", "=", "1"}}},
      {"leading tab disappears", "\tfloat a = 1", {{"float", "a", "=", "1"}}},
      {"block comment up to a line starting */", "/* a */\nb\n  */\nc\n*/ d\ne", {{"e"}}},
      {"*/ without an open comment is dropped", "*/\na", {{"a"}}},
      {"/ alone is not a comment opener", "/\n*", {{"/"}, {"*"}}},
      {"CRLF line ends", "a\r\nb c\r\n", {{"a"}, {"b", "c"}}},
      {"line of only tabs and semicolons is dropped", "\t;\t\nx", {{"x"}}},
      {"line of spaces is kept without tokens", "   \nx", {{}, {"x"}}},
      {"other whitespace separates", "a\vb\fc d\re", {{"a", "b", "c", "d", "e"}}},
      {"no final line break", "last", {{"last"}}},
      {"quotes, braces and = are plain characters", "k=\"v\" {x}", {{"k=\"v\"", "{x}"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(tokenLines(c.text), c.expected) << c.name;
}

TEST(ScriptLexer, LineNumbersCountPhysicalLines) {
  ScriptRun run;
  run.load("/* header\n*/\n\nnamespace a\r\n{\r\nfloat x = abc\n}\n", nullptr);
  EXPECT_EQ(run.errors(), std::vector<std::string>{"6: cannot parse float"});
}

// The log line has the "!! parse error on line(N) : " form, where N counts the two comment lines.
TEST(ScriptLexer, ErrorOnFifthLineAfterTwoCommentLines) {
  ScriptRun run;
  run.load("# one\n; two\nnamespace a\n{\nbogus x = 1\n}\n", nullptr);
  EXPECT_TRUE(run.log.hasLine("!! parse error on line(5) : unknown symbol \"bogus\"")) << run.log.text();
}

// Lower-casing touches only A-Z, leaves the two-byte UTF-8 character as it is, and also rewrites
// the stored line text. At the end of input nextLine returns false and leaves the previous tokens
// in place.
TEST(ScriptLexer, NextLineLowerCasesOnlyAsciiLettersInPlace) {
  ScriptLoader loader;
  loader.readText("MiXeD \xC3\x84 Z");
  std::vector<std::string> tokens;
  ASSERT_TRUE(loader.nextLine(tokens, true));
  EXPECT_EQ(tokens, (std::vector<std::string>{"mixed", "\xC3\x84", "z"}));
  EXPECT_EQ(loader.lines()[0].text, "mixed \xC3\x84 z");
  EXPECT_FALSE(loader.nextLine(tokens, true));
  EXPECT_EQ(tokens.size(), 3u) << "the end leaves the list alone";
}

// skipBlock does not count nesting: it stops after the first line containing "}", here "} b", so
// the next line read is "next". With no closing brace it moves to the end, and calling it again
// there leaves the index at 2.
TEST(ScriptLexer, SkipBlockStopsAtFirstClosingBraceAndAtTheEnd) {
  ScriptLoader loader;
  loader.readText("a {\n{\n} b\nnext");
  loader.skipBlock();
  std::vector<std::string> tokens;
  ASSERT_TRUE(loader.nextLine(tokens, false));
  EXPECT_EQ(tokens, std::vector<std::string>{"next"});

  loader.readText("no\nclose");
  loader.skipBlock();
  EXPECT_EQ(loader.lineIndex(), loader.lineCount());
  loader.skipBlock();  // already at the end
  EXPECT_EQ(loader.lineIndex(), 2);
}

// ---- numbers --------------------------------------------------------------

TEST(ScriptNumbers, FloatReadsLongestValidPrefix) {
  // The longest valid prefix is parsed, so a dangling exponent is ignored ("1e" reads 1, "2e+"
  // reads 2) and "0x1p3" reads 0 from its leading "0". A token fails when it has no digits, when
  // its value does not fit a float (1e40), or when it is nan or inf.
  struct Case { const char* token; bool ok; float value; } cases[] = {
      {"2.5", true, 2.5f},   {"1.5abc", true, 1.5f}, {"-3", true, -3.0f},  {"+7", true, 7.0f},
      {".5", true, 0.5f},    {"5.", true, 5.0f},     {"1e3", true, 1000.0f}, {"1e", true, 1.0f},
      {"2e+", true, 2.0f},   {"1.5.3", true, 1.5f},  {"1E-2x", true, 0.01f}, {"abc", false, 0},
      {"", false, 0},        {"-", false, 0},        {".", false, 0},      {"+.e1", false, 0},
      {"1e40", false, 0},    {"nan", false, 0},      {"inf", false, 0},    {"0x1p3", true, 0.0f},
  };
  for (const auto& c : cases) {
    float v = 99.0f;
    EXPECT_EQ(ScriptLoader::parseFloat(c.token, v), c.ok) << c.token;
    EXPECT_FLOAT_EQ(v, c.ok ? c.value : 99.0f) << c.token << ": a failure leaves the value alone";
  }
}

TEST(ScriptNumbers, IntReadsDecimalPrefixWithin32Bits) {
  // Only a decimal prefix is read, with an optional sign, so "1.5" gives 1 and "0x10" gives 0.
  // ".5" fails because no digit comes first. Values outside the 32-bit signed range fail instead
  // of wrapping.
  struct Case { const char* token; bool ok; int value; } cases[] = {
      {"42", true, 42},           {"1.5", true, 1},           {"0x10", true, 0},
      {"-17ms", true, -17},       {"+3", true, 3},            {"2147483647", true, 2147483647},
      {"-2147483648", true, -2147483647 - 1},                 {"2147483648", false, 0},
      {"-2147483649", false, 0},  {"99999999999999999999", false, 0},
      {"", false, 0},             {"-", false, 0},            {"x1", false, 0},
      {".5", false, 0},
  };
  for (const auto& c : cases) {
    int v = 99;
    EXPECT_EQ(ScriptLoader::parseInt(c.token, v), c.ok) << c.token;
    EXPECT_EQ(v, c.ok ? c.value : 99) << c.token;
  }
}

TEST(ScriptNumbers, BlendModeNamesAndValues) {
  // These ten lower-case names are the whole accepted list. An upper-case name is refused here, so
  // callers must lower-case it first, as the namespace block does.
  struct Case { const char* name; int value; } cases[] = {
      {"gl_zero", 0},
      {"gl_one", 1},
      {"gl_dst_color", 0x0306},
      {"gl_one_minus_dst_color", 0x0307},
      {"gl_src_alpha", 0x0302},
      {"gl_one_minus_src_alpha", 0x0303},
      {"gl_one_minus_src_color", 0x0301},
      {"gl_dst_alpha", 0x0304},
      {"gl_one_minus_dst_alpha", 0x0305},
      {"gl_src_alpha_saturate", 0x0308},
  };
  for (const auto& c : cases) {
    int v = -1;
    EXPECT_TRUE(ScriptLoader::parseBlendMode(c.name, v)) << c.name;
    EXPECT_EQ(v, c.value) << c.name;
  }
  int v = -1;
  EXPECT_FALSE(ScriptLoader::parseBlendMode("gl_src_color", v));
  EXPECT_FALSE(ScriptLoader::parseBlendMode("GL_ONE", v)) << "names are matched after lower-casing";
}

// ---- load and dispatch ----------------------------------------------------

TEST(ScriptLoad, LogsStartAndEndAndClearsStores) {
  // The first log line names the script and the last is "Parsing done!". A successful load clears
  // stored values but keeps namespaces: "old" still exists while its float reads 0, and all events
  // are gone.
  ScriptRun run;
  Params::instance().addFloat("old", "x", 1);
  democore::SyncManager::instance().addEvent("old", democore::Event());
  run.load("namespace n\n{\nint a = 3\n}\n", nullptr);
  const auto messages = run.log.messages();
  ASSERT_GE(messages.size(), 2u);
  EXPECT_EQ(messages.front(), "loading script " + run.path);
  EXPECT_EQ(messages.back(), "Parsing done!");
  EXPECT_EQ(Params::instance().getInt("n", "a"), 3);
  EXPECT_TRUE(Params::instance().hasNamespace("old")) << "clear keeps namespaces";
  EXPECT_EQ(Params::instance().getFloat("old", "x"), 0.0f);
  std::vector<democore::Event> events;
  democore::SyncManager::instance().allEvents(events);
  EXPECT_TRUE(events.empty());
}

// Whether the path is missing or is a folder, load still returns true and logs the same four
// lines. The existing float and event survive, so the stores are not cleared when the read fails.
TEST(ScriptLoad, UnreadableFileChangesNothing) {
  for (const char* name : {"nothing.txt", "folder"}) {
    ScriptRun run;
    std::filesystem::create_directory(run.folder.path() / "folder");
    Params::instance().addFloat("kept", "x", 1);
    democore::SyncManager::instance().addEvent("kept", democore::Event());
    const std::string path = (run.folder.path() / name).string();
    ScriptLoader loader;
    EXPECT_TRUE(loader.load(path, nullptr));
    const std::vector<std::string> expected = {
        "loading script " + path,
        "ScriptLoader::readFile() - cannot open file " + path + " for reading!",
        "cannot open script file " + path + " for reading!",
        "Parsing done!",
    };
    EXPECT_EQ(run.log.messages(), expected) << name;
    EXPECT_EQ(Params::instance().getFloat("kept", "x"), 1.0f) << name;
    std::vector<democore::Event> events;
    democore::SyncManager::instance().allEvents(events);
    EXPECT_EQ(events.size(), 1u) << name;
  }
}

// "Texture" is not a keyword because matching is case-sensitive. An unknown header is not skipped,
// so its "{" is reported and the namespace inside is read normally. The outer "}" and the indented
// "# note" line are then reported too.
TEST(ScriptLoad, KeywordsAreCaseSensitiveAndUnknownBlocksAreNotSkipped) {
  ScriptRun run;
  run.load("Texture foo\n{\nnamespace inner\n{\nfloat a = 1\n}\n}\n  # note\n", nullptr);
  const std::vector<std::string> expected = {
      "1: unknown block = Texture",
      "2: unknown block = {",
      "7: unknown block = }",
      "8: unknown block = #",
  };
  EXPECT_EQ(run.errors(), expected);
  EXPECT_EQ(Params::instance().getFloat("inner", "a"), 1.0f) << "the namespace inside was read";
}

TEST(ScriptLoad, BlocksOfTheOtherProductionTypeAreReportedAndSkipped) {
  struct Case { int type; const char* keyword; const char* message; } cases[] = {
      {3, "democonfig", "demo config not supported in this prod type"},
      {3, "timeline", "timeline not supported in this prod type"},
      {3, "bpm x", "beat not supported in this prod type"},
      {3, "trigger x", "triggers not supported in this prod type"},
      {3, "event x", "events not supported in this prod type"},
      {1, "poem", "poems are not supported in this prod type"},
      {1, "songinfo", "poems are not supported in this prod type"},
      {0, "democonfig", "demo config not supported in this prod type"},
  };
  for (const auto& c : cases) {
    BareDemo demo;
    NullProduction disk(democore::kPoemDiskProduction);
    democore::DemoContext* production = c.type == 1 ? static_cast<democore::DemoContext*>(&demo)
                                        : c.type == 3 ? &disk : nullptr;
    ScriptRun run;
    run.load(std::string(c.keyword) + "\n{\nsecret = 1\n{\n}\nnamespace after\n{\nint a = 1\n}\n", production);
    EXPECT_EQ(run.errors(), std::vector<std::string>{std::string("1: ") + c.message}) << c.keyword;
    EXPECT_EQ(Params::instance().getInt("after", "a"), 1) << c.keyword;
  }
}

TEST(ScriptLoad, AwkwardInputIsReportedWithoutReadingPastTheEnd) {
  struct Case { const char* name; std::string text; std::vector<std::string> errors; } cases[] = {
      {"empty file", "", {}},
      {"only blank and comment lines", "\n\n# x\n/*\n", {}},
      {"line of spaces at top level", "   \n", {"1: syntax error"}},
      {"namespace header without a name", "namespace\n{\nint a = 1\n}\nx",
       {"1: namespace declaration must have exactly 2 tokens", "5: unknown block = x"}},
      {"namespace header with three tokens", "namespace a b\n{\n}\n",
       {"1: namespace declaration must have exactly 2 tokens"}},
      {"namespace without brace", "namespace a\nint b = 1\n",
       {"2: namespace must start with {"}},
      {"namespace at the end of the file", "namespace a", {"1: namespace must start with {"}},
      {"block that never closes", "namespace a\n{\nint b = 1\n", {}},
      {"refused block that never closes", "poem\n{\nx\n", {"1: poems are not supported in this prod type"}},
      {"NUL bytes", std::string("\0\0\0\n\0", 5),
       {std::string("1: unknown block = \0\0\0", 22), std::string("2: unknown block = \0", 20)}},
  };
  for (const auto& c : cases) {
    ScriptRun run;
    BareDemo demo;
    run.load(c.text, &demo);
    EXPECT_EQ(run.errors(), c.errors) << c.name;
    EXPECT_TRUE(run.log.hasLine("Parsing done!")) << c.name;
  }
}

TEST(ScriptLoad, VeryLongLinesAndTokens) {
  ScriptRun run;
  const std::string name(100000, 'n');
  const std::string value(50000, '7');
  run.load("namespace a\n{\nstring " + name + " = " + value + " " + value + "\nint big = " + value + "\n}\n",
           nullptr);
  EXPECT_EQ(Params::instance().getString("a", name), value + " " + value);
  EXPECT_EQ(run.errors(), std::vector<std::string>{"4: cannot parse int"});
}

// ---- namespace block ------------------------------------------------------

TEST(NamespaceBlock, EveryTypeIsStoredLowerCased) {
  // Namespace and key names are lower-cased, and so are values, which is why "FALSE" and an
  // upper-case blend mode are accepted. The string value is lower-cased with its spaces collapsed.
  ScriptRun run;
  run.load(
      "namespace Test\n{\n"
      "float Size = 2.5\n"
      "int Count = -4\n"
      "bool On = FALSE\n"
      "blendmode Mix = GL_ONE_MINUS_SRC_ALPHA\n"
      "vector3 Pos = 1 2 3\n"
      "range Spread = 0.5 1.5\n"
      "color3 Tint = 0.1 0.2 0.3\n"
      "color4 Fill = 0.1 0.2 0.3 0.4\n"
      "string Greeting = Hello   World\n"
      "}\n",
      nullptr);
  Params& p = Params::instance();
  EXPECT_EQ(p.getFloat("test", "size"), 2.5f);
  EXPECT_EQ(p.getInt("test", "count"), -4);
  EXPECT_FALSE(p.getBool("test", "on"));
  EXPECT_EQ(p.getBlendMode("test", "mix"), 0x0303);
  EXPECT_EQ(p.getVector3("test", "pos"), Vector3(1, 2, 3));
  EXPECT_EQ(p.getRange("test", "spread"), Range(0.5f, 1.5f));
  EXPECT_EQ(p.getColor3("test", "tint"), Color3(0.1f, 0.2f, 0.3f));
  EXPECT_EQ(p.getColor4("test", "fill"), Color4(0.1f, 0.2f, 0.3f, 0.4f));
  EXPECT_EQ(p.getString("test", "greeting"), "hello world");
  EXPECT_EQ(run.errors(), std::vector<std::string>{});
}

TEST(NamespaceBlock, BadEntriesAreReportedAndNotAdded) {
  // Each case reaches Params only when it gives no error. "1e9x9" is accepted as the int 1 by the
  // prefix rule. With the tab removed, "float\tx = 1" becomes three tokens, giving a syntax error
  // and then an unknown symbol.
  struct Case { const char* line; std::vector<std::string> errors; } cases[] = {
      {"float x = abc", {"3: cannot parse float"}},
      {"float x =", {"3: cannot parse float"}},
      {"int x = 1e9x9", {}},
      {"int x = 3000000000", {"3: cannot parse int"}},
      {"bool x = yes", {"3: cannot parse bool"}},
      {"bool x =", {"3: cannot parse bool"}},
      {"blendmode x = gl_src_color", {"3: cannot parse blendmode"}},
      {"vector3 x = 1 2", {"3: cannot parse vector3"}},
      {"vector3 x = 1 b 3", {"3: cannot parse vector3"}},
      {"range x = 1", {"3: cannot parse range"}},
      {"color3 x = 1 1 z", {"3: cannot parse color3"}},
      {"color4 x = 1 1 1", {"3: cannot parse color4"}},
      {"matrix x = 1", {"3: unknown symbol \"matrix\""}},
      {"float", {"3: syntax error"}},
      {"float x", {"3: syntax error"}},
      {"float\tx = 1", {"3: syntax error", "3: unknown symbol \"floatx\""}},
  };
  for (const auto& c : cases) {
    ScriptRun run;
    run.load(std::string("namespace a\n{\n") + c.line + "\n}\n", nullptr);
    EXPECT_EQ(run.errors(), c.errors) << c.line;
    const auto& spaces = Params::instance().namespaces();
    const ParamNamespace space = spaces.count("a") ? spaces.at("a") : ParamNamespace();
    const bool added = !space.floats.empty() || !space.ints.empty() || !space.bools.empty() ||
                       !space.blendModes.empty() || !space.vector3s.empty() || !space.ranges.empty() ||
                       !space.color3s.empty() || !space.color4s.empty() || !space.strings.empty();
    EXPECT_EQ(added, c.errors.empty()) << c.line;
  }
}

// Without "=" the error is reported but the line is still stored. The value is taken from the
// fourth token on, so "float x 5 6" stores 6 and the string line stores "two words".
TEST(NamespaceBlock, MissingEqualsIsReportedButTheLineStillCounts) {
  ScriptRun run;
  run.load("namespace a\n{\nfloat x 5 6\nstring s : Two Words\n}\n", nullptr);
  EXPECT_EQ(run.errors(), (std::vector<std::string>{"3: syntax error", "4: syntax error"}));
  EXPECT_EQ(Params::instance().getFloat("a", "x"), 6.0f);
  EXPECT_EQ(Params::instance().getString("a", "s"), "two words");
}

// The second "a" is logged and the first value kept. "namespace A" is lower-cased to "a", so its
// int joins the existing namespace.
TEST(NamespaceBlock, DuplicateKeepsFirstAndNamespaceCarriesOver) {
  ScriptRun run;
  run.load("namespace a\n{\nfloat a = 1\nfloat a = 2\n}\nnamespace b\n{\n}\nnamespace A\n{\nint n = 1\n}\n",
           nullptr);
  EXPECT_EQ(Params::instance().getFloat("a", "a"), 1.0f);
  EXPECT_TRUE(run.log.hasLine("trying to add float \"a\" with value 2 into params though it already exists!"));
  EXPECT_EQ(Params::instance().getInt("a", "n"), 1) << "a later block of the same name adds to it";
}

// A string with nothing after "=" is stored without error, unlike the float and bool cases above,
// which report.
TEST(NamespaceBlock, EmptyStringValueIsAllowed) {
  ScriptRun run;
  run.load("namespace a\n{\nstring s =\n}\n", nullptr);
  EXPECT_TRUE(run.errors().empty());
  EXPECT_TRUE(Params::instance().namespaces().at("a").strings.count("s"));
}
