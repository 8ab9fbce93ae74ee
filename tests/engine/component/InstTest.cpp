// Component base: the component record, geometry, trigger ids, construction from a symbol, the
// relink and type passes, MIDI sends and the I/O bases.
#include <gtest/gtest.h>

#include <cmath>

#include "catalogue/PrimitiveSymbol.h"
#include "engine/runtime/InstIOComponentBase.h"
#include "engine/core/StateData.h"
#include "engine/component/TimedEventBase.h"
#include "engine/core/RunMode.h"
#include "platform/base/ProcessValues.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CFile.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "tests/engine/kit/EngineTestKit.h"

namespace {

std::vector<uint8_t> FileBytes(CMemFile& file) {
  std::vector<uint8_t> bytes(static_cast<size_t>(file.GetLength()));
  // Writing leaves the file position at the end, so the read would return nothing without this
  // rewind.
  file.SeekToBegin();
  file.Read(bytes.data(), static_cast<unsigned>(bytes.size()));
  return bytes;
}

// Loads a component record body (positions, label, no state) written by hand.
void LoadRecord(CInst& inst, const std::vector<uint8_t>& bytes, int version) {
  // The bytes start at the positions, without the type id that Save writes first. The write moves
  // the file position to the end, so the rewind has to come before the archive is opened.
  CMemFile file;
  file.Write(bytes.data(), static_cast<unsigned>(bytes.size()));
  file.SeekToBegin();
  CArchive ar(&file, CArchive::load);
  inst.Load(ar, version);
}

// A free primitive type id for a symbol defined by the test.
int DefineTestSymbol(const std::vector<int>& inputs, const std::vector<int>& outputs) {
  CPrimitiveSymbolTable* table = GetPrimitiveSymbolTable();
  // The search runs down from 1199 to the first id without a symbol, so symbols already in the
  // table are left alone and a second definition gets a lower id.
  int id = 1199;
  while (id > 1 && table->Get(id)) --id;
  CPrimitiveSymbol* s = table->AddSymbol(id);
  s->SetBounds(-1, 0, 8, 10);
  // Pins sit at y = 3, 5, 7 and so on. Four fit into the height of 10; a fifth would land at 11,
  // below the bounds.
  for (size_t k = 0; k < inputs.size(); ++k) AddSymbolInput(s, 2.0f * k + 3, inputs[k], "", "");
  for (size_t k = 0; k < outputs.size(); ++k) AddSymbolOutput(s, 2.0f * k + 3, outputs[k], "", "");
  return id;
}

// The synth is declared before the root because the root's initializer uses it. The destructor
// deletes the root in its body, while the synth member is still alive. Components declared as
// locals after the fixture are destroyed before either of them.
struct Fixture {
  CFakeSynth synth;
  CInstCustom* root = new CInstCustom(1, synth.AsSynth(), nullptr, 0, 0);
  ~Fixture() { delete root; }
};

}  // namespace

TEST(InstRecord, PositionWidthFollowsTheFileVersion) {
  Fixture f;
  CTestInst inst(f.root);
  // Version 120: byte positions.
  LoadRecord(inst, {7, 9, 2, 'a', 'b'}, 120);
  // The record reads as x = 7, y = 9, a label length of 2, then the two characters.
  EXPECT_EQ(inst.GetX(), 7);
  EXPECT_EQ(inst.GetY(), 9);
  EXPECT_EQ(inst.GetLabel(), "ab");
  // Version 121: signed 16-bit positions.
  LoadRecord(inst, {0x2C, 0x01, 0x05, 0x00, 0}, 121);
  // Positions are stored low byte first: 0x2C, 0x01 is 0x012C = 300. The closing 0 is the length
  // of an empty label.
  EXPECT_EQ(inst.GetX(), 300);
  EXPECT_EQ(inst.GetY(), 5);
  EXPECT_TRUE(inst.GetLabel().IsEmpty());
}

