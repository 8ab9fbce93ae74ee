// One walk over every factory row whose class is built: the component made for the row has the
// connectors of its symbol row (count and data type, in order) and the pin counts of its register
// row, so a pin enum or row that drifts from the others fails here. With a string file loaded,
// the component reports the name and help texts its symbol row names.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/ConnectorDataType.h"
#include "catalogue/PrimitiveFactory.h"
#include "catalogue/PrimitiveSymbol.h"
#include "engine/component/Inst.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "platform/base/StringTable.h"
#include "plugin/classes/SystemStart.h"
#include "tests/support/ChildTest.h"
#include "tests/support/TestSupport.h"

namespace {

// The connectors' data types against the symbol row's pins: a template pin takes its concrete type
// from the asked id, and a primitive built from a module takes the types of the module's inside.
template <class Connector>
void ExpectPinsOfRow(const std::vector<Connector*>& connectors, const std::vector<CConnectorInfo*>& pins,
                     bool module, const char* side) {
  ASSERT_EQ(connectors.size(), pins.size()) << side;
  for (size_t i = 0; i < pins.size(); ++i) {
    const int declared = pins[i]->GetDataType();
    if (declared == CT_Template || module) continue;
    EXPECT_EQ(connectors[i]->GetDataType(), declared) << side << " " << i;
  }
}

TEST(FactoryWalk, EveryComponentHasTheConnectorsOfItsSymbolRowAndRegisterRow) {
  StartSystem(kSystemClasses);
  const CPrimitiveFactoryTable* table = GetPrimitiveFactoryTable();
  int count = 0;
  const PrimitiveFactoryRow* rows = GetPrimitiveFactoryRows(&count);
  int walked = 0;
  for (int i = 0; i < count; ++i) {
    const PrimitiveFactoryRow& row = rows[i];
    if (!table->HasClass(row.id)) continue;
    SCOPED_TRACE("id " + std::to_string(row.id) + " " + row.className);
    std::unique_ptr<CInst> inst(CreatePrimitive(row.id, nullptr, nullptr, 0, 0));
    ASSERT_NE(inst, nullptr);
    ++walked;
    const CPrimitiveSymbol* symbol = inst->GetSymbol();
    // A module (and a retired id, created as a module) has the connectors of its inside.
    if (symbol && row.createdAs != 1) {
      ExpectPinsOfRow(inst->GetInputs(), symbol->m_inputs, inst->IsModule(), "input");
      ExpectPinsOfRow(inst->GetOutputs(), symbol->m_outputs, inst->IsModule(), "output");
    }
    int inputs = 0, outputs = 0;
    ASSERT_TRUE(table->GetPinCounts(row.id, &inputs, &outputs));
    if (inputs != kPinsVariable) {
      EXPECT_EQ(inst->GetInputCount(), inputs);
    }
    if (outputs != kPinsVariable) {
      EXPECT_EQ(inst->GetOutputCount(), outputs);
    }
  }
  EXPECT_GT(walked, 0);
}

// A string file whose text of every id names the id: "#<id>". Symbols keep the texts they first
// read for the rest of the process, so these tests run in fresh processes of their own.
void LoadIdTexts() {
  const std::string path = twtest::TempDir() + "/type-texts.txt";
  FILE* f = std::fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  for (int id = 1; id <= 65535; ++id) std::fprintf(f, "%d\t#%d\n", id, id);
  std::fclose(f);
  ASSERT_TRUE(LoadStringTableFile(path));
}

TEST(TypeTextsTest, ComponentsReportTheTextsOfTheirSymbolRow) {
  twtest::RunChildTest("TypeTextsChild", "ComponentsReportTheTextsOfTheirSymbolRow");
}

TEST(TypeTextsTest, TypesReportTheirNameAndHelp) {
  twtest::RunChildTest("TypeTextsChild", "TypesReportTheirNameAndHelp");
}

// A component reports the name and help texts its symbol row names; a class computes them itself
// only where the row names none.
TW_CHILD_TEST(TypeTextsChild, ComponentsReportTheTextsOfTheirSymbolRow) {
  LoadIdTexts();
  StartSystem(kSystemClasses);
  const CPrimitiveFactoryTable* table = GetPrimitiveFactoryTable();
  int count = 0;
  const PrimitiveFactoryRow* rows = GetPrimitiveFactoryRows(&count);
  int named = 0;
  for (int i = 0; i < count; ++i) {
    const PrimitiveFactoryRow& row = rows[i];
    if (!table->HasClass(row.id)) continue;
    SCOPED_TRACE("id " + std::to_string(row.id) + " " + row.className);
    std::unique_ptr<CInst> inst(CreatePrimitive(row.id, nullptr, nullptr, 0, 0));
    ASSERT_NE(inst, nullptr);
    const CPrimitiveSymbol* symbol = inst->GetSymbol();
    if (!symbol || !symbol->m_typeNameId) continue;
    ++named;
    EXPECT_EQ(std::string(inst->GetTypeName()), "#" + std::to_string(symbol->m_typeNameId));
    if (symbol->m_typeHelpId) {
      EXPECT_EQ(std::string(inst->GetTypeHelp()), "#" + std::to_string(symbol->m_typeHelpId));
    }
  }
  EXPECT_GT(named, 0);
}

// Texts of single types, among them the host-facing components, which once reported none.
TW_CHILD_TEST(TypeTextsChild, TypesReportTheirNameAndHelp) {
  LoadIdTexts();
  StartSystem(kSystemClasses);
  struct Case {
    int id;
    const char* name;
    const char* help;
  };
  for (const Case& c : {Case{453, "#25999", "#25998"}, Case{476, "#26003", "#26001"}, Case{1117, "#26373", "#26374"},
                        Case{1, "#21167", "#21166"}, Case{2, "#20111", "#20110"}, Case{535, "#21209", "#21208"},
                        Case{534, "#21209", "#21208"}}) {
    std::unique_ptr<CInst> inst(CreatePrimitive(c.id, nullptr, nullptr, 0, 0));
    ASSERT_NE(inst, nullptr) << c.id;
    EXPECT_EQ(std::string(inst->GetTypeName()), c.name) << c.id;
    EXPECT_EQ(std::string(inst->GetTypeHelp()), c.help) << c.id;
  }
}

}  // namespace
