#include "SymbolTestSupport.h"

#include <fstream>

#include "platform/base/ProcessValues.h"
#include "platform/base/StringTable.h"
#include "tests/support/TestSupport.h"

namespace cattest {

void SymbolTest::SetUp() {
  FreePrimitiveSymbols();
  SetTextMeasurer(nullptr);
  // The rows are checked against the texts each test names: the built-in table is blanked.
  twtest::LoadOnlyStrings();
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
  std::string lines;
  for (int id = 19000; id <= 27000; ++id) lines += std::to_string(id) + "\tT" + std::to_string(id) + "\n";
  twtest::LoadOnlyStrings(lines);
}

}  // namespace cattest
