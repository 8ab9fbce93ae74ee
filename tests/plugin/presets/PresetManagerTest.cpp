// The preset manager: program list, selection with its outputs and bulk-update flags, trigger
// filters, names, inputs, saved state and host parameters.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/mfc/CArchive.h"
#include "plugin/presets/PresetFloat.h"
#include "plugin/presets/PresetManager.h"
#include "tests/plugin/presets/PresetTestKit.h"

namespace {

// A manager fed by a source (0 count, 1 program, 2 name, 3 lock, 4 names list, 5 flags) with its
// outputs 1 to 8 on a probe, and one Float component.
struct ManagerRig {
  PresetSchematic s;
  CInstPresetManager* m = Make<CInstPresetManager>(s, 190);
  CInstPresetFloat* f = Make<CInstPresetFloat>(s, 189);
  SourceInst* src = s.Add(new SourceInst(s.Synth(), s.root,
                                         {CT_Int, CT_Int, CT_String, CT_Boolean, CT_String, CT_Int}));
  ProbeInst* probe = s.Add(new ProbeInst(s.Synth(), s.root, 9));
  ManagerRig() {
    s.Link(m, 0, f, 0);
    for (int o = 1; o < 9; ++o) s.Link(m, o, probe, o);
    s.Link(src, 0, m, 0);
    s.Link(src, 5, m, 6);
    Reset();
  }
  void Reset() {
    probe->Clear();
    s.engine.calls.clear();
  }
  void Count(int n) {
    src->ints[0] = n;
    src->GetOutputAt(0)->Trigger(s.engine.NextTriggerId());
  }
  // Links source output o to manager input i (the link itself triggers the input).
  void LinkInput(int o, int i) {
    s.Link(src, o, m, i);
    Reset();
  }
};

}  // namespace

TEST(PresetManager, NewManager) {
  PresetSchematic s;
  auto* m = Make<CInstPresetManager>(s, 190);
  EXPECT_EQ(m->GetProgramNames(), std::vector<CString>{"Program 1"});
  EXPECT_EQ(m->GetCurrentProgram(), 0);
  EXPECT_EQ(m->GetProgramCount(), 1);
  EXPECT_FALSE(m->IsLocked());
  EXPECT_EQ(m->GetParameterCount(), 0);  // computed on demand: no components
  EXPECT_EQ(m->R2L_GetString(0, 0), "PRESET prog=0/0 total=1");
  EXPECT_EQ(s.root->FindPresetManager(), m);
  EXPECT_EQ(s.engine.managers, std::vector<CInstPresetManager*>{m});
  // Leaving the module clears its pointer and the engine's list.
  m->OnRemove();
  EXPECT_EQ(s.root->FindPresetManager(), nullptr);
  EXPECT_TRUE(s.engine.managers.empty());
  m->OnInsert();
  EXPECT_EQ(s.root->FindPresetManager(), m);
}

TEST(PresetManager, ProgramNames) {
  ManagerRig r;
  r.Count(4);
  r.m->SetProgramName(2, CString());
  EXPECT_EQ(r.m->GetProgramName(2), "Program 3");
  r.m->SetProgramName(1, "Bass");
  EXPECT_EQ(r.m->R2L_GetString(0, 3), "Program 1\r\nBass\r\nProgram 3\r\nProgram 4");
  // The names input: split at commas and line breaks, trimmed, empty items kept.
  r.LinkInput(4, 5);
  r.src->strings[4] = " a, b,,c\r\nd ";
  r.src->GetOutputAt(4)->Trigger(r.s.engine.NextTriggerId());
  EXPECT_EQ(r.m->GetProgramNames(), (std::vector<CString>{"a", "b", "", "c", "d"}));
  EXPECT_EQ(r.probe->Arrived(), (std::vector<int>{2, 3}));
}

