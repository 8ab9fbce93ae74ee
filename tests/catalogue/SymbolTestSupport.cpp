#include "SymbolTestSupport.h"

#include <fstream>

#include "platform/base/ProcessValues.h"
#include "platform/base/StringTable.h"
#include "tests/support/TestSupport.h"

namespace cattest {

void SymbolTest::SetUp() {
  FreePrimitiveSymbols();
  SetTextMeasurer(nullptr);
}

void SymbolTest::TearDown() {
  FreePrimitiveSymbols();
  SetTextMeasurer(nullptr);
  LoadStringTableFile("");
  SetSymbolLabelsDrawn(true);
}

void SymbolTest::UseEditorMode() {
  SetSymbolLabelsDrawn(true);
  SetTextMeasurer(&measurer);
}

void SymbolTest::LoadNumberedTexts() {
  std::string path = twtest::TempDir() + "/numbered-texts.txt";
  {
    std::ofstream out(path);
    for (int id = 19000; id <= 27000; ++id) out << id << "\tT" << id << "\n";
  }
  ASSERT_TRUE(LoadStringTableFile(path));
}

}  // namespace cattest