TEST(InstRecord, LoadedPositionsWrapAt1020) {
  Fixture f;
  CTestInst inst(f.root);
  // This is not a plain remainder, as 1020 and 2040 both load as 1020 and not as 0. Multiples of
  // 1020 are taken off until the value is at most 1020: 1021 gives 1, and 65535 - 64 * 1020 gives
  // 255.
  const struct { uint16_t stored, loaded; } cases[] = {{1020, 1020}, {1021, 1}, {2040, 1020}, {65535, 255}, {0, 0}};
  for (const auto& c : cases) {
    LoadRecord(inst, {uint8_t(c.stored & 0xFF), uint8_t(c.stored >> 8), uint8_t(c.stored & 0xFF), uint8_t(c.stored >> 8), 0},
               161);
    EXPECT_EQ(inst.GetX(), c.loaded) << c.stored;
    EXPECT_EQ(inst.GetY(), c.loaded) << c.stored;
  }
}

TEST(InstRecord, SaveWritesTypeIdPositionsAndLabel) {
  CFakeEngineSettings settings;
  Fixture f;
  // 117 has a factory but no symbol: the created-as id is written all the same.
  ASSERT_EQ(GetPrimitiveSymbol(117), nullptr);
  CTestInst inst(f.root, 117, 300, 7);
  inst.SetLabel("L");
  {
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    inst.Save(ar);
    // The archive buffers its output, so it must be closed before the file's bytes or length are
    // looked at.
    ar.Close();
    // The fields are type id 117, x = 300 and y = 7 as two bytes each with the low byte first,
    // then the label length and its character.
    EXPECT_EQ(FileBytes(file), (std::vector<uint8_t>{117, 0, 0x2C, 0x01, 7, 0, 1, 'L'}));
  }
  settings.positionsAsBytes = true;
  {
    // A file written for version 120 takes byte positions.
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    // The byte layout needs both the setting and the old file version. The next block keeps the
    // setting on, leaves the version alone and gets 16-bit positions again.
    ar.SetFileVersion(120);
    inst.Save(ar);
    ar.Close();
    // x = 300 does not fit into a byte, so its low byte is written: 300 - 256 = 44.
    EXPECT_EQ(FileBytes(file), (std::vector<uint8_t>{117, 0, 44, 7, 1, 'L'}));
  }
  {
    // Copies and exports are written at the current version and keep full positions.
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    inst.Save(ar);
    ar.Close();
    EXPECT_EQ(FileBytes(file), (std::vector<uint8_t>{117, 0, 0x2C, 0x01, 7, 0, 1, 'L'}));
  }
  // A cancelled save writes nothing; a cancelled load reads nothing.
  f.synth.saveCancelled = true;
  CMemFile file;
  CArchive ar(&file, CArchive::store);
  inst.Save(ar);
  ar.Close();
  EXPECT_EQ(file.GetLength(), 0u);
  // The record is empty, so there is no position to read. The cancel flag has to stop the load
  // before its first field, and x keeps its earlier 300.
  LoadRecord(inst, {}, 161);
  EXPECT_EQ(inst.GetX(), 300);
}

TEST(InstGeometry, MoveByTruncatesAndClamps) {
  CTestInst inst(nullptr, 0, 2, 5);
  inst.MoveBy(Gdiplus::PointF(-3.7f, 2.9f));
  // x would be negative after moving 2 by -3.7 and is held at 0. y is 5 + 2.9 = 7.9, which loses
  // its fraction and becomes 7.
  EXPECT_EQ(inst.GetX(), 0);
  EXPECT_EQ(inst.GetY(), 7);
  inst.MoveBy(Gdiplus::PointF(70000.0f, 0.0f));
  // The upper limit is the largest unsigned 16-bit value; without the clamp, 70000 would wrap to a
  // small position.
  EXPECT_EQ(inst.GetX(), 65535);
}