TEST(PresetManager, ProgramCountInput) {
  ManagerRig r;
  r.Count(0);
  EXPECT_EQ(r.m->R2L_GetString(0, 0), "PRESET no programs");
  r.m->SetCurrentProgram(0, true, true);
  EXPECT_TRUE(r.probe->log.empty());
  EXPECT_EQ(r.f->GetProgramCount(), 1);  // the components were not told

  r.Count(12000);
  EXPECT_EQ(r.m->GetProgramCount(), 12000);
  EXPECT_EQ(r.f->GetProgramCount(), 1);
  // A stored count far beyond the valid range lists names only for programs that can exist.
  r.Count(0x7fffffff);
  const std::string listed = r.m->R2L_GetString(0, 3).str();
  EXPECT_EQ(std::count(listed.begin(), listed.end(), '\n'), 9998);
  const uint8_t* chunk = nullptr;
  EXPECT_GT(r.m->GetChunk(false, &chunk), 0);

  r.Count(8);
  r.m->SetCurrentProgram(6, true, false);
  EXPECT_EQ(r.f->GetCurrentProgram(), 6);
  r.Reset();
  r.Count(4);
  EXPECT_EQ(r.m->GetCurrentProgram(), 3);
  EXPECT_EQ(r.f->GetProgramCount(), 4);
  EXPECT_EQ(r.f->GetCurrentProgram(), 3);
  EXPECT_EQ(r.probe->Arrived(), (std::vector<int>{4, 1, 2, 5, 1, 2, 3}));
}

TEST(PresetManager, SelectionOutputsAndUpdateFlags) {
  ManagerRig r;
  r.Count(4);
  r.Reset();
  r.m->SetCurrentProgram(2, true, false);
  EXPECT_EQ(r.probe->Arrived(), (std::vector<int>{4, 1, 2, 5}));
  EXPECT_EQ(r.s.engine.calls, (std::vector<std::string>{"begin 1 1 1", "hold off", "end 1 1 0 1"}));
  EXPECT_FALSE(r.s.engine.programChange);
  EXPECT_EQ(r.m->R2L_GetString(0, 0), "PRESET prog=2/3 total=4");

  r.src->ints[5] = 7;  // keep the output, keep the voices, no recompile
  r.Reset();
  r.m->SetCurrentProgram(1, false, true);
  EXPECT_TRUE(r.probe->log.empty());
  EXPECT_EQ(r.s.engine.calls, (std::vector<std::string>{"begin 0 0 0", "end 0 0 1 0"}));

  // An index that names no program is ignored.
  r.Reset();
  for (int index : {4, 5, -1}) r.m->SetCurrentProgram(index, true, true);
  EXPECT_EQ(r.m->GetCurrentProgram(), 1);
  EXPECT_TRUE(r.probe->log.empty());
  EXPECT_TRUE(r.s.engine.calls.empty());
}

TEST(PresetManager, TriggerIdFilters) {
  ManagerRig r;
  r.Count(4);
  r.LinkInput(1, 1);
  // A trigger that SetCurrentProgram fired, coming back to input 1, is ignored.
  r.src->ints[1] = 2;
  r.m->SetCurrentProgram(1, true, false);
  const TriggerId echoed = r.probe->log.back().second;
  r.m->L2R_TriggerId(echoed, 1);
  EXPECT_EQ(r.m->GetCurrentProgram(), 1);
  // The same id twice on input 1 is handled once (the first arrival asks for the current program
  // and fires nothing); on input 4 and then input 1 it is handled on both.
  r.src->ints[1] = 1;
  const TriggerId id = r.s.engine.NextTriggerId();
  r.m->L2R_TriggerId(id, 1);
  r.src->ints[1] = 3;
  r.m->L2R_TriggerId(id, 1);
  EXPECT_EQ(r.m->GetCurrentProgram(), 1);
  const TriggerId both = r.s.engine.NextTriggerId();
  r.m->L2R_TriggerId(both, 4);
  r.m->L2R_TriggerId(both, 1);
  EXPECT_EQ(r.m->GetCurrentProgram(), 3);
}

TEST(PresetManager, NameInputLockAndSave) {
  ManagerRig r;
  r.Count(2);
  r.LinkInput(2, 2);
  r.LinkInput(3, 3);
  const CString longName = "abcdefghijklmnopqrstuvwxyz0123";
  r.src->strings[2] = longName;
  r.src->GetOutputAt(2)->Trigger(r.s.engine.NextTriggerId());
  EXPECT_EQ(r.m->GetCurrentProgramName(), longName.Left(24));
  EXPECT_EQ(r.probe->Arrived(), (std::vector<int>{2, 3}));

  // Lock, change the value, unlock: the live value is saved and the name applied uncut.
  r.src->bools[3] = true;
  r.src->GetOutputAt(3)->Trigger(r.s.engine.NextTriggerId());
  EXPECT_TRUE(r.m->IsLocked());
  EXPECT_TRUE(r.f->IsLocked());
  r.m->BuildParameterTable();
  r.m->SetParameterValue(0, 0.4f);
  EXPECT_EQ(r.f->GetProgramValues()[0], 0.0f);
  r.src->bools[3] = false;
  r.src->GetOutputAt(3)->Trigger(r.s.engine.NextTriggerId());
  EXPECT_EQ(r.f->GetProgramValues()[0], 0.4f);
  EXPECT_EQ(r.m->GetCurrentProgramName(), longName);

  // Save: the current value goes into the program.
  r.m->SetParameterValue(0, 0.8f);  // unlocked: stored at once
  r.f->L2R_SetLock(1, 0);
  r.m->SetParameterValue(0, 0.9f);
  r.m->L2R_TriggerId(r.s.engine.NextTriggerId(), 4);
  EXPECT_EQ(r.f->GetProgramValues()[0], 0.9f);
}

