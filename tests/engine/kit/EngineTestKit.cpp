/*
 * Implements the parts of the engine test kit that need full type definitions or more than a line.
 * The test component notes what reaches it and answers from maps the test fills, keyed by output
 * index, so a test wires components with Connect, fires or pulls at one end and reads the records
 * at the other. Its refire and repull settings turn a plain chain into a loop. The snippet fake
 * logs each request as text and hands out blocks whose lifetimes it counts.
 */
#include "tests/engine/kit/EngineTestKit.h"

#include "catalogue/ConnectorSymbol.h"
#include "engine/core/GuiMouseEvent.h"
#include "engine/core/StateData.h"
#include "engine/component/TimedEventBase.h"

CFakeSynth::CFakeSynth() : runtime(std::make_unique<CRuntimeContext>()) {}

// The recorded states belong to the fake, so a test may look at them but must not delete them; the
// components beside them are not owned.
CFakeSynth::~CFakeSynth() {
  for (auto& record : undoRecords) delete record.second;
}

void CFakeSynth::RecordStateForUndo(CInst* inst, CStateData* state) { undoRecords.push_back({inst, state}); }

// --- Module helpers ------------------------------------------------------------------------------

CLink* Connect(CInstCustom* module, CInst* a, int o, CInst* b, int i) {
  // Output and input are looked up by position, so both connectors must have been added before the
  // link is made.
  auto* link = new CLink(module);
  link->SetSource(a->GetOutputAt(static_cast<int16_t>(o)));
  link->SetTarget(b->GetInputAt(static_cast<int16_t>(i)));
  module->AddLinkToContents(link);
  return link;
}

std::vector<CInst*>& ChildSlots(CInstCustom* module) {
  // The contents hand out their list read-only; the list itself is not const.
  return const_cast<std::vector<CInst*>&>(module->GetContents()->GetChildren());
}

// --- Test component --------------------------------------------------------------------------------

CTestInst::CTestInst(CInstCustom* parent, uint16_t typeId, uint16_t x, uint16_t y)
    : CInst(typeId, parent ? parent->GetSynth() : nullptr, parent, x, y) {}

CConnectorIn* CTestInst::AddIn(int type) {
  // The count before the push becomes the new connector's index, so the push has to come after
  // construction. The last argument runs 3, 5, 7 and so on.
  auto* in = new CConnectorIn(this, GetInputCount(), 0, static_cast<int16_t>(2 * GetInputCount() + 3));
  in->SetDataType(type);
  Inputs().push_back(in);
  return in;
}

CConnectorOut* CTestInst::AddOut(int type) {
  auto* out = new CConnectorOut(this, GetOutputCount(), 4, static_cast<int16_t>(2 * GetOutputCount() + 3));
  out->SetDataType(type);
  Outputs().push_back(out);
  return out;
}

void CTestInst::L2R_TriggerId(TriggerId id, int i) {
  // The arrival is noted before the output fires again with the same id, so in a feedback loop the
  // list runs from the outermost call inwards. A refireOutput of -1 turns the loop off.
  triggers.push_back({id, i});
  if (i == refireInput && refireOutput >= 0) GetOutputAt(static_cast<int16_t>(refireOutput))->Trigger(id);
}

void CTestInst::L2R_TriggerId2(TriggerId id, CMidiMessage* message, int i) {
  // A null message is still listed here but adds nothing to midiMessages, so the two lists share
  // indices only while no message is null.
  midiTriggers.push_back({id, i});
  if (message) midiMessages.push_back(*message);
}

void CTestInst::L2R_TriggerId3(TriggerId id, CGuiMouseEvent* event, int i) {
  calls.push_back("mouse");
  triggers.push_back({id, i});
  // The flags are only ever set, so a mark made by an earlier receiver survives.
  if (markHandled && event) event->handled = true;
  if (markStop && event) event->stop = true;
}

void CTestInst::L2R_ReLink2(TriggerId id, int i) {
  relinks.push_back({id, i});
  // Unless the test asks for the plain CInst behaviour, the relink pass is recorded and ends here.
  if (passThroughRelink) CInst::L2R_ReLink2(id, i);
}

void CTestInst::R2L_SetInOutType(TriggerId id, int type, int i) {
  setTypes.push_back({id, type});
  if (passThroughSetType) CInst::R2L_SetInOutType(id, type, i);
}

float CTestInst::R2L_GetFloat(TriggerId id, int i) {
  // Counted before the pull below, so every round of a value loop shows up. The pulled value is
  // dropped; the answer comes from the map, which yields 0 for an output the test did not set.
  ++valueRequests;
  if (i == repullOutput && repullInput >= 0) GetInput(repullInput)->GetFloat(id);
  return floats[i];
}

int32_t CTestInst::R2L_GetInt(TriggerId, int i) { ++valueRequests; return ints[i]; }
bool CTestInst::R2L_GetBoolean(TriggerId, int i) { ++valueRequests; return bools[i]; }
CString CTestInst::R2L_GetString(TriggerId, int i) { ++valueRequests; return strings[i]; }

FloatArray* CTestInst::R2L_GetFloatArray(TriggerId id, int i) {
  ++valueRequests;
  if (i == repullOutput && repullInput >= 0) GetInput(repullInput)->GetFloatArray(id);
  auto it = floatArrays.find(i);
  // An output without an entry answers null, unlike the scalar answers. Otherwise the caller gets
  // the map's own array, so writing through the pointer changes later answers.
  return it == floatArrays.end() ? nullptr : &it->second;
}

