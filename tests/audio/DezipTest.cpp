// The de-zipper: a primitive whose inside is built-in module 4005, read through the real module
// loader. The edit box of type 29 belongs to another subsystem, so the test registers a minimal
// stand-in for it: it reads the box's stored record and, given a text, fires the number into
// the glide. The glide length follows time and sample rate; the whole runs in a mono section.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "audio/InstStreamDezip.h"
#include "catalogue/PrimitiveFactory.h"
#include "catalogue/PrimitiveSymbol.h"
#include "engine/core/EditStateData.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CFile.h"
#include "tests/audio/StreamPrimRig.h"

namespace dezip {
using namespace streamrig;

// The Int edit box as far as the de-zipper needs it: its stored record (width, property flag,
// property items flag, value), a text committed through a state record, and its value fired on.
class CStandInIntEdit : public CInst {
 public:
  CStandInIntEdit(int typeId, CSynth*, CInstCustom* parent, int x, int y)
      : CInst(static_cast<uint16_t>(typeId), nullptr, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)) {}
  void LoadState(CArchive& ar, int) override {
    float width = 0;
    uint8_t property = 0, items = 0;
    ar >> width >> property >> items >> value;
    EXPECT_EQ(property, 0);
    EXPECT_EQ(items, 0);
  }
  void SetStateData(CStateData* state) override {
    auto* edit = dynamic_cast<CEditStateData*>(state);
    if (!edit) return;
    texts.push_back(edit->text);
    value = std::atoi(edit->text.GetString());
    if (!GetOutputs().empty()) GetOutputs()[0]->Trigger(NewTriggerId());
  }
  int32_t R2L_GetInt(TriggerId, int) override { return value; }
  float R2L_GetFloat(TriggerId, int) override { return static_cast<float>(value); }

  int32_t value = 0;
  std::vector<CString> texts;
};

void RegisterStandInEditBox() {
  static const bool registered = GetPrimitiveFactoryTable()->RegisterId(29, "CInstAllEdit", &MakePrimitive<CStandInIntEdit>);
  ASSERT_TRUE(registered || GetPrimitiveFactoryTable()->HasClass(29));
  RegisterPrimitiveClasses({{"CInstStreamDezip", &MakePrimitive<CInstStreamDezip>}});
}

CStandInIntEdit* EditBox(CInst* dezip) {
  return dynamic_cast<CStandInIntEdit*>(static_cast<CInstCustom*>(dezip)->FindChildByTypeRecursive(29));
}

TEST(Dezip, GlideFramesRoundDownToBlocksOf128) {
  const struct {
    float ms, rate;
    int32_t frames;
  } cases[] = {
      {0, 44100, 1664},       // 40 ms: 13.78 blocks -> 13
      {10, 48000, 384},       // 3.75 -> 3
      {40, 44100, 1664},      // 0 stands for 40
      {2, 44100, 0},          // below one block
      {1000, 96000, 96000},   // 750 blocks exactly
      {-10, 48000, -384},     // toward zero
      {1e30f, 44100, 0},      // out of range: the integer indefinite value, shifted out
      {NAN, 44100, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(CInstStreamDezip::GlideFrames(c.ms, c.rate), c.frames) << c.ms << " ms at " << c.rate;
}

TEST(Dezip, BuiltFromTheResourceSavedAsAPrimitiveAndPinnedAtTheEdges) {
  RegisterStandInEditBox();
  Rig rig;
  for (int typeId : {534, 535}) {
    CInst* dezip = rig.Make(typeId);
    ASSERT_NE(dezip, nullptr);
    EXPECT_EQ(dezip->GetTypeId(), 535);
    auto* module = static_cast<CInstCustom*>(dezip);
    EXPECT_EQ(module->GetContents()->GetChildCount(), 5);
    const int types[5] = {533, 29, 138, 139, 138};
    for (int k = 0; k < 5; ++k) EXPECT_EQ(module->GetChildAt(k)->GetTypeId(), types[k]);
    EXPECT_EQ(module->GetContents()->GetLinks().size(), 3u);
    // The resource's label and position are replaced.
    EXPECT_EQ(dezip->GetLabel(), CString());
    EXPECT_EQ(dezip->GetX(), 10);
    EXPECT_EQ(dezip->GetY(), 10);
    ASSERT_EQ(dezip->GetInputs().size(), 2u);
    ASSERT_EQ(dezip->GetOutputs().size(), 1u);
    EXPECT_EQ(dezip->GetInputs()[0]->GetDataType(), CT_Stream);
    const int width = static_cast<int>(dezip->GetSymbol()->m_bounds.Width);
    EXPECT_EQ(dezip->GetInputs()[0]->GetPinX(), 0);
    EXPECT_EQ(dezip->GetInputs()[0]->GetPinY(), 3);
    EXPECT_EQ(dezip->GetInputs()[1]->GetPinY(), 5);
    EXPECT_EQ(dezip->GetOutputs()[0]->GetPinX(), width - 2);
    EXPECT_EQ(dezip->GetOutputs()[0]->GetPinY(), 3);
    // Drawn and hit as a primitive of its symbol.
    EXPECT_EQ(dezip->GetRect(1.0f).Width, dezip->GetSymbol()->m_bounds.Width);
    // Only the component record is stored: type, position, label.
    CMemFile file;
    {
      CArchive ar(&file, CArchive::store);
      ar.SetFileVersion(161);
      dezip->SetLabel("Smooth");
      dezip->Save(ar);
      ar.Close();
    }
    const std::vector<uint8_t> bytes = file.Bytes();
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0x17, 0x02, 10, 0, 10, 0, 6, 'S', 'm', 'o', 'o', 't', 'h'}));
    // Loading reads the same record back (after the type id, which the schematic reader takes);
    // the inside stays the one built from the resource.
    CInst* loaded = rig.Make(535);
    CMemFile in(bytes.data() + 2, bytes.size() - 2);
    CArchive ar(&in, CArchive::load);
    ar.SetFileVersion(161);
    loaded->Load(ar, 161);
    EXPECT_EQ(loaded->GetLabel(), CString("Smooth"));
    EXPECT_EQ(in.GetPosition(), bytes.size() - 2);
    EXPECT_EQ(static_cast<CInstCustom*>(loaded)->GetContents()->GetChildCount(), 5);
  }
}