TEST(InstGeometry, WithoutSymbolTheRectIsMarkedAndLabelWidthIs6) {
  CTestInst inst(nullptr);
  // All four fields are -999, a marker that callers must not take for a real area, as its width
  // and height are negative.
  EXPECT_EQ(inst.GetRect(8), Gdiplus::RectF(-999, -999, -999, -999));
  // The label starts 1.5 units above the given point, 4 - 1.5 = 2.5, and is 2 units high.
  EXPECT_EQ(inst.GetLabelRect(Gdiplus::PointF(3, 4)), Gdiplus::RectF(3, 2.5f, 6, 2));
  Gdiplus::RectF out;
  // These rectangles share just the edge at x = 1, which does not count as an intersection.
  EXPECT_FALSE(IntersectRectF(out, Gdiplus::RectF(0, 0, 1, 1), Gdiplus::RectF(1, 0, 1, 1)));
  EXPECT_TRUE(IntersectRectF(out, Gdiplus::RectF(0, 0, 2, 2), Gdiplus::RectF(1, 1, 2, 2)));
  EXPECT_EQ(GetCursorResourceId(1), 5000);
  EXPECT_EQ(GetCursorResourceId(2), 0);
  EXPECT_EQ(GetCursorResourceId(14), 5019);
  EXPECT_EQ(GetCursorResourceId(15), 5011);
}

TEST(InstTriggerId, CountersWithAndWithoutEngine) {
  CTestInst loose(nullptr);
  // Without an engine the starting value of the counter is not fixed here, so the test compares
  // later ids with the first one.
  const TriggerId first = loose.NewTriggerId();
  EXPECT_EQ(loose.NewTriggerId(), first + 1);
  EXPECT_EQ(loose.NewTriggerId(), first + 2);

  Fixture f;
  CTestInst inst(f.root);
  f.synth.triggerCounter = 41;
  // With an engine the id comes from the synth's counter, which is raised first and then returned:
  // 41 becomes 42, and the new value stays in the synth.
  EXPECT_EQ(inst.NewTriggerId(), 42);
  EXPECT_EQ(f.synth.triggerCounter, 42);

  TriggerId id = 5;
  // In this mode the id passed in is replaced by the next counter value, 43. In limit mode 1,
  // below, the caller's 5 comes back unchanged.
  EXPECT_EQ(inst.RefreshTriggerId(&id), 43);
  f.synth.runtime->SetTriggerLimitMode(1);
  id = 5;
  EXPECT_EQ(inst.RefreshTriggerId(&id), 5);
  EXPECT_FALSE(inst.UsesStandardTriggerLimit());
  f.synth.runtime->SetTriggerLimitMode(0);
  EXPECT_TRUE(inst.UsesStandardTriggerLimit());
  // A component without an engine reports that it is in a multi-link send, while one in an idle
  // engine does not.
  EXPECT_TRUE(loose.IsInMultiLinkSend());
  EXPECT_FALSE(inst.IsInMultiLinkSend());
}

TEST(InstConstruction, ConnectorsFollowTheSymbolOutputsFirst) {
  int checked = 0;
  for (int id = 2; id <= 295; ++id) {
    CPrimitiveSymbol* symbol = GetPrimitiveSymbol(id);
    // Symbols lacking inputs or outputs are skipped, which includes ids that have no symbol at
    // all.
    if (!symbol || symbol->m_inputs.empty() || symbol->m_outputs.empty()) continue;
    CTestInst inst(nullptr, static_cast<uint16_t>(id));
    ASSERT_EQ(inst.GetInputCount(), static_cast<int>(symbol->m_inputs.size())) << id;
    ASSERT_EQ(inst.GetOutputCount(), static_cast<int>(symbol->m_outputs.size())) << id;
    for (int k = 0; k < inst.GetOutputCount(); ++k) {
      const CConnectorInfo* info = symbol->m_outputs[k];
      EXPECT_EQ(inst.GetOutputAt(k)->GetDataType(), info->GetDataType());
      // Pin positions are cut toward zero, not rounded down: -0.5 would give 0, not -1.
      EXPECT_EQ(inst.GetOutputAt(k)->GetPinX(), static_cast<int16_t>(std::trunc(info->m_x)));
      EXPECT_EQ(inst.GetOutputAt(k)->GetIndex(), k);
    }
    for (int k = 0; k < inst.GetInputCount(); ++k) {
      EXPECT_EQ(inst.GetInput(k)->GetDataType(), symbol->m_inputs[k]->GetDataType());
      EXPECT_EQ(inst.GetInput(k)->GetPinY(), static_cast<int16_t>(std::trunc(symbol->m_inputs[k]->m_y)));
      EXPECT_EQ(inst.GetInput(k)->GetName(), symbol->m_inputs[k]->m_name);
    }
    ++checked;
  }
  // This guards against an empty pass: if the symbol table were not filled, the loop would skip
  // each id and check nothing.
  EXPECT_GT(checked, 20);
  // The module type builds no connectors from its symbol.
  CTestInst module(nullptr, 1);
  EXPECT_EQ(module.GetInputCount() + module.GetOutputCount(), 0);
}