IntArray* CTestInst::R2L_GetIntArray(TriggerId, int i) {
  // Integer and string array requests do not raise valueRequests.
  auto it = intArrays.find(i);
  return it == intArrays.end() ? nullptr : &it->second;
}

StringArray* CTestInst::R2L_GetStringArray(TriggerId, int i) {
  auto it = stringArrays.find(i);
  return it == stringArrays.end() ? nullptr : &it->second;
}

AreaValue* CTestInst::R2L_GetArea(TriggerId, int) {
  calls.push_back("area");
  return &area;
}

int32_t CTestInst::R2L_GetOffset(TriggerId, int i) { return offsets[i]; }

void CTestInst::R2L_AllocateOffsets(TriggerId, int32_t* nextOffset, int i) {
  calls.push_back("allocate");
  // Each output takes the current offset and moves it on by 16: starting at 32, this one gets 32
  // and the next caller sees 48.
  offsets[i] = *nextOffset;
  *nextOffset += 16;
}

void CTestInst::R2L_Compile(TriggerId, int stage, uint8_t* code, int32_t* codeSize, int i) {
  calls.push_back("compile");
  // The byte tells output and stage apart: output 2 at stage 1 emits 0xC0 + 8 + 1 = 0xC9. This
  // holds for stages 0 to 3; stage 4 would give the same byte as the next output's stage 0.
  code[(*codeSize)++] = static_cast<uint8_t>(0xC0 + 4 * i + stage);
}

void CTestInst::R2L_AllocateOffsets2(const CString&, TriggerId, int32_t* nextOffset, int) {
  calls.push_back("allocate2");
  for (const CString& name : busNames) {
    busOffsets[name] = *nextOffset;
    *nextOffset += 16;
  }
}

void CTestInst::R2L_Compile2(const CString&, TriggerId, int, uint8_t* code, int32_t* codeSize, int) {
  calls.push_back("compile2");
  code[(*codeSize)++] = 0xB0;
}

void CTestInst::R2L_BusGetNames(TriggerId, BusNameList* names, int) {
  // Names are appended, so those already gathered from other components stay.
  names->insert(names->end(), busNames.begin(), busNames.end());
}

int32_t CTestInst::R2L_GetOffset2(const CString& name, TriggerId, int) { return busOffsets[name]; }

int CTestInst::L2R_BusGetInputType(const CString&, TriggerId, int) { return busInputType; }

void CTestInst::T_Event(CTimedEventBase* event, int i) {
  events.push_back(i);
  CInst::T_Event(event, i);
}

// --- Snippets ----------------------------------------------------------------------------------------

namespace {

class CMarkerBlock : public IStreamCodeBlock {
 public:
  // The counter belongs to the snippet fake, so a block must be deleted before the fake goes away.
  CMarkerBlock(uint8_t marker, int* alive) : m_marker(marker), m_alive(alive) { ++*m_alive; }
  ~CMarkerBlock() override { --*m_alive; }
  int32_t CopyStageCode(int stage, uint8_t* buffer) override {
    // Stages up to 3 write two bytes, the marker and the stage number; later stages write nothing
    // and report length 0.
    if (stage > 3) return 0;
    buffer[0] = m_marker;
    buffer[1] = static_cast<uint8_t>(stage);
    return 2;
  }

 private:
  uint8_t m_marker;
  int* m_alive;
};

std::string Describe(const char* kind, int s, int t, int32_t value, int32_t scratch) {
  return std::string(kind) + " " + std::to_string(s) + ">" + std::to_string(t) + " @" + std::to_string(value) +
         " ->" + std::to_string(scratch);
}

}  // namespace

int CRecordingSnippets::StreamValueClass(int type) {
  if (type == CT_StreamDouble || type == CT_PolyDouble || type == CT_MonoDouble || type == CT_Mono4Double) return 1;
  if (type == CT_PolyBoolean || type == CT_MonoBoolean || type == CT_StreamBoolean) return 2;
  return 0;
}

IStreamCodeBlock* CRecordingSnippets::GetTypeConversionLoadCode(int s, int t, int32_t value, int32_t scratch) {
  requests.push_back(Describe("load", s, t, value, scratch));
  // The caller owns the block; blocksAlive falls back to 0 once all of them are deleted.
  return new CMarkerBlock(0xA1, &blocksAlive);
}

IStreamCodeBlock* CRecordingSnippets::GetTypeConversionMergeCode(int s, int t, int32_t value, int32_t scratch) {
  requests.push_back(Describe("merge", s, t, value, scratch));
  return new CMarkerBlock(0xA2, &blocksAlive);
}

IStreamCodeBlock* CRecordingSnippets::GetTypeConversionStoreCode(int type, int32_t value) {
  requests.push_back("store " + std::to_string(type) + " @" + std::to_string(value));
  return new CMarkerBlock(0xA3, &blocksAlive);
}

// The fake has no queue: a posted event is dropped as the engine drops one it cannot run.
void CFakeSynth::PostTimedEvent(CTimedEventBase* event) { delete event; }
void CFakeSynth::PostGuiEvent(CTimedEventBase* event) { delete event; }
