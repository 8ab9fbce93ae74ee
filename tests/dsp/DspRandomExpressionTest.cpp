// Random expressions (operators, built-in functions, channel selections and array element reads),
// translated and run, against the lanes that the independent python3 evaluator (dsp_oracle.py)
// computes for them. TW_DSP_SEED picks another seed; a failure names
// the seed, so that the same cases can be drawn again.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "dsp/translator/DspProgramRunner.h"
#include "tests/support/TestSupport.h"

namespace {

struct Lanes {
  std::string name;
  std::string type;
  uint64_t bits[4] = {};
};

struct ExpectedLane {
  bool anyNan = false;
  std::vector<uint64_t> patterns;  // any of these
};

struct Case {
  int index = 0;
  std::string code;
  std::vector<Lanes> inputs;
  std::string resultType;
  ExpectedLane expected[4];
};

std::vector<Case> ParseCases(const std::string& text) {
  std::vector<Case> cases;
  std::istringstream in(text);
  std::string line;
  Case current;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string word;
    words >> word;
    if (word == "case") {
      current = Case();
      words >> current.index;
    } else if (word == "code") {
      current.code = line.substr(5);
    } else if (word == "lanes") {
      Lanes lanes;
      words >> lanes.name >> lanes.type;
      for (uint64_t& b : lanes.bits) {
        std::string hex;
        words >> hex;
        b = std::strtoull(hex.c_str(), nullptr, 16);
      }
      current.inputs.push_back(lanes);
    } else if (word == "expect") {
      std::string name;
      words >> name >> current.resultType;
      for (ExpectedLane& lane : current.expected) {
        std::string token;
        words >> token;
        if (token == "nan") {
          lane.anyNan = true;
          continue;
        }
        std::istringstream alternatives(token);
        std::string hex;
        while (std::getline(alternatives, hex, '|')) lane.patterns.push_back(std::strtoull(hex.c_str(), nullptr, 16));
      }
    } else if (word == "end") {
      cases.push_back(current);
    }
  }
  return cases;
}

bool IsNan(const std::string& type, uint64_t bits) {
  if (type == "double") return (bits & 0x7FF0000000000000ull) == 0x7FF0000000000000ull && (bits & 0xFFFFFFFFFFFFFull) != 0;
  if (type == "float") return (bits & 0x7F800000u) == 0x7F800000u && (bits & 0x7FFFFFu) != 0;
  return false;
}

std::string Hex(const std::string& type, uint64_t bits) {
  char text[24];
  std::snprintf(text, sizeof text, type == "double" ? "%016llx" : "%08llx", static_cast<unsigned long long>(bits));
  return text;
}

// Which value types had a register spilled to a stack temporary in the text.
void NoteSpills(const std::string& text, bool* floatSpill, bool* doubleSpill) {
  *floatSpill = *floatSpill || text.find("movaps __f_st") != std::string::npos;
  *doubleSpill = *doubleSpill || text.find("movaps __d_st") != std::string::npos;
}