TEST(InstConstruction, MonoInputsQueueForRelinkOnlyWhileCollecting) {
  const int id = DefineTestSymbol({CT_Mono}, {CT_Mono});
  Fixture f;
  // Neither of these may queue: the first has an engine that is not collecting, the second has no
  // engine. The switch is read during construction, so it must be set before the component is
  // created.
  CTestInst quiet(f.root, static_cast<uint16_t>(id));
  CTestInst loose(nullptr, static_cast<uint16_t>(id));
  EXPECT_TRUE(f.synth.relinkQueue.empty());
  f.synth.collectingRelinks = true;
  CTestInst queued(f.root, static_cast<uint16_t>(id));
  ASSERT_EQ(f.synth.relinkQueue.size(), 1u);
  EXPECT_EQ(f.synth.relinkQueue[0], &queued);
  // RefreshLinks relinks each mono input with a new id.
  queued.RefreshLinks();
  ASSERT_EQ(queued.relinks.size(), 1u);
  EXPECT_EQ(queued.relinks[0].index, 0);
}

TEST(InstProtocol, StreamTypePropagationTakesTheFamilyOfTheTarget) {
  const int id = DefineTestSymbol({CT_Stream, CT_StreamBoolean, CT_StreamDouble}, {CT_Stream, CT_StreamBoolean, CT_StreamDouble});
  // The type told selects the family, and each connector keeps its own variant. Told CT_Mono4, the
  // plain stream becomes CT_Mono4 and the double CT_Mono4Double, but the boolean becomes
  // CT_MonoBoolean. Being told a boolean or double type does not make the plain connector one.
  const struct { int told; int expected[3]; } cases[] = {
      {CT_MonoDouble, {CT_Mono, CT_MonoBoolean, CT_MonoDouble}},
      {CT_Mono4, {CT_Mono4, CT_MonoBoolean, CT_Mono4Double}},
      {CT_PolyBoolean, {CT_Poly, CT_PolyBoolean, CT_PolyDouble}},
      {CT_StreamDouble, {CT_Stream, CT_StreamBoolean, CT_StreamDouble}},
  };
  Fixture f;
  for (const auto& c : cases) {
    auto* inst = Add(f.root, new CTestInst(f.root, static_cast<uint16_t>(id)));
    inst->passThroughSetType = true;
    auto* source = Add(f.root, new CTestInst(f.root));
    source->AddOut(CT_Stream);
    Connect(f.root, source, 0, inst, 0);
    // One connector is told the type, yet all six change. A new id is needed for each pass,
    // because a component ignores an id it has already handled.
    inst->R2L_SetInOutType(inst->NewTriggerId(), c.told, 0);
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(inst->GetInput(k)->GetDataType(), c.expected[k]) << c.told;
      EXPECT_EQ(inst->GetOutputAt(k)->GetDataType(), c.expected[k]) << c.told;
    }
    // The new type travels on to the source of the linked input.
    ASSERT_EQ(source->setTypes.size(), 1u);
    // The source receives the converted type of the linked input, not the type originally told:
    // for CT_MonoDouble it gets CT_Mono.
    EXPECT_EQ(source->setTypes[0].second, c.expected[0]);
  }
  // A non-stream type and a repeated pass id change nothing.
  auto* inst = Add(f.root, new CTestInst(f.root, static_cast<uint16_t>(id)));
  inst->passThroughSetType = true;
  // The Float pass uses up id 77 although it changes nothing. The next call carries a type that
  // would be accepted, so it is the repeated id that stops it.
  inst->R2L_SetInOutType(77, CT_Float, 0);
  inst->R2L_SetInOutType(77, CT_Mono, 0);
  EXPECT_EQ(inst->GetInput(0)->GetDataType(), CT_Stream);
}

