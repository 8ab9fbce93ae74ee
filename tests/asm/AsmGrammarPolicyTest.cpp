// The grammar serves another action policy too (as the code editor's colouring twin will):
// a recording policy sees every piece with its place in the text, in every section.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "asm/assembler/AsmGrammar.h"

namespace {

// Runs the grammar with callbacks that only record what they are told. Run resets the parse state,
// points m_text at the text and starts RunGrammar; OnAction and OnInstruction both end in Add,
// which stores a code, the matched text and its offset from the start of m_text. The tests then
// search the recorded pieces with Has. IsSectionActive is true throughout, so pieces arrive
// whatever section they stand in.
class Recorder : public CAsmBase<Recorder> {
 public:
  struct Piece {
    int action;  // an AsmAction, or 1000 + form index for an instruction
    std::string text;
    size_t offset;
  };

  // Names left from an earlier text are dropped and the wave table names seeded again, but pieces
  // is kept, so a Recorder used twice holds the pieces of both texts.
  bool Run(const std::string& text) {
    m_text = &text;
    m_currentSection = 3;
    CompatibilityMode = 0;
    m_declaredNames.Clear();
    m_symbolNames.Clear();
    for (const char* name : kWaveTableNames) m_symbolNames.Add(name);
    SParseResult r = RunGrammar(text.data(), text.data() + text.size());
    stop = static_cast<size_t>(r.stop - text.data());
    return r.full;
  }

  void OnAction(AsmAction action, const char* first, const char* last) { Add(action, first, last); }
  // The shift by 1000 lets form indices share one list with the AsmAction values, which works
  // while those values stay below 1000.
  void OnInstruction(int form, const char* first, const char* last) { Add(1000 + form, first, last); }
  bool IsSectionActive() { return true; }
  bool Is64BitContext() { return m_currentSection == 2; }
  bool IsCompatibilityMode() { return CompatibilityMode == 1; }

  std::vector<Piece> pieces;
  size_t stop = 0;

 private:
  void Add(int action, const char* first, const char* last) {
    pieces.push_back(Piece{action, std::string(first, last), static_cast<size_t>(first - m_text->data())});
  }
  const std::string* m_text = nullptr;
};

bool Has(const Recorder& r, int action, const std::string& text, size_t offset) {
  for (const Recorder::Piece& p : r.pieces)
    if (p.action == action && p.text == text && p.offset == offset) return true;
  return false;
}

TEST(AsmGrammarPolicy, AnotherPolicySeesEveryPieceWithItsPlace) {
  Recorder r;
  std::string text = "float g; /* c */ x86_64; addps xmm0, g[2];\nlbl: stage 0;";
  ASSERT_TRUE(r.Run(text));
  EXPECT_TRUE(Has(r, AA_DECL_WORD, "float", 0));
  EXPECT_TRUE(Has(r, AA_NEW_NAME, "g", 6));
  EXPECT_TRUE(Has(r, AA_SECTION, "x86_64;", 17));
  EXPECT_TRUE(Has(r, AA_MNEMONIC, "addps", 25));
  EXPECT_TRUE(Has(r, AA_FIRST_REG, "xmm0", 31));
  EXPECT_TRUE(Has(r, AA_VAR_NAME, "g", 37));
  EXPECT_TRUE(Has(r, AA_NUMBER, "2", 39));
  EXPECT_TRUE(Has(r, AA_LABEL_NAME, "lbl", 43));
  EXPECT_TRUE(Has(r, AA_STAGE, "stage 0;", 48));
  const CAsmInstructionTable& table = CAsmInstructionTable::Get();
  int addps = table.Mnemonics()[static_cast<size_t>(table.FindMnemonic("addps"))].forms[0];
  // The instruction piece begins after the mnemonic, at the first operand, and runs through the
  // semicolon.
  EXPECT_TRUE(Has(r, 1000 + addps, "xmm0, g[2];", 31));
}

TEST(AsmGrammarPolicy, StopsWhereTheTextNoLongerParses) {
  Recorder r;
  std::string text = "ret; cdq;  // ok\n  movaps xmm10, xmm0;";
  EXPECT_FALSE(r.Run(text));
  // The stop lies past the blanks and the comment, at the start of the statement that xmm10
  // spoils, not at that operand.
  EXPECT_EQ(r.stop, text.find("movaps"));
}

}  // namespace
