// Symbols drawn with the system's own texts: a module holding a standard, an inline and a round
// symbol, saved as a component record and drawn by twschem render; the picture is checked by
// python3 against the layout rule applied to text widths read from the font file itself.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "catalogue/PrimitiveFactory.h"
#include "catalogue/PrimitiveSymbol.h"
#include "engine/component/Inst.h"
#include "engine/modules/InstCustom.h"
#include "engine/modules/SchematicContents.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CFile.h"
#include "plugin/classes/SystemStart.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr int kMidiToVoices = 365;  // standard symbol with a long title and labelled pins
constexpr int kIntInvert = 303;     // inline symbol
constexpr int kStreamLess = 318;    // round symbol

TEST(SymbolTextsRender, TitlesAndPinLabelsAreDrawnAndSizeTheStandardSymbol) {
  StartSystem(kSystemClasses);
  const std::string dir = twtest::MakeTempSubdir("symbol-texts");
  std::string fixture;
  {
    CInstCustom top(1, nullptr, nullptr, 5, 5);
    top.SetLabel("Texts");
    CInst* std = CreatePrimitive(kMidiToVoices, nullptr, &top, 10, 10);
    CInst* inl = CreatePrimitive(kIntInvert, nullptr, &top, 10, 40);
    CInst* round = CreatePrimitive(kStreamLess, nullptr, &top, 30, 40);
    ASSERT_TRUE(std && inl && round);
    for (CInst* child : {std, inl, round}) top.GetContents()->AddChild(child);
    const CPrimitiveSymbol* symbol = GetPrimitiveSymbol(kMidiToVoices);
    ASSERT_NE(symbol, nullptr);
    ASSERT_FALSE(symbol->m_name.IsEmpty());
    fixture = "std 10 10 " + std::string(symbol->m_name.GetString()) + "\n";
    int labels = 0;
    for (const auto* pins : {&symbol->m_inputs, &symbol->m_outputs})
      for (const CConnectorInfo* pin : *pins) {
        if (pin->m_label.IsEmpty()) continue;
        fixture += std::string(pins == &symbol->m_inputs ? "in " : "out ") + std::to_string(static_cast<int>(pin->m_y) / 2) +
                   " " + pin->m_label.GetString() + "\n";
        ++labels;
      }
    EXPECT_GE(labels, 3);
    fixture += "inline 10 40\nround 30 40\n";
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    top.Save(ar);
    ar.Close();
    twtest::WriteFileBytes(dir + "/texts.twm", file.Bytes());
  }
  twtest::WriteFileBytes(dir + "/fixture.txt", std::vector<uint8_t>(fixture.begin(), fixture.end()));
  ASSERT_EQ(twtest::RunCommand({TW_TWSCHEM, "render", dir + "/texts.twm", dir + "/texts.png"}), 0);
  std::string font;
  ASSERT_EQ(twtest::RunCommand({"fc-match", "-f", "%{file}", "Liberation Sans"}, &font), 0);
  std::string out;
  const int rc = twtest::RunCommand({"python3", twtest::SourceDir() + "/tests/plugin/classes/symbol_texts_check.py",
                                     dir + "/texts.png", dir + "/fixture.txt", font},
                                    &out);
  EXPECT_EQ(rc, 0) << fixture << out;
}

}  // namespace
