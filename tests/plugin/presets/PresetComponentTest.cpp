// The preset parameter components: values from the schematic and the host, programs, lock,
// saved state, and the float array's elements, selection and texts.
#include <gtest/gtest.h>

#include "engine/core/RunMode.h"
#include "platform/base/ProcessValues.h"
#include "platform/mfc/CArchive.h"
#include "plugin/presets/PresetFloat.h"
#include "plugin/presets/PresetFloatArray.h"
#include "plugin/presets/PresetManager.h"
#include "plugin/presets/PresetString.h"
#include "plugin/presets/PresetText.h"
#include "tests/plugin/presets/PresetTestKit.h"

namespace {

// Each call takes a new trigger id, so two firings in one test count as separate events and not as
// one repeated. The source's value has to be set first, because the trigger itself carries no
// value.
void Fire(PresetSchematic& s, CInst* source, int output) {
  source->GetOutputAt(static_cast<int16_t>(output))->Trigger(s.engine.NextTriggerId());
}

// The archive is closed before the bytes are taken, since a storing archive may still hold
// buffered data until then.
std::vector<uint8_t> SaveStateBytes(CInst* inst) {
  CMemFile file;
  CArchive ar(&file, CArchive::store);
  inst->SaveState(ar);
  ar.Close();
  return file.Bytes();
}

// The check on leftover bytes makes every load also a test of the layout: a version branch that
// reads too few fields fails here, even if the values it did read are right.
void LoadStateBytes(CInst* inst, const std::vector<uint8_t>& bytes, int version) {
  CMemFile file(bytes.data(), bytes.size());
  CArchive ar(&file, CArchive::load);
  inst->LoadState(ar, version);
  EXPECT_EQ(ar.GetBytesLeft(), 0u) << "version " << version;
}

// Appends the object's bytes exactly as they lie in memory, so the argument's type decides the
// width: int32_t(2) adds four bytes, uint8_t(1) adds one. Callers therefore spell the type out
// instead of passing a bare literal.
template <typename T>
void Put(std::vector<uint8_t>& b, T v) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(&v);
  b.insert(b.end(), p, p + sizeof(T));
}

// A Float component fed by a source (0 value, 1 host-parameter flag, 2 in-presets flag, 3
// recording, 4 reset value) with its outputs on a probe.
struct FloatRig {
  // Must stay the first member: the initialisers below run in order of declaration and build their
  // components into this schematic.
  PresetSchematic s;
  GainPanSchematic* unused = nullptr;
  CInstPresetManager* manager = Make<CInstPresetManager>(s, 190);
  CInstPresetFloat* f = Make<CInstPresetFloat>(s, 189);
  SourceInst* src = s.Add(new SourceInst(s.Synth(), s.root, {CT_Float, CT_Boolean, CT_Boolean, CT_Boolean, CT_Float}));
  ProbeInst* probe = s.Add(new ProbeInst(s.Synth(), s.root, 3));
  FloatRig() {
    s.Link(manager, 0, f, 0);
    // Only the value is linked here. The flags, recording and reset inputs stay open because an
    // unlinked input has a meaning of its own, and each test links the ones it needs.
    s.Link(src, 0, f, 1);
    for (int o = 0; o < 3; ++o) s.Link(f, o, probe, o);
    // Gives the component host parameter number 0, which the tests below use to address it and
    // expect in the engine's notices.
    manager->BuildParameterTable();
    probe->Clear();
  }
};

}  // namespace

TEST(PresetFloat, HostAndPresetFlagsCountAsTrueUntilLinked) {
  FloatRig r;
  EXPECT_TRUE(r.f->IsIncluded());
  EXPECT_TRUE(r.f->IsPresetMember());
  EXPECT_EQ(r.manager->GetParameterCount(), 1);
  // The source's flags start out false, so linking them is enough to turn both answers from true
  // to false.
  r.s.Link(r.src, 1, r.f, 5);
  r.s.Link(r.src, 2, r.f, 6);
  EXPECT_FALSE(r.f->IsIncluded());
  PresetList list;
  r.manager->GetPresetParameters(list);
  EXPECT_TRUE(list.empty());
  // This is the in-presets flag on input 6. The host flag on input 5 stays false, so the component
  // belongs to the presets but not to the host's list.
  r.src->bools[2] = true;
  r.manager->BuildParameterTable();
  EXPECT_EQ(r.manager->GetParameterCount(), 0);
  EXPECT_EQ(r.f->GetFirstParameter(), 0);  // still numbered, beyond the host's count
}

