// Where the colouring marks an error, against the tools that translate and assemble: the DSP and
// assembler texts of the fuzz corpora (made from the tests' own texts), each edit a seeded
// one-character change. The colouring stops on the line where twdsp says the DSP code does not
// parse, and where twasm --arch 2's "ASM Code Error near:" text begins. The tools start slowly, so
// most edits ask the translator and the assembler in this process, as the tools do, and the first
// edits of each run ask the tools too.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "asm/assembler/AsmCompiler.h"
#include "asm/code/AsmMem.h"
#include "dsp/colouring/AsmFormatter.h"
#include "dsp/translator/DspTranslator.h"
#include "dsp/colouring/DspFormatter.h"
#include "tests/support/TestSupport.h"

namespace {

std::vector<std::string> CorpusTexts(const std::string& name, size_t skipBytes) {
  std::vector<std::string> paths;
  for (const auto& entry : std::filesystem::directory_iterator(twtest::SourceDir() + "/fuzz/corpus/" + name))
    paths.push_back(entry.path().string());
  std::sort(paths.begin(), paths.end());
  std::vector<std::string> texts;
  for (const std::string& path : paths) {
    std::vector<uint8_t> bytes = twtest::ReadFileBytes(path);
    if (bytes.size() <= skipBytes || bytes.size() > 900) continue;
    std::string text(bytes.begin() + static_cast<std::ptrdiff_t>(skipBytes), bytes.end());
    if (text.find('\0') != std::string::npos) continue;
    texts.push_back(text);
  }
  return texts;
}

int LineOf(const std::string& text, int offset) {
  if (offset < 0) return 0;
  return 1 + static_cast<int>(std::count(text.begin(), text.begin() + std::min<size_t>(offset, text.size()), '\n'));
}

std::string WriteText(const std::string& text) {
  static const std::string dir = twtest::MakeTempSubdir("colouring-oracle");
  const std::string path = dir + "/code.txt";
  twtest::WriteFileBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
  return path;
}

// The 1-based line where twdsp's parse stopped; 0 when it did not stop.
int TwdspStopLine(const std::string& text) {
  std::string out;
  twtest::RunCommand({twtest::BinaryDir() + "/tools/twdsp/twdsp", "translate", WriteText(text)}, &out, true);
  const std::string marker = ": the DSP code does not parse from this line on";
  const size_t at = out.find(marker);
  if (at == std::string::npos) return 0;
  const size_t colon = out.rfind(':', at - 1);
  return std::stoi(out.substr(colon + 1, at - colon - 1));
}

// The offset where twasm's "ASM Code Error near:" text begins; -1 without one.
int TwasmStopOffset(const std::string& text) {
  std::string out;
  twtest::RunCommand({twtest::BinaryDir() + "/tools/twasm/twasm", "asm", "--arch", "2", WriteText(text)}, &out, true);
  const std::string marker = "ASM Code Error near: ";
  const size_t at = out.find(marker);
  if (at == std::string::npos) return -1;
  const size_t end = out.find("\r\n", at);
  std::string rest = out.substr(at + marker.size(), (end == std::string::npos ? out.size() : end) - at - marker.size());
  // The rest runs to the end of the text unless it was cut; find its first line in the text.
  const size_t lineEnd = rest.find("\r\n");
  if (lineEnd != std::string::npos) rest = out.substr(at + marker.size(), out.rfind("\r\n") - at - marker.size());
  if (rest.size() <= text.size() && text.compare(text.size() - rest.size(), rest.size(), rest) == 0)
    return static_cast<int>(text.size() - rest.size());
  const size_t found = text.find(rest);
  return found == std::string::npos ? -2 : static_cast<int>(found);
}

constexpr int kEditsAskingTheTools = 12;

// As twdsp translate does it.
int TranslatorStopLine(const std::string& text) {
  CString out;
  CDspTranslator::Translate(out, CString(text));
  return CDspTranslator::LastTranslateFailed() && CDspTranslator::LastFailureText().IsEmpty()
             ? CDspTranslator::LastParseStopLine()
             : 0;
}

// As twasm asm --arch 2 does it.
int AssemblerStopOffset(const std::string& text) {
  twtest::DebugCapture debug;
  bool ok = false;
  delete CAsmCompiler::Compile(CString(text), CAsmMem::ARCH_X86_64, &ok);
  const std::string marker = "ASM Code Error near: ";
  const std::string lines = debug.Text();
  const size_t at = lines.find(marker);
  if (at == std::string::npos) return -1;
  // The rest of the text runs to the end of the line's "\r\n" unless it was cut.
  const std::string rest = lines.substr(at + marker.size(), lines.rfind("\r\n") - at - marker.size());
  if (rest.size() <= text.size() && text.compare(text.size() - rest.size(), rest.size(), rest) == 0)
    return static_cast<int>(text.size() - rest.size());
  const size_t found = text.find(rest);
  return found == std::string::npos ? -2 : static_cast<int>(found);
}

std::string Edit(std::mt19937& random, std::string text) {
  static const std::string kChars = "abxyz019_;,.=+-*/()[]{}# ";
  const size_t at = random() % (text.size() + 1);
  const char c = kChars[random() % kChars.size()];
  switch (random() % 3) {
    case 0: text.insert(at, 1, c); break;
    case 1:
      if (at < text.size() && text[at] != '\n' && text[at] != '\r') text.erase(at, 1);
      break;
    default:
      if (at < text.size() && text[at] != '\n' && text[at] != '\r') text[at] = c;
      break;
  }
  return text;
}

TEST(CodeColouringOracleTest, DspErrorLineIsWhereTheTranslatorStops) {
  std::vector<std::string> texts;
  for (const std::string& text : CorpusTexts("dsp_code", 0)) {
    CColorSpanList list;
    if (TranslatorStopLine(text) == 0 && CDspFormatter::Format(text, &list) == -1) texts.push_back(text);
  }
  ASSERT_GE(texts.size(), 10u);
  std::mt19937 random(11120);
  int stopped = 0;
  for (int n = 0; n < 300; ++n) {
    const std::string text = Edit(random, texts[random() % texts.size()]);
    CColorSpanList list;
    const int line = LineOf(text, CDspFormatter::Format(text, &list));
    const int expected = TranslatorStopLine(text);
    if (n < kEditsAskingTheTools) {
      EXPECT_EQ(TwdspStopLine(text), expected) << text;
    }
    stopped += expected != 0;
    EXPECT_EQ(line, expected) << "edit " << n << ":\n" << text;
  }
  EXPECT_GT(stopped, 100);
}

TEST(CodeColouringOracleTest, AsmErrorLineIsWhereTheAssemblerStops) {
  std::vector<std::string> texts;
  for (const std::string& text : CorpusTexts("asm_text", 1)) {
    CColorSpanList list;
    if (AssemblerStopOffset(text) == -1 && CAsmFormatter::Format(text, &list) == -1) texts.push_back(text);
  }
  ASSERT_GE(texts.size(), 10u);
  std::mt19937 random(11121);
  int stopped = 0;
  for (int n = 0; n < 300; ++n) {
    const std::string text = Edit(random, texts[random() % texts.size()]);
    CColorSpanList list;
    const int line = LineOf(text, CAsmFormatter::Format(text, &list));
    const int expected = LineOf(text, AssemblerStopOffset(text));
    if (n < kEditsAskingTheTools) {
      EXPECT_EQ(TwasmStopOffset(text), AssemblerStopOffset(text)) << text;
    }
    stopped += expected != 0;
    EXPECT_EQ(line, expected) << "edit " << n << ":\n" << text;
  }
  EXPECT_GT(stopped, 100);
}

}  // namespace
