// The wave-memory components' code texts: the x86_32 section is made from the x86_64 one by a
// rule that python3's regular expressions state independently (both_sections.py), for every
// component's text and for the corners of the rule.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "audio/mem/InstStreamMemBase.h"
#include "audio/mem/InstStreamTableRead.h"
#include "audio/mem/InstStreamWaveRead.h"
#include "audio/mem/InstStreamWaveWrite.h"
#include "tests/support/TestSupport.h"

namespace mem_code_text_test {

// Runs the python3 check on the texts; its report on failure.
std::string PythonCheck(const std::vector<std::pair<std::string, std::string>>& texts) {
  const std::string dir = twtest::MakeTempSubdir("MemCodeText");
  std::vector<std::string> argv = {"python3", twtest::SourceDir() + "/tests/audio/mem/both_sections.py"};
  for (const auto& [name, text] : texts) {
    const std::string path = dir + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    argv.push_back(path);
  }
  std::string output;
  const int status = twtest::RunCommand(argv, &output, true);
  return status == 0 ? std::string() : "status " + std::to_string(status) + "\n" + output;
}

TEST(MemCodeText, EveryComponentTextFollowsTheRule) {
  const std::vector<std::pair<std::string, std::string>> texts = {
      {"WaveRead", CInstStreamWaveRead::CodeText().GetString()},
      {"WaveReadHop", CInstStreamWaveReadHop::CodeText().GetString()},
      {"WaveArrayRead", CInstStreamWaveArrayRead::CodeText().GetString()},
      {"TableRead", CInstStreamTableRead::CodeText().GetString()},
      {"WaveWriteMono", CInstStreamWaveWriteMono::CodeText().GetString()},
      {"WaveWriteStereo", CInstStreamWaveWriteStereo::CodeText().GetString()}};
  for (const auto& [name, text] : texts) {
    // The 32-bit section exists and differs: every one of these bodies uses a wide register.
    const size_t s32 = text.find("x86_32;"), s64 = text.find("x86_64;");
    ASSERT_NE(s32, std::string::npos) << name;
    ASSERT_NE(s64, std::string::npos) << name;
    EXPECT_NE(text.substr(s32 + 7, s64 - s32 - 7) + "x86;", text.substr(s64 + 7)) << name;
  }
  EXPECT_EQ(PythonCheck(texts), "");
}

TEST(MemCodeText, CornersOfTheRule) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"a;", "loop:mov rax,mem[0];dec rcx;jnz loop;"},
      // Words that only contain a register or a label name are left alone.
      {"", "raxx:mov xrax,rax_;mov r_ax,rsi;jmp raxx;rax8:"},
      // A label that is another label with 32 after it; a label defined twice; digits and '_'.
      {"", "x:jmp x32;x32:jmp x;x:_1a:jmp _1a;"},
      // A label word used before its definition, as a prefix, after other characters and at the end.
      {"d;", "jmp end;mov endx,[end+4];jmp  end ;end:xend:end"},
      // A register as a label; labels with no colon after them are not labels.
      {"", "rdx:jmp rdx;jmp nolabel;nolabel ;"},
      {"", ""},
      {"", ":::"},
  };
  std::vector<std::pair<std::string, std::string>> texts;
  for (size_t k = 0; k < cases.size(); ++k) {
    const std::string text = CInstStreamMemBase::WithBothSections(cases[k].first, cases[k].second).GetString();
    const std::string tail = std::string("x86_64;") + cases[k].second + "x86;";
    EXPECT_EQ(text.substr(0, std::string(cases[k].first).size()), cases[k].first) << k;
    ASSERT_GE(text.size(), tail.size()) << k;
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << k;
    texts.emplace_back("case" + std::to_string(k), text);
  }
  EXPECT_EQ(PythonCheck(texts), "");
  // One case spelled out, so that a rule broken the same way in both places still shows.
  EXPECT_STREQ(CInstStreamMemBase::WithBothSections("", "x:jmp x32;x32:mov rcx,rax;").GetString(),
               "x86_32;x3232:jmp x3232;x3232:mov ecx,eax;x86_64;x:jmp x32;x32:mov rcx,rax;x86;");
}

}  // namespace mem_code_text_test