TEST(InstProtocol, UnlinkingTheLastGenericOutputResetsTheComponent) {
  const int id = DefineTestSymbol({CT_Stream, CT_StreamDouble}, {CT_Stream});
  Fixture f;
  auto* inst = Add(f.root, new CTestInst(f.root, static_cast<uint16_t>(id)));
  inst->passThroughSetType = true;
  auto* a = Add(f.root, new CTestInst(f.root));
  a->AddIn(CT_Mono);
  auto* b = Add(f.root, new CTestInst(f.root));
  b->AddIn(CT_Mono);
  // Both links leave the same output, so removing the first must not reset the type that the
  // second still depends on.
  CLink* l1 = Connect(f.root, inst, 0, a, 0);
  CLink* l2 = Connect(f.root, inst, 0, b, 0);
  inst->R2L_SetInOutType(inst->NewTriggerId(), CT_Mono, 0);
  ASSERT_EQ(inst->GetOutputAt(0)->GetDataType(), CT_Mono);
  l1->Disconnect(true);
  EXPECT_EQ(inst->GetOutputAt(0)->GetDataType(), CT_Mono);  // a link remains
  l2->Disconnect(true);
  // The reset goes back to the symbol's own types and covers the inputs too, so the second input
  // returns to CT_StreamDouble and not to CT_Stream.
  EXPECT_EQ(inst->GetOutputAt(0)->GetDataType(), CT_Stream);
  EXPECT_EQ(inst->GetInput(0)->GetDataType(), CT_Stream);
  EXPECT_EQ(inst->GetInput(1)->GetDataType(), CT_StreamDouble);
  // Disconnecting does not delete the link objects, so the test deletes them itself.
  delete l1;
  delete l2;
}

TEST(InstProtocol, RelinkNoticeStopsAtAComponentItReached) {
  Fixture f;
  auto* a = Add(f.root, new CTestInst(f.root));
  auto* b = Add(f.root, new CTestInst(f.root));
  a->AddIn(CT_Float);
  a->AddOut(CT_Float);
  b->AddIn(CT_Float);
  b->AddOut(CT_Float);
  a->passThroughRelink = b->passThroughRelink = true;
  // The two links form a loop, a to b and back to a, which would pass the notice round forever
  // without the check on the pass id.
  Connect(f.root, a, 0, b, 0);
  Connect(f.root, b, 0, a, 0);
  a->L2R_ReLink2(500, 0);
  // The two entries are the initial call and the arrival from b. The second is recorded but not
  // passed on, so b is reached once.
  EXPECT_EQ(a->relinks.size(), 2u);  // the second arrival stops
  EXPECT_EQ(b->relinks.size(), 1u);
  EXPECT_EQ(a->GetLastPassId(), 500);
}

namespace {

// The message is offered through the accessor that matches the type code, and the other returns
// null. This lets one class stand for both a MIDI event and a script value.
class CMidiEvent : public CTimedEventBase {
 public:
  explicit CMidiEvent(CMidiMessage m, int32_t type = TET_Midi) : m_message(m), m_type(type) {}
  int32_t GetTypeCode() const override { return m_type; }
  const CMidiMessage* GetMidiMessage() const override { return m_type == TET_Midi ? &m_message : nullptr; }
  const CMidiMessage* GetScriptMidiMessage() const override { return m_type == TET_ScriptValue ? &m_message : nullptr; }

 private:
  CMidiMessage m_message;
  int32_t m_type;
};

}  // namespace

TEST(InstProtocol, DeferredMidiGoesThroughTheGuiQueueWithIndex99) {
  Fixture f;
  CTestInst inst(f.root);
  inst.midiOnGuiThread = true;
  CMidiMessage note(0x90, 1, 60, 100);
  inst.SendMidi(&note, 2);
  EXPECT_TRUE(inst.midiTriggers.empty());
  ASSERT_EQ(f.synth.guiMidiEvents.size(), 1u);
  // The caller's index 2 is replaced by 99, the mark by which T_Event recognises a deferred
  // message.
  EXPECT_EQ(f.synth.guiMidiEvents[0].index, 99);
  EXPECT_EQ(f.synth.guiMidiEvents[0].message, note);
  // When the event runs, index 99 sends the message on.
  CMidiEvent event(note);
  // Deferral is still switched on here. Index 99 has to bypass it, or the message would go back
  // into the queue instead of being sent.
  inst.T_Event(&event, 99);
  ASSERT_EQ(inst.midiTriggers.size(), 1u);
  EXPECT_EQ(inst.midiTriggers[0].index, 99);
  EXPECT_EQ(inst.midiMessages[0], note);
  // Without deferral, a MIDI or script "Midi" event on another index is sent directly.
  inst.midiOnGuiThread = false;
  CMidiEvent script(note, TET_ScriptValue);
  inst.T_Event(&script, 3);
  ASSERT_EQ(inst.midiTriggers.size(), 2u);
  EXPECT_EQ(inst.midiTriggers[1].index, 3);
}

