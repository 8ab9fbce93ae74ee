#pragma once
// Runs a python3 script as an independent oracle: each case is one line of numbers on its standard
// input, each answer one line of numbers on its standard output ("inf", "-inf" and "nan" allowed).
#include <sstream>
#include <string>
#include <vector>

#include "platform/mfc/CString.h"
#include "tests/support/TestSupport.h"

// Answers one list of numbers per case; an empty list when python3 fails.
inline std::vector<std::vector<double>> RunPythonOracle(const char* script, const std::vector<std::vector<double>>& cases) {
  std::string input;
  for (const auto& c : cases) {
    for (size_t k = 0; k < c.size(); ++k) input += (k ? " " : "") + FormatCLocale("%.17g", c[k]);
    input += "\n";
  }
  const std::string dir = twtest::MakeTempSubdir("python_oracle");
  twtest::WriteFileBytes(dir + "/in.txt", std::vector<uint8_t>(input.begin(), input.end()));
  std::string output;
  const int status = twtest::RunCommand(
      {"python3", "-c", "import sys; sys.stdin = open(sys.argv[1]); exec(sys.argv[2])", dir + "/in.txt", script},
      &output);
  if (status != 0) return {};
  std::vector<std::vector<double>> answers;
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    std::vector<double> values;
    std::istringstream words(line);
    std::string word;
    while (words >> word) values.push_back(ParseDoubleCLocale(word.c_str(), nullptr));
    answers.push_back(values);
  }
  return answers;
}
