// Every instruction form against GNU as and objdump: each form is assembled with a spread of
// operands (every register in every position, memory forms, edge immediates), a GNU twin of each
// statement is assembled by as, and both byte streams are decoded by objdump. The decoded texts
// must agree; where GNU's {load}, {store} and {disp32} pseudo-prefixes force the same choice of
// encoding, the bytes must agree too.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "asm/assembler/AsmCompiler.h"
#include "asm/assembler/AsmInstructionTable.h"
#include "tests/asm/AsmFormInstances.h"
#include "tests/asm/AsmTestUtil.h"
#include "tests/support/TestSupport.h"

namespace {

struct Decoded {
  std::vector<uint8_t> bytes;
  std::string text;
};

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

std::string Normalise(const std::string& raw) {
  // Runs of blanks become one blank.
  std::string text;
  for (char c : raw) {
    bool blank = c == ' ' || c == '\t';
    if (blank && (text.empty() || text.back() == ' ')) continue;
    text += blank ? ' ' : c;
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  if (text.rfind("movabs ", 0) == 0) text.replace(0, 6, "mov");
  ReplaceAll(text, "DWORD PTR ds:", "ds:");
  if (text.size() > 2 && text.compare(text.size() - 2, 2, ",1") == 0) text.replace(text.size() - 1, 1, "0x1");
  // Operand order of the symmetric operations follows the encoding GNU picked.
  for (const char* op : {"xchg ", "test "}) {
    if (text.rfind(op, 0) != 0) continue;
    std::string operands = text.substr(5);
    size_t comma = operands.find(',');
    if (comma == std::string::npos || operands.find(',', comma + 1) != std::string::npos) continue;
    std::string a = operands.substr(0, comma), b = operands.substr(comma + 1);
    if (a > b) text = op + b + "," + a;
  }
  return text;
}

// Lines "  addr:<TAB>bytes<TAB>text" of an objdump listing.
std::vector<Decoded> ParseObjdump(const std::string& output) {
  std::vector<Decoded> list;
  std::istringstream in(output);
  std::string line;
  while (std::getline(in, line)) {
    size_t colon = line.find(":\t");
    if (colon == std::string::npos) continue;
    size_t tab = line.find('\t', colon + 2);
    if (tab == std::string::npos) continue;
    std::string address = line.substr(0, colon);
    if (address.find_first_not_of(" 0123456789abcdef") != std::string::npos) continue;
    Decoded d;
    std::istringstream bytes(line.substr(colon + 2, tab - colon - 2));
    std::string b;
    while (bytes >> b) d.bytes.push_back(static_cast<uint8_t>(std::stoul(b, nullptr, 16)));
    d.text = Normalise(line.substr(tab + 1));
    list.push_back(d);
  }
  return list;
}

void RunOracle(bool wide) {
  std::string out;
  if (twtest::RunCommand({"as", "--version"}, &out) != 0 || twtest::RunCommand({"objdump", "--version"}, &out) != 0)
    GTEST_SKIP() << "GNU as/objdump not installed";
  std::vector<asmtest::FormInstance> instances = asmtest::GenerateFormInstances(wide);
  ASSERT_GT(instances.size(), 100u);
  std::string dir = twtest::MakeTempSubdir(wide ? "oracle64" : "oracle32");

  // Ours: assembled statement by statement, variables placed at offset 0 so that the element
  // offsets appear in the code.
  std::vector<uint8_t> ourBytes;
  int failures = 0;
  for (asmtest::FormInstance& in : instances) {
    // A declared variable, so that "call v;" is not read as a jump to a label.
    asmtest::Assembled a = asmtest::Assemble("float v; " + in.ours, wide ? 2 : 1);
    if (!a.ok) {
      ADD_FAILURE() << "rejected: " << in.ours;
      if (++failures > 20) return;
      continue;
    }
    for (CVar* var : a.block->Vars()) a.block->SetVarAddress(var->GetName(), 0);
    in.bytes = a.block->StageBuffer(1);
    ourBytes.insert(ourBytes.end(), in.bytes.begin(), in.bytes.end());
  }
  ASSERT_EQ(failures, 0);
  twtest::WriteFileBytes(dir + "/ours.bin", ourBytes);

  std::string source = ".intel_syntax noprefix\n";
  for (const asmtest::FormInstance& in : instances) source += in.gnu + "\n";
  twtest::WriteFileBytes(dir + "/twin.s", std::vector<uint8_t>(source.begin(), source.end()));
  ASSERT_EQ(twtest::RunCommand({"as", wide ? "--64" : "--32", "-o", dir + "/twin.o", dir + "/twin.s"}, &out), 0);

  std::string ourListing, gnuListing;
  ASSERT_EQ(twtest::RunCommand({"objdump", "-D", "-b", "binary", "-m", wide ? "i386:x86-64" : "i386", "-M", "intel",
                                "--insn-width=16", dir + "/ours.bin"},
                               &ourListing),
            0);
  ASSERT_EQ(twtest::RunCommand({"objdump", "-d", "-M", "intel", "--insn-width=16", dir + "/twin.o"}, &gnuListing), 0);
  std::vector<Decoded> ours = ParseObjdump(ourListing);
  std::vector<Decoded> gnu = ParseObjdump(gnuListing);
  ASSERT_EQ(gnu.size(), instances.size());

  size_t next = 0;
  for (size_t i = 0; i < instances.size() && failures <= 20; ++i) {
    const asmtest::FormInstance& in = instances[i];
    ASSERT_LT(next, ours.size());
    const Decoded& o = ours[next++];
    std::string context = in.ours + "  /  " + in.gnu;
    if (o.bytes != in.bytes) {
      ADD_FAILURE() << "objdump split our bytes differently: " << context << " ours " << asmtest::HexOf(in.bytes.data(), in.bytes.size())
                    << " decoded " << asmtest::HexOf(o.bytes.data(), o.bytes.size());
      ++failures;
      break;
    }
    if (o.text != gnu[i].text) {
      ADD_FAILURE() << context << "\n  ours: " << o.text << "\n  GNU:  " << gnu[i].text;
      ++failures;
    } else if (in.exact && in.bytes != gnu[i].bytes) {
      ADD_FAILURE() << context << "\n  ours: " << asmtest::HexOf(in.bytes.data(), in.bytes.size())
                    << "\n  GNU:  " << asmtest::HexOf(gnu[i].bytes.data(), gnu[i].bytes.size());
      ++failures;
    }
  }
  EXPECT_EQ(failures, 0);
}

TEST(AsmOracle, FormsOf32BitCodeMatchGnu) { RunOracle(false); }
TEST(AsmOracle, FormsOf64BitCodeMatchGnu) { RunOracle(true); }

}  // namespace