TEST(InstProtocol, GetStateDataWithoutStateShowsErrorGetData) {
  // The recorder must exist before the call, as it collects the text of the message box raised
  // there.
  MessageBoxRecorder boxes;
  CTestInst inst(nullptr);
  EXPECT_EQ(inst.GetStateData(), nullptr);
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Error: GetData"});
}

namespace {

class CTestState : public CStateData {
 public:
  CStateData* Clone() const override { return new CTestState; }
};

// The engine is taken from the parent, so a null parent gives a component without an engine, which
// is left out of the count.
class CTestIO : public CInstIOComponentBase {
 public:
  explicit CTestIO(CInstCustom* parent)
      : CInstIOComponentBase(500, parent ? parent->GetSynth() : nullptr, parent, 0, 0) {}
};

}  // namespace

TEST(InstEngine, UndoRecordsNeedASchematicWindow) {
  Fixture f;
  CTestInst inst(f.root);
  inst.RecordStateForUndo(new CTestState);  // applied at once without a window, not recorded
  EXPECT_TRUE(f.synth.undoRecords.empty());
  f.synth.schematicWindow = true;
  inst.RecordStateForUndo(new CTestState);
  EXPECT_EQ(f.synth.undoRecords.size(), 1u);
}

TEST(InstEngine, LiveIOComponentsAreCounted) {
  SetRunMode(ERunMode::Editor);
  Fixture f;
  // The component is not handed to the module with Add, so the test has to delete it.
  auto* io = new CTestIO(f.root);
  EXPECT_EQ(f.synth.ioComponents, 1);
  EXPECT_TRUE(io->IsIOComponent());
  // It is on the module's removal notify list: taking the module out and back reaches it.
  f.root->OnRemove();
  EXPECT_EQ(f.synth.ioComponents, 0);
  f.root->OnInsert();
  EXPECT_EQ(f.synth.ioComponents, 1);
  io->DetachLinks();
  EXPECT_EQ(f.synth.ioComponents, 0);
  // Detached, it has left the list: the module no longer reaches it.
  f.root->OnInsert();
  EXPECT_EQ(f.synth.ioComponents, 0);
  io->ReattachLinks();
  EXPECT_EQ(f.synth.ioComponents, 1);
  // The module lets go of it before it is deleted (a module reaches its listed components when it
  // goes away); destruction itself does not change the count.
  f.root->RemoveFromRemovalNotifyList(io);
  delete io;
  EXPECT_EQ(f.synth.ioComponents, 1);
  CTestIO loose(nullptr);
  EXPECT_EQ(f.synth.ioComponents, 1);
}

namespace {

// Records the drawing steps of the default Draw.
class CDrawRecorder : public CTestInst {
 public:
  using CTestInst::CTestInst;
  bool error = false;
  std::vector<std::string> steps;
  bool HasError() override { return error; }
  // Origin and scale are kept for the scaling test; the drawing overrides never touch the Graphics
  // pointer, so the tests can pass null.
  void DrawBody(Gdiplus::Graphics*, Gdiplus::PointF origin, float scale) override {
    steps.push_back("body");
    lastOrigin = origin;
    lastScale = scale;
  }
  Gdiplus::PointF lastOrigin;
  float lastScale = 0;
  void DrawConnectors(Gdiplus::Graphics*, Gdiplus::PointF, float, bool shadow) override {
    // Connectors are drawn in two passes, and the flag tells the shadow pass below the body from
    // the normal one above it.
    steps.push_back(shadow ? "shadow" : "connectors");
  }
  void DrawLabel(Gdiplus::Graphics*, Gdiplus::PointF, float) override { steps.push_back("label"); }
  void DrawErrorOutline(Gdiplus::Graphics*, Gdiplus::PointF, float) override { steps.push_back("error"); }
  void DrawSupersededOutline(Gdiplus::Graphics*, Gdiplus::PointF, float) override { steps.push_back("superseded"); }
};

}  // namespace

