#pragma once
// ScriptLoader: reads the production script (data/script.txt) and hands each
// block to its reader, which fills the parameter store and the sync manager
// and delivers the resource, production-setting and timeline declarations to
// the sinks the loader was given (script/ScriptSinks.h).
//
// Use: construct with the sinks, call load(path, production), discard. A
// loader reads one file once; its lines are consumed strictly forward and no
// reader looks back. Block readers outside this file (production, resource
// and poem blocks) use the public line cursor: nextLine, parseError,
// skipBlock and openBlock.
//
// What it does NOT do: clear anything but the parameter store and the sync
// manager, stop at an error (every problem is logged with its line number
// and reading goes on), or give '"', '=', ',' or braces any meaning inside a
// token: tokens are runs of non-whitespace.

#include <string>
#include <vector>

#include "script/ScriptSinks.h"

namespace democore {
class DemoContext;
}

class ScriptLoader {
 public:
  struct ScriptLine {
    int lineNumber;    // 1-based physical line in the file
    std::string text;  // after comment handling and removal of ';' and tabs
  };

  // Without sinks the resource and production blocks are read and
  // reported but applied nowhere.
  ScriptLoader() = default;
  explicit ScriptLoader(const ScriptSinks& sinks) : sinks_(sinks) {}

  // Reads and interprets the whole script. Always returns true; an
  // unreadable file is logged and leaves every store as it was.
  bool load(const std::string& path, democore::DemoContext* production);
  // What load does with a file's text already read (the reload reads the
  // file first, so a file that cannot be read leaves everything as it was).
  void loadText(const std::string& path, const std::string& text, democore::DemoContext* production);
  // Fills the lines from the file; false (lines unchanged) when it cannot
  // be opened.
  bool readFile(const std::string& path);
  // The same from text already in memory (tests, fuzzing).
  void readText(const std::string& text);
  // What load does with the lines once they are read: empties the
  // parameter store and the sync manager, then reads every block.
  void interpret(democore::DemoContext* production);

  // ---- the line cursor, shared by every block reader ----
  // Appends the tokens of the next line (lower-cased in place first when
  // asked) and returns true; false at the end, leaving tokens alone.
  bool nextLine(std::vector<std::string>& tokens, bool lowerCase);
  // "!! parse error on line(N) : message" for the line handed out last.
  void parseError(const std::string& message);
  // Consumes lines up to and including the first whose first token is "}".
  void skipBlock();
  // Reads the line after a block header; true when it starts with "{".
  // Otherwise reports `message` and returns false (the line is consumed).
  bool openBlock(const std::string& message);
  // True when a line is the end of a block.
  static bool closesBlock(const std::vector<std::string>& tokens) {
    return !tokens.empty() && tokens[0] == "}";
  }

  const std::vector<ScriptLine>& lines() const { return lines_; }
  // The parse errors of the text read last, without their line numbers
  // (an edit above an old error moves it, and it is still the old error).
  const std::vector<std::string>& errors() const { return errors_; }
  int lineIndex() const { return lineIndex_; }
  int lineCount() const { return lineCount_; }
  const std::string& namespaceName() const { return namespaceName_; }
  democore::DemoContext* production() const { return production_; }
  const ScriptSinks& sinks() const { return sinks_; }

  // Number tokens are read as formatted stream input reads them: the
  // longest valid decimal prefix counts and the rest of the token is
  // ignored ("1.5abc" is 1.5, "1.5" as an int is 1, "0x10" is 0). No valid
  // prefix, or a value outside the type's range, fails. While a script is
  // interpreted, a number read from only part of its token is logged with
  // its line, the token and the value it was read as.
  static bool parseFloat(const std::string& token, float& out);
  static bool parseInt(const std::string& token, int& out);
  // "true" or "false".
  static bool parseBool(const std::string& token, bool& out);
  // The blend-mode names (gl_zero, gl_src_alpha, ...) and their GL values.
  static bool parseBlendMode(const std::string& token, int& out);
  // Tokens from `first` on, joined with single spaces ("" when there are none).
  static std::string joinFrom(const std::vector<std::string>& tokens, size_t first);
  // Splits at space, tab, vertical tab, form feed, CR and LF.
  static void tokenize(const std::string& text, std::vector<std::string>& out);

 private:
  void dispatch(const std::vector<std::string>& tokens);
  void readNamespace(const std::vector<std::string>& header);
  void readNamespaceEntry(const std::vector<std::string>& tokens);
  template <typename T>
  static void notePartialNumber(const std::string& token, size_t used, T value);

  static const ScriptLoader* interpreting_;

  std::vector<ScriptLine> lines_;
  std::vector<std::string> errors_;
  int lineIndex_ = 0;
  int lineCount_ = 0;
  int lastLineNumber_ = 0;
  std::string namespaceName_;
  democore::DemoContext* production_ = nullptr;
  ScriptSinks sinks_;
};