TEST(PresetFloat, ValueFromTheSchematic) {
  FloatRig r;
  r.src->floats[0] = 0.3f;
  Fire(r.s, r.src, 0);
  // The order of arrival is part of the contract: output 1 fires before 0 and 2. A program change,
  // by contrast, fires output 0 alone.
  EXPECT_EQ(r.probe->Arrived(), (std::vector<int>{1, 0, 2}));
  EXPECT_EQ(r.f->GetProgramValues(), std::vector<float>{0.3f});
  ASSERT_EQ(r.s.engine.automated.size(), 1u);
  EXPECT_EQ(r.s.engine.automated[0], (std::pair<int32_t, float>{0, 0.3f}));

  // Locked: the live value changes, the program keeps its value until it is selected again.
  r.f->L2R_SetLock(1, 0);
  r.src->floats[0] = 0.9f;
  Fire(r.s, r.src, 0);
  EXPECT_EQ(r.f->GetValue(), 0.9f);
  EXPECT_EQ(r.f->GetProgramValues(), std::vector<float>{0.3f});
  // The last argument forces the selection. Program 0 is current already, so without it the call
  // would do nothing and the live 0.9 would stay.
  r.f->L2R_SetCurrentProg(0, 0, 1);
  EXPECT_EQ(r.f->GetValue(), 0.3f);
}

TEST(PresetFloat, HostSet) {
  FloatRig r;
  r.f->SetParameterValue(0, 0.0f);  // the value it holds
  EXPECT_TRUE(r.probe->log.empty());
  r.manager->SetParameterValue(0, 0.6f);
  EXPECT_EQ(r.probe->Arrived(), (std::vector<int>{1, 0, 2}));
  EXPECT_EQ(r.f->GetProgramValues(), std::vector<float>{0.6f});
  EXPECT_TRUE(r.s.engine.automated.empty());  // no notice back for the host's own value

  // While recording, host sets are ignored.
  r.s.Link(r.src, 3, r.f, 8);
  // Linking can trigger the input, so both records are reset here to leave only what the recording
  // flag causes.
  r.s.engine.edits.clear();
  r.s.engine.managerUpdates = 0;
  r.src->bools[3] = true;
  Fire(r.s, r.src, 3);
  EXPECT_EQ(r.s.engine.edits, (std::vector<std::pair<int32_t, bool>>{{0, true}}));
  EXPECT_EQ(r.s.engine.managerUpdates, 1);
  r.manager->SetParameterValue(0, 0.1f);
  EXPECT_EQ(r.f->GetValue(), 0.6f);
}

TEST(PresetFloat, Programs) {
  FloatRig r;
  r.s.Link(r.src, 4, r.f, 7);
  r.src->floats[4] = 0.5f;
  r.f->L2R_SetNProgs(0, 0, 0);
  EXPECT_EQ(r.f->GetProgramCount(), 1);
  // Growing from one program to three keeps program 0 at 0 and fills the two new ones from the
  // reset input, 0.5.
  r.f->L2R_SetNProgs(3, 0, 0);
  EXPECT_EQ(r.f->GetProgramValues(), (std::vector<float>{0, 0.5f, 0.5f}));
  r.probe->Clear();
  r.f->L2R_SetCurrentProg(0, 0, 0);  // current already, no force: nothing
  EXPECT_TRUE(r.probe->log.empty());
  r.f->L2R_SetCurrentProg(2, 0, 0);
  EXPECT_EQ(r.probe->Arrived(), std::vector<int>{0});
  EXPECT_EQ(r.f->GetValue(), 0.5f);
  // Inside a quiet update the value changes without output.
  r.probe->Clear();
  r.s.engine.quiet = 1;
  r.f->L2R_SetCurrentProg(0, 0, 1);
  EXPECT_TRUE(r.probe->log.empty());
  r.s.engine.quiet = 0;
  // With the last argument set, the resize also resets the programs that remain: program 0 held 0
  // and now holds 0.5.
  r.f->L2R_SetNProgs(2, 0, 1);
  EXPECT_EQ(r.f->GetProgramValues(), (std::vector<float>{0.5f, 0.5f}));
  // One-program reads with the current program outside the table throw the malformed value.
  r.f->L2R_SetCurrentProg(1, 0, 1);
  // Program 1 stays current while the table shrinks to one entry, which puts the current index
  // just outside it.
  r.f->L2R_SetNProgs(1, 0, 0);
  EXPECT_THROW(r.f->ResetFromInput(true), int);
  r.f->L2R_ClearCurrentProg(0, 1);  // ignored, no throw
  EXPECT_EQ(r.f->R2L_GetFloat(0, 0), 0.0f);
}