TEST(Dezip, TheTimeAndTheSampleRateSetTheGlideLengthThroughTheEditBox) {
  RegisterStandInEditBox();
  Rig rig(44100.0f);
  CInst* dezip = rig.Make(535);
  CStandInIntEdit* box = EditBox(dezip);
  ASSERT_NE(box, nullptr);
  ASSERT_FALSE(box->texts.empty());
  EXPECT_EQ(box->texts.back(), CString("1664"));  // time unlinked: 40 ms
  // A time of 10 ms arrives at input 1; then the rate changes to 48000 Hz.
  auto* time = rig.Adopt(new CTestInst(rig.root));
  time->AddOut(CT_Float);
  time->floats[0] = 10.0f;
  rig.Link(time, 0, dezip, DezipPins::In::kTime);
  dezip->L2R_TriggerId(rig.synth->NextTriggerId(), DezipPins::In::kTime);
  EXPECT_EQ(box->texts.back(), CString("384"));
  EXPECT_EQ(box->value, 384);
  // The sample-rate notice recomputes it: 10 ms at 96000 Hz is 7.5 blocks.
  rig.synth->SetSampleRateValue(96000.0f);
  rig.synth->NotifySampleRateListeners();
  EXPECT_EQ(box->texts.back(), CString("896"));
  // A de-zipper that has left the schematic no longer listens.
  const size_t seen = box->texts.size();
  dezip->OnRemove();
  rig.synth->NotifySampleRateListeners();
  EXPECT_EQ(box->texts.size(), seen);
  dezip->OnInsert();
}

// Feed -> de-zipper -> capture: the target steps from 0 to 1 at once (the first boundary sets
// it), then to 2, seen at frame 128 and reached in a straight line over the glide length.
TEST(Dezip, RampsOverTheGlideLengthInAMonoSection) {
  RegisterStandInEditBox();
  for (const auto& c : {std::pair<float, int>{44100.0f, 1664}, {48000.0f, 384}}) {
    Rig rig(c.first);
    CInst* dezip = rig.Make(535);
    auto* time = rig.Adopt(new CTestInst(rig.root));
    time->AddOut(CT_Float);
    time->floats[0] = c.first == 48000.0f ? 10.0f : 0.0f;
    rig.Link(time, 0, dezip, DezipPins::In::kTime);
    dezip->L2R_TriggerId(rig.synth->NextTriggerId(), DezipPins::In::kTime);
    ASSERT_EQ(EditBox(dezip)->value, c.second);
    CCapture* capture = rig.Chain(dezip, 1, false, CT_Mono);
    ASSERT_TRUE(capture->IsReady());
    const int frames = 128 + c.second + 256;
    for (int frame = 0; frame < frames; ++frame) {
      rig.feed->Set(0, std::array<float, 4>{frame < 100 ? 1.0f : 2.0f, 0, 0, 0});
      capture->RunFrames(0, 1, 1);
    }
    const std::vector<float> out = capture->Lane<float>(0);
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_EQ(out[127], 1.0f);
    EXPECT_EQ(out[128], 1.0f + 1.0f / static_cast<float>(c.second));
    for (int k = 129; k < 128 + c.second; ++k) ASSERT_GT(out[k], out[k - 1]) << k;
    EXPECT_NEAR(out[127 + c.second], 2.0f, 1e-4f);
    EXPECT_EQ(out[128 + c.second], 2.0f);
    EXPECT_EQ(out.back(), 2.0f);
  }
}

}  // namespace dezip
