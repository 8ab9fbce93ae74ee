/*
 * Replaces variables in a script line and splits a line into words. Each function makes one pass
 * from left to right and throws ScriptError on an unclosed brace or quote.
 */
#include "tools/xsession/ScriptText.h"

std::string SubstituteVariables(const std::string& line, const ScriptVariables& variables) {
  std::string out;
  for (size_t i = 0; i < line.size();) {
    if (line[i] == '$' && i + 1 < line.size() && line[i + 1] == '{') {
      size_t close = line.find('}', i + 2);
      if (close == std::string::npos) throw ScriptError("unclosed ${ in line");
      std::string name = line.substr(i + 2, close - i - 2);
      auto found = variables.find(name);
      if (found == variables.end()) throw ScriptError("unknown variable ${" + name + "} (give it with --var " + name + "=...)");
      // The value is not scanned again, so a "${" inside it stays as text.
      out += found->second;
      i = close + 1;
    } else {
      out += line[i++];
    }
  }
  return out;
}

std::vector<std::string> SplitScriptLine(const std::string& line) {
  std::vector<std::string> words;
  size_t i = 0;
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (i < line.size()) {
    while (i < line.size() && blank(line[i])) ++i;
    // '#' starts a comment only where a word would begin; "a#b" is one word.
    if (i >= line.size() || line[i] == '#') break;
    std::string word;
    while (i < line.size() && !blank(line[i])) {
      // Quotes may open inside a word: a"b c"d gives "ab cd", and "" alone gives an empty word.
      if (line[i] == '"') {
        ++i;
        bool closed = false;
        while (i < line.size()) {
          char c = line[i++];
          if (c == '"') {
            closed = true;
            break;
          }
          if (c == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) c = line[i++];
          word += c;
        }
        if (!closed) throw ScriptError("unclosed quote");
      } else {
        word += line[i++];
      }
    }
    words.push_back(word);
  }
  return words;
}