TEST(PresetFloat, SavedStateOfEveryVersion) {
  FloatRig r;
  r.f->L2R_SetNProgs(2, 0, 0);
  r.manager->SetParameterValue(0, 0.25f);
  // The lock comes after the value, because a locked component would keep 0.25 out of its program.
  r.f->L2R_SetLock(1, 0);
  std::vector<uint8_t> bytes = SaveStateBytes(r.f);
  std::vector<uint8_t> expected;
  // The layout is the program count, one float for each program, the lock, the live value, the
  // order and the recording flag. Program 1 was never selected, so its value is still 0.
  Put(expected, int32_t(2));
  Put(expected, 0.25f);
  Put(expected, 0.0f);
  Put(expected, uint8_t(1));
  Put(expected, 0.25f);
  Put(expected, CInstPresetBase::kNoOrder);
  Put(expected, uint8_t(0));
  EXPECT_EQ(bytes, expected);

  CInstPresetFloat copy(189, r.s.Synth(), r.s.root, 0, 0);
  LoadStateBytes(&copy, bytes, 161);
  EXPECT_EQ(SaveStateBytes(&copy), bytes);

  // Version 60: no value, order or recording; the value is program 0's and input 8 is read after
  // loading.
  std::vector<uint8_t> old;
  Put(old, int32_t(1));
  Put(old, 0.7f);
  Put(old, uint8_t(0));
  // Has to be set before the load, as loading is what puts the component on the queue checked
  // below.
  r.s.engine.collectingRelinks = true;
  CInstPresetFloat older(189, r.s.Synth(), r.s.root, 0, 0);
  LoadStateBytes(&older, old, 60);
  EXPECT_EQ(older.GetValue(), 0.7f);
  EXPECT_EQ(r.s.engine.relinkQueue.back(), &older);
  // Version 100: the order as an int32.
  std::vector<uint8_t> v100 = old;
  // Extends the version 60 bytes with the live value and the order. There is still no recording
  // flag, and the leftover check proves that none is expected.
  Put(v100, 0.7f);
  Put(v100, int32_t(4));
  LoadStateBytes(&older, v100, 100);
  EXPECT_EQ(older.GetOrder(), 4.0f);

  // A count beyond the data is refused before anything is allocated.
  std::vector<uint8_t> corrupt;
  // The count is the whole data: over two thousand million programs are announced and no byte
  // follows for them.
  Put(corrupt, int32_t(0x7fffffff));
  CMemFile file(corrupt.data(), corrupt.size());
  CArchive ar(&file, CArchive::load);
  EXPECT_THROW(older.LoadState(ar, 161), CTextException);
}

TEST(PresetString, ValuesAndState) {
  PresetSchematic s;
  auto* t = Make<CInstPresetString>(s, 536);
  auto* src = s.Add(new SourceInst(s.Synth(), s.root, {CT_String, CT_Float}));
  auto* probe = s.Add(new ProbeInst(s.Synth(), s.root, 3));
  s.Link(src, 0, t, 1);
  s.Link(src, 1, t, 4);
  for (int o = 0; o < 3; ++o) s.Link(t, o, probe, o);
  probe->Clear();
  s.engine.managerUpdates = 0;
  // Unlike the float component, a string with nothing linked to its flags is not offered to the
  // host.
  EXPECT_FALSE(t->IsIncluded());
  src->strings[0] = "hello";
  Fire(s, src, 0);
  EXPECT_EQ(probe->Arrived(), (std::vector<int>{1, 0, 2}));
  EXPECT_EQ(t->R2L_GetString(0, 0), "hello");
  EXPECT_TRUE(s.engine.automated.empty());
  src->floats[1] = 2.0f;
  Fire(s, src, 1);
  EXPECT_EQ(t->GetOrder(), 2.0f);
  EXPECT_EQ(s.engine.managerUpdates, 1);

  CInstPresetString copy(536, s.Synth(), s.root, 0, 0);
  LoadStateBytes(&copy, SaveStateBytes(t), 161);
  EXPECT_EQ(copy.GetValue(), "hello");
  EXPECT_EQ(copy.GetProgramValues(), std::vector<CString>{"hello"});
  EXPECT_EQ(copy.GetOrder(), 2.0f);
}

