// Wireless outputs registered with the engine object, its passes over them, and a whole schematic
// saved and loaded with its wireless links.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "catalogue/ConnectorDataType.h"
#include "engine/modules/IndexPath.h"
#include "engine/modules/InstCustom.h"
#include "engine/modules/InstWirelessIn.h"
#include "engine/modules/InstWirelessOut.h"
#include "engine/modules/ModuleWireless.h"
#include "engine/synth/Synth.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CFile.h"

namespace {

using ::testing::ElementsAre;

template <typename T>
T* Add(CInstCustom* module, T* child) {
  module->GetContents()->AddChild(child);
  return child;
}

CInstCustom* AddModule(CInstCustom* parent) { return Add(parent, new CInstCustom(1, parent->GetSynth(), parent, 10, 10)); }

CInstWirelessOut* AddOut(CInstCustom* module, const char* label, int type, int typeId = 401) {
  auto* out = Add(module, new CInstWirelessOut(typeId, module->GetSynth(), module, 0, 0));
  out->SetLabel(label);
  out->SetInputDataType(0, type);
  return out;
}

CInstWirelessIn* AddIn(CInstCustom* module, const char* label, int type) {
  auto* in = Add(module, new CInstWirelessIn(402, module->GetSynth(), module, 0, 0));
  in->SetLabel(label);
  in->SetOutputDataType(0, type);
  return in;
}

std::vector<uint8_t> SaveContents(CInstCustom* module) {
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    ar.SetFileVersion(161);
    module->GetContents()->Save(ar);
    // The archive is closed before the bytes are taken, so nothing is left in its buffer.
    ar.Close();
  }
  return file.Bytes();
}

void LoadContents(CSynth& engine, const std::vector<uint8_t>& bytes) {
  CMemFile file(bytes.data(), bytes.size());
  CArchive ar(&file, CArchive::load);
  ar.SetFileVersion(161);
  // Collecting is on for the load alone, which keeps stored input orders as they are. The paths
  // are resolved last, when the receivers exist.
  engine.SetCollectingRelinks(true);
  engine.GetRootModule()->GetContents()->Load(ar, 161);
  engine.SetCollectingRelinks(false);
  engine.ResolveWirelessPaths();
}

std::vector<std::vector<int32_t>> Paths(CInstWirelessOut* out) {
  std::vector<std::vector<int32_t>> paths;
  for (CInstWirelessIn* in : out->GetReceivers()) {
    std::vector<int32_t> path;
    GetIndexPath(out->GetScopeModule(), in, path);
    paths.push_back(path);
  }
  return paths;
}

class SynthWireless : public ::testing::Test {};

TEST_F(SynthWireless, OutputsJoinAndLeaveTheEngineList) {
  CSynth engine;
  CInstCustom* root = engine.GetRootModule();
  CInstWirelessOut* out = AddOut(root, "k", CT_Float);
  EXPECT_THAT(engine.GetWirelessOutputs(), ElementsAre(out));
  // Taking the output out of its module removes it from the engine's list without destroying it,
  // so the same pointer can be put back below.
  root->GetContents()->RemoveChild(out);
  EXPECT_TRUE(engine.GetWirelessOutputs().empty());
  root->GetContents()->InsertChildAt(out);
  EXPECT_THAT(engine.GetWirelessOutputs(), ElementsAre(out));
}

TEST_F(SynthWireless, SchematicSavedAndLoadedKeepsItsWirelessLinks) {
  std::vector<uint8_t> saved;
  std::vector<std::vector<int32_t>> viewPaths;
  std::vector<std::vector<int32_t>> floatPaths;
  {
    CSynth engine;
    CInstCustom* root = engine.GetRootModule();
    CInstCustom* top = AddModule(root);
    CInstWirelessOut* view = AddOut(top, "panel", CT_View);
    CInstWirelessOut* value = AddOut(top, "level", CT_Float);
    CInstCustom* a = AddModule(top);
    CInstCustom* b = AddModule(top);
    CInstWirelessIn* va = AddIn(AddModule(a), "panel", CT_View);
    CInstWirelessIn* vb = AddIn(b, "panel", CT_View);
    CInstWirelessIn* fa = AddIn(a, "level", CT_Float);
    AddOut(AddModule(b), "level", CT_Float, 419);
    AddIn(b, "level", CT_Float);
    // The orders run against the order of creation: vb with 2 must come before va with 9.
    va->SetOrder(9);
    vb->SetOrder(2);
    engine.UpdateWirelessReceivers();
    ASSERT_THAT(view->GetReceivers(), ElementsAre(vb, va));
    // Both Float inputs reach value, the one in a and the one in b, although a module inside b
    // holds an output with the same label.
    ASSERT_EQ(value->GetReceivers().size(), 2u);
    ASSERT_THAT(fa->GetSources(), ElementsAre(value));
    // Only paths and bytes leave this block. The engine and its components end with it, so
    // pointers could not be compared later.
    viewPaths = Paths(view);
    floatPaths = Paths(value);
    saved = SaveContents(root);
  }
  CSynth loaded;
  LoadContents(loaded, saved);
  // Two outputs of id 401 and the one of id 419 have registered during the load.
  ASSERT_EQ(loaded.GetWirelessOutputs().size(), 3u);
  // The fixed indexes follow the order of creation above: top is the root's first child, and view
  // and value are children 0 and 1 of top. Adding anything before them would make these casts
  // wrong.
  CInstCustom* top = static_cast<CInstCustom*>(loaded.GetRootModule()->GetContents()->GetChildAt(0));
  auto* view = static_cast<CInstWirelessOut*>(top->GetContents()->GetChildAt(0));
  auto* value = static_cast<CInstWirelessOut*>(top->GetContents()->GetChildAt(1));
  EXPECT_EQ(Paths(view), viewPaths);
  EXPECT_EQ(Paths(value), floatPaths);
  // Equal bytes also cover what the paths do not show, such as the input orders 9 and 2.
  EXPECT_EQ(SaveContents(loaded.GetRootModule()), saved);
  // Recomputing by key changes nothing.
  loaded.UpdateWirelessReceivers();
  EXPECT_EQ(Paths(view), viewPaths);
  EXPECT_EQ(Paths(value), floatPaths);
}

}  // namespace