// Runs one case; the empty text when the lanes agree, else what went wrong.
std::string RunCase(const Case& c, bool* floatSpill, bool* doubleSpill) {
  CDspProgramRunner runner;
  if (!runner.LoadDsp(c.code.c_str())) return "load failed: " + std::string(runner.Error().GetString());
  for (const Lanes& lanes : c.inputs) {
    bool ok;
    const size_t bracket = lanes.name.find('[');
    if (bracket != std::string::npos) {
      // An array element: its four lanes at the element's place in the array.
      const int32_t base = runner.VarOffset(lanes.name.substr(0, bracket).c_str());
      const int element = std::atoi(lanes.name.c_str() + bracket + 1);
      ok = base >= 0;
      if (ok) {
        uint8_t* at = runner.Data()->Data() + base;
        if (lanes.type == "double") {
          std::memcpy(at + 32 * element, lanes.bits, 32);
        } else {
          for (int lane = 0; lane < 4; ++lane) {
            const uint32_t bits = static_cast<uint32_t>(lanes.bits[lane]);
            std::memcpy(at + 16 * element + 4 * lane, &bits, 4);
          }
        }
      }
    } else if (lanes.type == "double") {
      double values[4];
      std::memcpy(values, lanes.bits, sizeof values);
      ok = runner.SetDoubleLanes(lanes.name.c_str(), values);
    } else {
      const int32_t values[4] = {static_cast<int32_t>(lanes.bits[0]), static_cast<int32_t>(lanes.bits[1]),
                                 static_cast<int32_t>(lanes.bits[2]), static_cast<int32_t>(lanes.bits[3])};
      ok = runner.SetIntLanes(lanes.name.c_str(), values);
    }
    if (!ok) return "cannot set " + lanes.name;
  }
  NoteSpills(runner.AssemblerText().GetString(), floatSpill, doubleSpill);
  if (!runner.RunFrames(1)) return "run failed: " + std::string(runner.Error().GetString());
  uint64_t actual[4] = {};
  if (c.resultType == "double") {
    double values[4];
    if (!runner.GetDoubleLanes("r", values)) return "cannot read r";
    std::memcpy(actual, values, sizeof actual);
  } else {
    int32_t values[4];
    if (!runner.GetIntLanes("r", values)) return "cannot read r";
    for (int lane = 0; lane < 4; ++lane) actual[lane] = static_cast<uint32_t>(values[lane]);
  }
  std::string report;
  for (int lane = 0; lane < 4; ++lane) {
    const ExpectedLane& want = c.expected[lane];
    bool match = want.anyNan ? IsNan(c.resultType, actual[lane]) : false;
    for (uint64_t p : want.patterns) match = match || p == actual[lane];
    if (match) continue;
    std::string wanted = want.anyNan ? "nan" : "";
    for (uint64_t p : want.patterns) wanted += (wanted.empty() ? "" : "|") + Hex(c.resultType, p);
    report += "  lane " + std::to_string(lane) + ": expected " + wanted + ", got " + Hex(c.resultType, actual[lane]) + "\n";
  }
  if (!report.empty()) report += "assembler text:\n" + std::string(runner.AssemblerText().GetString());
  return report;
}

TEST(DspRandomExpression, TranslatedCodeAgreesWithTheIndependentEvaluator) {
  std::vector<int> seeds = {1, 2, 3};
  if (const char* seed = std::getenv("TW_DSP_SEED")) seeds = {std::atoi(seed)};
  const std::string oracle = twtest::SourceDir() + "/tests/dsp/dsp_oracle.py";
  for (int seed : seeds) {
    std::string out;
    ASSERT_EQ(twtest::RunCommand({"python3", oracle, "cases", "--seed", std::to_string(seed), "--count", "100"}, &out), 0)
        << "the evaluator failed for seed " << seed;
    const std::vector<Case> cases = ParseCases(out);
    ASSERT_EQ(cases.size(), 100u) << "seed " << seed;
    int failures = 0;
    bool floatSpill = false, doubleSpill = false;
    for (const Case& c : cases) {
      const std::string problem = RunCase(c, &floatSpill, &doubleSpill);
      if (problem.empty()) continue;
      // The first few in full; the count says how many more there are.
      if (++failures <= 3)
        ADD_FAILURE() << "seed " << seed << " (TW_DSP_SEED=" << seed << "), case " << c.index << "\n"
                      << c.code << "\n" << problem;
    }
    EXPECT_EQ(failures, 0) << "seed " << seed << ": " << failures << " of " << cases.size() << " cases differ";
    // The expressions are deep enough that float and double register values get spilled.
    EXPECT_TRUE(floatSpill && doubleSpill) << "seed " << seed << ": no spill of a float or a double value";
  }
}