namespace {

// A float array of eight elements (length input 0, selection 1, value 2, whole array 3, reset 4,
// name 5) with its outputs on a probe.
struct ArrayRig {
  PresetSchematic s;
  CInstPresetFloatArray* a = Make<CInstPresetFloatArray>(s, 409);
  SourceInst* src =
      s.Add(new SourceInst(s.Synth(), s.root, {CT_Int, CT_Int, CT_Float, CT_FloatArray, CT_Float, CT_String}));
  ProbeInst* probe = s.Add(new ProbeInst(s.Synth(), s.root, 5));
  ArrayRig() {
    // Indexed by source output: output 3, the whole array, goes to input 10, and output 4, the
    // reset value, to input 9.
    const int inputs[] = {1, 2, 3, 10, 9, 4};
    for (int o = 0; o < 6; ++o) s.Link(src, o, a, inputs[o]);
    for (int o = 0; o < 5; ++o) s.Link(a, o, probe, o);
    src->ints[0] = 8;
    src->floats[4] = -1.0f;
    src->strings[5] = "Arr";
    // Only the length is fired. The reset value and the name must be set by now, since they get no
    // trigger of their own.
    Fire(s, src, 0);
    probe->Clear();
  }
};

}  // namespace

TEST(PresetFloatArray, HostParameterNumbersAndNames) {
  ArrayRig r;
  EXPECT_EQ(r.a->GetParameterCount(), 8);
  EXPECT_EQ(r.a->GetElementIndex(3), -1);  // no number assigned yet
  // Elements 0 to 7 now have the numbers 3 to 10. A higher number is held to the last element, so
  // 100 gives 7, while a lower one gives -1.
  r.a->SetFirstParameter(3);
  EXPECT_EQ(r.a->GetElementIndex(3), 0);
  EXPECT_EQ(r.a->GetElementIndex(10), 7);
  EXPECT_EQ(r.a->GetElementIndex(100), 7);
  EXPECT_EQ(r.a->GetElementIndex(2), -1);
  // Yields the component's first number, not the 9 that was asked for.
  EXPECT_EQ(r.a->GetHostParameterIndex(9), 3);
  for (int p = 3; p <= 10; ++p) EXPECT_EQ(r.a->GetParameterName(p), FormatCLocale("Arr-%d", p - 2).c_str());
  EXPECT_EQ(r.a->GetParameterValue(2), -1.0f);  // no element: the reset value
  // Number 5 less the first number 3 is element 2.
  r.a->SetParameterValue(5, 0.5f);
  EXPECT_EQ(r.a->GetValue()[2], 0.5f);
  EXPECT_EQ(r.a->GetProgramValues()[0][2], 0.5f);
  EXPECT_EQ(r.probe->Arrived(), (std::vector<int>{3, 0, 1, 4}));
}

