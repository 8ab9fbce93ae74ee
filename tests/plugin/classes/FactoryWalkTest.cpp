// One walk over every factory row whose class is built: the component made for the row has the
// connectors of its symbol row (count and data type, in order) and the pin counts of its register
// row, so a pin enum or row that drifts from the others fails here.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "catalogue/ConnectorDataType.h"
#include "catalogue/PrimitiveFactory.h"
#include "catalogue/PrimitiveSymbol.h"
#include "engine/core/Inst.h"
#include "engine/links/ConnectorIn.h"
#include "engine/links/ConnectorOut.h"
#include "plugin/classes/ComponentClasses.h"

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
  RegisterComponentClasses();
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

}  // namespace
