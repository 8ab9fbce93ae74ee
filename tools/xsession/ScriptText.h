#pragma once
// The script language of the test tools (twhost, twedit): one command per line, words separated by blanks,
// double quotes around words with blanks (\" and \\ inside), '#' starting a comment, and
// ${NAME} replaced by the value given with --var NAME=VALUE.
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

struct ScriptError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

using ScriptVariables = std::map<std::string, std::string>;

// Replaces every ${NAME}; an unknown name throws ScriptError.
std::string SubstituteVariables(const std::string& line, const ScriptVariables& variables);
// Splits a line into words; an empty result is a blank or comment line. Throws on an open quote.
std::vector<std::string> SplitScriptLine(const std::string& line);