TEST(PresetManager, ResetInputs) {
  ManagerRig r;
  auto* reset = r.s.Add(new SourceInst(r.s.Synth(), r.s.root, {CT_Float}));
  reset->floats[0] = 0.5f;
  r.s.Link(reset, 0, r.f, 7);
  r.Count(2);
  r.m->BuildParameterTable();
  r.m->SetParameterValue(0, 0.1f);
  r.m->SetCurrentProgram(1, false, false);
  r.m->SetParameterValue(0, 0.2f);
  r.Reset();
  r.m->L2R_TriggerId(r.s.engine.NextTriggerId(), 9);
  EXPECT_EQ(r.f->GetProgramValues(), (std::vector<float>{0.1f, 0.5f}));
  EXPECT_EQ(r.f->GetValue(), 0.5f);
  EXPECT_EQ(r.probe->Arrived(), (std::vector<int>{4, 5}));
  EXPECT_EQ(r.s.engine.calls, (std::vector<std::string>{"begin 1 1 1", "hold off", "end 1 1 1 1"}));
  r.m->L2R_TriggerId(r.s.engine.NextTriggerId(), 10);
  EXPECT_EQ(r.f->GetProgramValues(), (std::vector<float>{0.5f, 0.5f}));
}

TEST(PresetManager, SavedState) {
  ManagerRig r;
  r.Count(3);
  r.m->SetProgramName(0, "A");
  r.m->SetProgramName(1, "B");
  r.m->L2R_SetLock(0, 0);
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    r.m->SaveState(ar);
    ar.Close();
  }
  const std::vector<uint8_t> expected{2, 0, 0, 0, 1, 'A', 1, 'B', 0, 3, 0, 0, 0};
  EXPECT_EQ(file.Bytes(), expected);

  for (int version : {161, 63, 23}) {
    PresetSchematic s;
    auto* m = Make<CInstPresetManager>(s, 190);
    std::vector<uint8_t> bytes = expected;
    if (version <= 63) bytes.resize(9);
    if (version <= 23) bytes.resize(8);
    CMemFile in(bytes.data(), bytes.size());
    CArchive ar(&in, CArchive::load);
    m->LoadState(ar, version);
    EXPECT_EQ(m->GetProgramNames(), (std::vector<CString>{"A", "B"})) << version;
    EXPECT_EQ(m->GetProgramCount(), version > 63 ? 3 : 1) << version;
  }
}

TEST(PresetManager, HostParametersAndAutomation) {
  GainPanSchematic s;
  EXPECT_EQ(s.manager->GetParameterCount(), 2);
  EXPECT_EQ(s.manager->GetParameterName(1), "Pan");
  EXPECT_EQ(s.manager->GetParameterValue(0), 0.5f);
  EXPECT_EQ(s.manager->GetParameterValue(2), 0.0f);
  EXPECT_EQ(s.manager->GetParameterName(-1), "");
  s.manager->SetParameterValue(7, 1.0f);  // ignored
  // Automation reaches the host only for numbers of host parameters.
  s.manager->R2L_PresetFloatAutomation(1, 0.3f, 0);
  s.manager->R2L_PresetFloatAutomation(2, 0.3f, 0);
  s.manager->R2L_PresetFloatAutomation(-1, 0.3f, 0);
  s.manager->R2L_PresetFloatAutomationRecording(0, 1, 0);
  EXPECT_EQ(s.engine.automated, (std::vector<std::pair<int32_t, float>>{{1, 0.3f}}));
  EXPECT_EQ(s.engine.edits, (std::vector<std::pair<int32_t, bool>>{{0, true}}));
}