TEST(InstDrawing, DefaultDrawOrder) {
  const int id = DefineTestSymbol({CT_Float}, {CT_Float});
  CDrawRecorder inst(nullptr, static_cast<uint16_t>(id), 3, 4);
  inst.error = true;
  inst.Draw(nullptr, Gdiplus::PointF(3, 4), 8, nullptr);
  EXPECT_EQ(inst.steps, (std::vector<std::string>{"shadow", "body", "error", "connectors", "label"}));
  inst.steps.clear();
  // The switch is static and shared by all components, so it must be set back to true before other
  // tests draw.
  CInst::DrawShadows = false;
  inst.Draw(nullptr, Gdiplus::PointF(3, 4), 8, nullptr);
  CInst::DrawShadows = true;
  EXPECT_EQ(inst.steps, (std::vector<std::string>{"body", "error", "connectors", "label"}));
  // A superseded component in error shows only the superseded outline.
  GetPrimitiveSymbol(id)->AddFlags(PSF_Superseded);
  inst.steps.clear();
  inst.Draw(nullptr, Gdiplus::PointF(3, 4), 0, nullptr);  // scale 0 draws nothing
  EXPECT_TRUE(inst.steps.empty());
  inst.PaintBody(nullptr, 8, nullptr);
  // The error flag is still set, yet no error step appears, because the superseded outline takes
  // its place.
  EXPECT_EQ(inst.steps, (std::vector<std::string>{"shadow", "body", "superseded", "connectors", "label"}));
  // Outside the clip rectangle nothing is painted.
  inst.steps.clear();
  // At scale 8 the component at (3, 4) covers x 16 to 80 and y 32 to 112, well away from this clip
  // rectangle.
  const Gdiplus::RectF clip(1000, 1000, 10, 10);
  inst.PaintBody(nullptr, 8, &clip);
  inst.PaintConnectors(nullptr, 8, &clip);
  EXPECT_TRUE(inst.steps.empty());
  // No symbol: nothing.
  CDrawRecorder bare(nullptr);
  bare.Draw(nullptr, Gdiplus::PointF(0, 0), 8, nullptr);
  EXPECT_TRUE(bare.steps.empty());
}

TEST(InstDrawing, DrawScaledIntoFitsTheSymbolIntoTheTarget) {
  const int id = DefineTestSymbol({CT_Float}, {CT_Float});  // bounds (-1, 0, 8, 10)
  CDrawRecorder inst(nullptr, static_cast<uint16_t>(id), 3, 4);
  EXPECT_TRUE(inst.TypeHasConnectorType(CT_Float));
  EXPECT_FALSE(inst.TypeHasConnectorType(CT_String));
  // Rect at scale 1: (2, 4, 8, 10); with shadows the width counts 8.5.
  inst.DrawScaledInto(nullptr, Gdiplus::RectF(17, 40, 85, 200));
  // The smaller ratio sets the scale: the width gives 85 / 8.5 = 10, while the height of 200 would
  // allow more.
  EXPECT_FLOAT_EQ(inst.lastScale, 10.0f);
  // The target corner is divided by the scale, then the corner of the rect at scale 1 is
  // subtracted: 1.7 - 2 = -0.3 across and 4 - 4 = 0 down.
  EXPECT_FLOAT_EQ(inst.lastOrigin.X, 17.0f / 10.0f - 2.0f);
  EXPECT_FLOAT_EQ(inst.lastOrigin.Y, 40.0f / 10.0f - 4.0f);
  CInst::DrawShadows = false;
  inst.DrawScaledInto(nullptr, Gdiplus::RectF(0, 0, 80, 200));
  CInst::DrawShadows = true;
  // Without shadows the width counts as 8, so a target of 80 gives the same scale of 10.
  EXPECT_FLOAT_EQ(inst.lastScale, 10.0f);
}
