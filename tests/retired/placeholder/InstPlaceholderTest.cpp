#include <gtest/gtest.h>

#include <memory>

#include "catalogue/PrimitiveFactory.h"
#include "catalogue/PrimitiveSymbol.h"
#include "retired/InstPlaceholder.h"
#include "engine/component/Inst.h"
#include "engine/core/RunMode.h"
#include "platform/base/ProcessValues.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CFile.h"
#include "tests/support/TestSupport.h"

namespace {

class PlaceholderTest : public ::testing::Test {
 protected:
  // The factory table and the list of types met outlive a test, so both are emptied here and again
  // in TearDown; a leftover registration would break the null check before
  // RegisterPlaceholderPrimitives.
  void SetUp() override {
    SetRunMode(ERunMode::Vst2Plugin);
    GetPrimitiveFactoryTable()->Clear();
    ClearPlaceholderTypesMet();
  }
  void TearDown() override {
    GetPrimitiveFactoryTable()->Clear();
    ClearPlaceholderTypesMet();
  }
};

// A refused type gives an empty pointer, so callers compare the result with nullptr.
std::unique_ptr<CInst> Create(int id) { return std::unique_ptr<CInst>(CreatePrimitive(id, nullptr, nullptr, 0, 0)); }

// Not derived from CInstPlaceholder, so a dynamic_cast can tell which of the two the factory made.
class RealBoolNot : public CInst {
 public:
  RealBoolNot(int id, CSynth* s, CInstCustom* p, int x, int y) : CInst(id, s, p, x, y) {}
};

}  // namespace

TEST_F(PlaceholderTest, StandsInOnlyWhenRegistered) {
  EXPECT_EQ(Create(256), nullptr);
  RegisterPlaceholderPrimitives();
  EXPECT_NE(Create(256), nullptr);
}

TEST_F(PlaceholderTest, KeepsTypeIdAndConnectorsOfTheSymbolAndLogsTheType) {
  RegisterPlaceholderPrimitives();
  twtest::DebugCapture capture;
  std::unique_ptr<CInst> parser = Create(243);
  ASSERT_NE(parser, nullptr);
  EXPECT_EQ(parser->GetTypeId(), 243);
  EXPECT_EQ(parser->GetSymbol(), GetPrimitiveSymbol(243));
  EXPECT_EQ(parser->GetInputCount(), 1);
  EXPECT_EQ(parser->GetOutputCount(), 4);
  EXPECT_EQ(static_cast<CInstPlaceholder*>(parser.get())->GetAskedTypeId(), 243);
  std::unique_ptr<CInst> again = Create(243);
  std::unique_ptr<CInst> rule = Create(246);
  // Type 243 was created twice but is listed once, ahead of 246, which was met later.
  EXPECT_EQ(GetPlaceholderTypesMet(), (std::vector<int>{243, 246}));
  EXPECT_NE(capture.Text().find("Placeholder component for type 243 (CInstCustomParser)"), std::string::npos);
  EXPECT_EQ(capture.Text().find("type 243", capture.Text().find("type 243") + 1), std::string::npos);  // once
}

TEST_F(PlaceholderTest, RefusesTypesWithOwnStateOrWithoutSymbolOrWithTheirClass) {
  RegisterPlaceholderPrimitives();
  // Own state (edge detector, view components, modules): the load must fail as an unknown type.
  for (int id : {197, 198, 12, 1, 138, 190, 7}) EXPECT_EQ(Create(id), nullptr) << id;
  // No row at all.
  EXPECT_EQ(Create(429), nullptr);
  // Stateless class but no symbol of the created-as id in this build: no connectors to link to.
  EXPECT_FALSE(CanCreatePlaceholder(486));
  EXPECT_EQ(Create(434), nullptr);
  // Once the class is registered, it is created instead.
  ASSERT_TRUE(GetPrimitiveFactoryTable()->RegisterId(256, "CInstBoolNot", MakePrimitive<RealBoolNot>));
  std::unique_ptr<CInst> real = Create(256);
  ASSERT_NE(real, nullptr);
  EXPECT_EQ(dynamic_cast<CInstPlaceholder*>(real.get()), nullptr);
  EXPECT_FALSE(CanCreatePlaceholder(256));
  // Neither the refused ids nor the real component count as types met.
  EXPECT_TRUE(GetPlaceholderTypesMet().empty());
}

TEST_F(PlaceholderTest, SavesWhatItLoaded) {
  RegisterPlaceholderPrimitives();
  // Component record of a type 256 at (12, 34) labelled "Not here", as stored.
  CMemFile stored;
  {
    CArchive ar(&stored, CArchive::store);
    ar << uint16_t(256) << int16_t(12) << int16_t(34) << CString("Not here");
    ar.Close();
  }
  std::vector<uint8_t> original = stored.Bytes();
  CMemFile in(original.data(), original.size());
  CArchive load(&in, CArchive::load);
  uint16_t typeId = 0;
  // The type id is consumed before Create, so Load starts at the x position, whereas Save writes
  // the id itself.
  load >> typeId;
  std::unique_ptr<CInst> inst = Create(typeId);
  ASSERT_NE(inst, nullptr);
  inst->Load(load, 161);
  EXPECT_EQ(inst->GetX(), 12);
  EXPECT_EQ(inst->GetLabel(), "Not here");

  CMemFile out;
  {
    CArchive save(&out, CArchive::store);
    inst->Save(save);
    save.Close();
  }
  EXPECT_EQ(out.Bytes(), original);
}