// The declared variables of the chained programs below and their sizes in bytes.
const struct {
  const char* name;
  size_t bytes;
} kChainVars[] = {{"f0", 16}, {"f1", 16}, {"f2", 16}, {"d0", 32}, {"d1", 32}, {"i0", 16},
                  {"i1", 16}, {"fa", 64}, {"da", 96}, {"ia", 80}};

// Runs a chain program for three frames from the inputs of its cases; the bytes of every variable.
std::string RunChain(const std::string& code, const std::vector<const Case*>& parts, std::string* error) {
  CDspProgramRunner runner;
  if (!runner.LoadDsp(code.c_str())) {
    *error = "load failed: " + std::string(runner.Error().GetString());
    return {};
  }
  for (const Case* c : parts) {
    for (const Lanes& lanes : c->inputs) {
      const size_t bracket = lanes.name.find('[');
      const int32_t base = runner.VarOffset(lanes.name.substr(0, bracket).c_str());
      if (base < 0) continue;
      const int element = bracket == std::string::npos ? 0 : std::atoi(lanes.name.c_str() + bracket + 1);
      uint8_t* at = runner.Data()->Data() + base;
      if (lanes.type == "double") {
        std::memcpy(at + 32 * element, lanes.bits, 32);
      } else {
        for (int lane = 0; lane < 4; ++lane) {
          const uint32_t bits = static_cast<uint32_t>(lanes.bits[lane]);
          std::memcpy(at + 16 * element + 4 * lane, &bits, 4);
        }
      }
    }
  }
  if (!runner.RunFrames(3)) {
    *error = "run failed: " + std::string(runner.Error().GetString());
    return {};
  }
  std::string bytes;
  for (const auto& v : kChainVars) {
    const int32_t at = runner.VarOffset(v.name);
    if (at < 0) {
      *error = std::string("no variable ") + v.name;
      return {};
    }
    bytes.append(reinterpret_cast<const char*>(runner.Data()->Data() + at), v.bytes);
  }
  return bytes;
}

// Statements that read what the statements before them assigned: the same chain once as it is,
// where assigned values stay in registers, and once with an empty hop block after every
// statement, whose label makes every statement read its operands from memory. Every variable must
// end with the same bits in both.
TEST(DspRandomExpression, ValuesKeptInRegistersMatchValuesReadFromMemory) {
  const std::string oracle = twtest::SourceDir() + "/tests/dsp/dsp_oracle.py";
  std::string out;
  ASSERT_EQ(twtest::RunCommand({"python3", oracle, "cases", "--seed", "4", "--count", "60"}, &out), 0);
  const std::vector<Case> cases = ParseCases(out);
  ASSERT_EQ(cases.size(), 60u);
  static const char* const kTargets[] = {"f0", "i0", "f1", "d0", "i1", "f2"};
  const std::string header =
      "float f0, f1, f2; double d0, d1; int i0, i1; float fa[4]; double da[3]; int ia[5]; float r;\n";
  int chains = 0;
  for (size_t first = 0; first + 6 <= cases.size(); first += 6) {
    std::string kept = header, forgotten = header;
    std::vector<const Case*> parts;
    for (size_t k = 0; k < 6; ++k) {
      const Case& c = cases[first + k];
      const size_t at = c.code.rfind(" r = ");
      ASSERT_NE(at, std::string::npos) << c.code;
      const std::string statement = std::string(kTargets[k]) + c.code.substr(at + 2) + "\n";
      kept += statement;
      forgotten += statement + "hop(2) { }\n";
      parts.push_back(&c);
    }
    std::string error;
    const std::string a = RunChain(kept, parts, &error);
    ASSERT_TRUE(error.empty()) << error << "\n" << kept;
    const std::string b = RunChain(forgotten, parts, &error);
    ASSERT_TRUE(error.empty()) << error << "\n" << forgotten;
    EXPECT_EQ(a, b) << "the chain ends differently with its values kept in registers:\n" << kept;
    ++chains;
  }
  EXPECT_EQ(chains, 10);
}

}  // namespace