TEST(PresetFloatArray, SelectionAndWholeArrays) {
  ArrayRig r;
  // With eight elements the selection is held to 0 to 7. The valid 3 comes last because the value
  // fired next goes into the selected element.
  for (auto [input, expected] : {std::pair{20, 7}, std::pair{-5, 0}, std::pair{3, 3}}) {
    r.src->ints[1] = input;
    Fire(r.s, r.src, 1);
    EXPECT_EQ(r.a->GetSelectedElement(), expected) << input;
  }
  r.src->floats[2] = 9.0f;
  Fire(r.s, r.src, 2);
  EXPECT_EQ(r.a->R2L_GetFloat(0, 1), 9.0f);
  EXPECT_EQ(r.a->GetProgramValues()[0][3], 9.0f);

  r.src->arrays[3] = {1, 2, 3};
  Fire(r.s, r.src, 3);
  // A short array replaces everything: elements past its end take the reset value, including
  // element 3, which held 9. A long one is cut and never changes the length.
  EXPECT_EQ(r.a->GetValue(), (std::vector<float>{1, 2, 3, -1, -1, -1, -1, -1}));
  r.src->arrays[3] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  Fire(r.s, r.src, 3);
  EXPECT_EQ(r.a->GetValue(), (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(r.a->GetProgramValues()[0], r.a->GetValue());
}

TEST(PresetFloatArray, LengthOnlyInTheEditorAndNeverNegative) {
  ArrayRig r;
  {
    // The mode holds until the closing brace, so the length fired after the block is handled in
    // the editor again.
    RunModeScope plugin(ERunMode::Vst2Plugin);
    r.src->ints[0] = 3;
    Fire(r.s, r.src, 0);
    EXPECT_EQ(r.a->GetParameterCount(), 8);
    EXPECT_TRUE(r.probe->log.empty());
  }
  r.src->ints[0] = -4;
  Fire(r.s, r.src, 0);
  EXPECT_EQ(r.a->GetParameterCount(), 0);
  EXPECT_TRUE(r.a->GetValue().empty());
  EXPECT_EQ(r.probe->Arrived(), (std::vector<int>{3, 0, 1, 4}));
}

TEST(PresetFloatArray, ValuesText) {
  ArrayRig r;
  r.src->ints[0] = 2;
  Fire(r.s, r.src, 0);
  r.a->L2R_SetNProgs(2, 0, 0);
  r.a->L2R_SetCurrentProg(0, 0, 1);
  r.src->arrays[3] = {1, 2};
  Fire(r.s, r.src, 3);
  r.a->L2R_SetCurrentProg(1, 0, 1);
  r.src->arrays[3] = {3, 4};
  Fire(r.s, r.src, 3);
  CString text;
  r.a->WriteValuesText(text, false);
  // The element count comes in brackets, then a line for each element with its number from 1, two
  // tabs and one value for each program. No line break follows the last line.
  EXPECT_EQ(text, "(2)\r\n1\t\t1.000000\t3.000000\r\n2\t\t2.000000\t4.000000");
  text.Empty();
  r.a->WriteValuesText(text, true);
  EXPECT_EQ(text, "(2)\r\n1\t\t3.000000\r\n2\t\t4.000000");

  // A count of 1 for three elements: the rest take the reset value.
  r.src->ints[0] = 3;
  Fire(r.s, r.src, 0);
  // Here the columns are programs, so 5 and 6 are the first element of programs 0 and 1.
  CString in = " (1)\r\n1\t\t5\t6\r\nNext";
  r.a->ReadValuesText(in, false, false);
  EXPECT_EQ(r.a->GetProgramValues(), (std::vector<std::vector<float>>{{5, -1, -1}, {6, -1, -1}}));
  // Reading takes its own part off the front of the string and leaves the rest, line break
  // included, for whoever reads next.
  EXPECT_EQ(in, "\r\nNext");
  CString missing = "3)";
  EXPECT_THROW(r.a->ReadValuesText(missing, false, false), int);
}

TEST(PresetFloatArray, SavedState) {
  ArrayRig r;
  r.src->arrays[3] = {1, 2, 3, 4, 5, 6, 7, 8};
  Fire(r.s, r.src, 3);
  r.a->L2R_SetNProgs(2, 0, 0);
  std::vector<uint8_t> bytes = SaveStateBytes(r.a);
  // The sum is 109 bytes, of which 64 are two programs of eight floats and 32 the live array.
  EXPECT_EQ(bytes.size(), 4 + 4 + 2 * 8 * 4 + 1 + 8 * 4 + 4u);
  CInstPresetFloatArray copy(409, r.s.Synth(), r.s.root, 0, 0);
  LoadStateBytes(&copy, bytes, 161);
  EXPECT_EQ(copy.GetProgramValues(), r.a->GetProgramValues());
  EXPECT_EQ(copy.GetValue(), r.a->GetValue());
  EXPECT_EQ(SaveStateBytes(&copy), bytes);
}
