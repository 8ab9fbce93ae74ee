// The de-zipper: a primitive whose inside is built-in module 4005, read through the real module
// loader, with the real Int edit box (type 29) inside: given a text, it fires the number into
// the glide. The glide length follows time and sample rate; the whole runs in a mono section.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "audio/primitives/InstStreamDezip.h"
#include "catalogue/PrimitiveSymbol.h"
#include "engine/core/EditStateData.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CFile.h"
#include "tests/audio/StreamPrimRig.h"
#include "values/any/InstAllEdit.h"

namespace dezip {
using namespace streamrig;

CInstAllEdit* EditBox(CInst* dezip) {
  return dynamic_cast<CInstAllEdit*>(static_cast<CInstCustom*>(dezip)->FindChildByTypeRecursive(29));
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
  Rig rig(44100.0f);
  CInst* dezip = rig.Make(535);
  CInstAllEdit* box = EditBox(dezip);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->GetText(), CString("1664"));  // time unlinked: 40 ms
  // A time of 10 ms arrives at input 1; then the rate changes to 48000 Hz.
  auto* time = rig.Adopt(new CTestInst(rig.root));
  time->AddOut(CT_Float);
  time->floats[0] = 10.0f;
  rig.Link(time, 0, dezip, DezipPins::In::kTime);
  dezip->L2R_TriggerId(rig.synth->NextTriggerId(), DezipPins::In::kTime);
  EXPECT_EQ(box->GetText(), CString("384"));
  EXPECT_EQ(box->R2L_GetInt(rig.synth->NextTriggerId(), 0), 384);
  // The sample-rate notice recomputes it: 10 ms at 96000 Hz is 7.5 blocks.
  rig.synth->SetSampleRateValue(96000.0f);
  rig.synth->NotifySampleRateListeners();
  EXPECT_EQ(box->GetText(), CString("896"));
  // A de-zipper that has left the schematic no longer listens.
  dezip->OnRemove();
  rig.synth->SetSampleRateValue(44100.0f);
  rig.synth->NotifySampleRateListeners();
  EXPECT_EQ(box->GetText(), CString("896"));
  dezip->OnInsert();
}

// Feed -> de-zipper -> capture: the target steps from 0 to 1 at once (the first boundary sets
// it), then to 2, seen at frame 128 and reached in a straight line over the glide length.
TEST(Dezip, RampsOverTheGlideLengthInAMonoSection) {
  for (const auto& c : {std::pair<float, int>{44100.0f, 1664}, {48000.0f, 384}}) {
    Rig rig(c.first);
    CInst* dezip = rig.Make(535);
    auto* time = rig.Adopt(new CTestInst(rig.root));
    time->AddOut(CT_Float);
    time->floats[0] = c.first == 48000.0f ? 10.0f : 0.0f;
    rig.Link(time, 0, dezip, DezipPins::In::kTime);
    dezip->L2R_TriggerId(rig.synth->NextTriggerId(), DezipPins::In::kTime);
    ASSERT_EQ(EditBox(dezip)->R2L_GetInt(rig.synth->NextTriggerId(), 0), c.second);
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
