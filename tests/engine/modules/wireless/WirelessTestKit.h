/*
 * Gives the wireless tests a small world to run in: an engine that lists its outputs, a root
 * module on it, and recorders for calls and code requests. The fixture builds the root on the
 * engine, the builders hang primitives into its modules, and UpdateAll links outputs to inputs by
 * key over the engine's list. Probes sit at the ends of links, return preset answers and log many
 * of the calls that reach them. RecordingSnippets replaces the process-wide snippet source for as
 * long as it lives.
 */
#pragma once
// Helpers of the wireless tests: an engine stand-in that keeps the wireless-output list, a fixture
// with a root module on it, and builders of wireless primitives.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "engine/modules/InstWirelessIn.h"
#include "engine/modules/InstWirelessOut.h"
#include "engine/modules/ModuleWireless.h"
#include "engine/support/StreamSnippets.h"
#include "engine/modules/WirelessEngine.h"
#include "tests/engine/modules/ModuleTestKit.h"

class WirelessFakeEngine : public FakeEngine, public IWirelessEngine {
 public:
  // An output already in the list is not entered again, so updating and resolving visit it once.
  void AddWirelessOutput(CInstWirelessOut* output) override {
    if (std::find(outputs.begin(), outputs.end(), output) == outputs.end()) outputs.push_back(output);
  }
  void RemoveWirelessOutput(CInstWirelessOut* output) override {
    // Removing an output that is not in the list changes nothing, as remove then returns the end.
    outputs.erase(std::remove(outputs.begin(), outputs.end(), output), outputs.end());
  }
  std::vector<CInstWirelessOut*> outputs;
};

class WirelessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = new CInstCustom(0, engine.AsSynth(), nullptr, 10, 10);
    // The engine learns of its root only after the module is complete; the module's constructor
    // already needs the engine.
    engine.root = root;
  }
  void TearDown() override {
    // The root goes while the engine member still exists, because outputs may sign off from its
    // list as they are destroyed.
    delete root;
    engine.root = nullptr;
  }

  CInstWirelessOut* AddOut(CInstCustom* module, const char* label, int type = CT_Float, int typeId = 401, int x = 0,
                           int y = 0) {
    // The module takes the primitive first, then label and type are set, so both are chosen on a
    // component already in its tree.
    auto* out = Add(module, new CInstWirelessOut(typeId, module->GetSynth(), module, x, y));
    out->SetLabel(label);
    out->SetInputDataType(0, type);
    return out;
  }
  CInstWirelessIn* AddIn(CInstCustom* module, const char* label, int type = CT_Float, int x = 0, int y = 0) {
    auto* in = Add(module, new CInstWirelessIn(402, module->GetSynth(), module, x, y));
    in->SetLabel(label);
    in->SetOutputDataType(0, type);
    return in;
  }
  // Tests call this after building the tree, and again whenever they want the links worked out
  // anew from the keys.
  void UpdateAll() { UpdateAllWirelessReceivers(engine.outputs); }

  WirelessFakeEngine engine;
  CInstCustom* root = nullptr;
};

inline std::vector<CInstWirelessIn*> Receivers(CInstWirelessOut* out) { return out->GetReceivers(); }

// A component whose connectors the test adds and whose answers it sets, recording what reaches it.
class Probe : public CInst {
 public:
  explicit Probe(CInstCustom* parent, uint16_t typeId = 0) : CInst(typeId, parent->GetSynth(), parent, 0, 0) {}

  CConnectorIn* AddIn(int type) {
    // The count is read before the push, so it is the new connector's index. Its last argument
    // grows by 2: 2 for the first input, 4 for the second.
    auto* in = new CConnectorIn(this, GetInputCount(), 0, static_cast<int16_t>(2 * GetInputCount() + 2));
    in->SetDataType(type);
    Inputs().push_back(in);
    return in;
  }
  CConnectorOut* AddOut(int type) {
    auto* out = new CConnectorOut(this, GetOutputCount(), 4, static_cast<int16_t>(2 * GetOutputCount() + 2));
    out->SetDataType(type);
    Outputs().push_back(out);
    return out;
  }

  void L2R_TriggerId(TriggerId id, int) override { triggers.push_back(id); }
  void L2R_TriggerId3(TriggerId, CGuiMouseEvent*, int) override { (*log).push_back(name + ":mouse"); }
  CMousePositionInfo* L2R_GetMousePositionInfo(TriggerId, Gdiplus::PointF, int) override {
    (*log).push_back(name + ":hit");
    return hit;
  }
  CParserRule* L2R_GetRule(TriggerId, int) override {
    (*log).push_back(name + ":rule");
    return rule;
  }
  bool L2R_StreamIsActive(TriggerId, int) override {
    (*log).push_back(name + ":active");
    return active;
  }
  void L2R_ReLink2(TriggerId id, int) override { relinks.push_back(id); }
  void R2L_SetInOutType(TriggerId, int type, int) override { setTypes.push_back(type); }
  bool R2L_GetBoolean(TriggerId, int) override { return flag; }
  int32_t R2L_GetInt(TriggerId, int) override { return number; }
  float R2L_GetFloat(TriggerId, int) override { return value; }
  CString R2L_GetString(TriggerId, int) override { return text; }
  // An empty array is answered with null, so a test gets the "no array" case by leaving the member
  // unfilled.
  FloatArray* R2L_GetFloatArray(TriggerId, int) override { return floats.empty() ? nullptr : &floats; }
  IntArray* R2L_GetIntArray(TriggerId, int) override { return ints.empty() ? nullptr : &ints; }
  StringArray* R2L_GetStringArray(TriggerId, int) override { return strings.empty() ? nullptr : &strings; }
  AreaValue* R2L_GetArea(TriggerId, int) override {
    (*log).push_back(name + ":area");
    return &area;
  }
  void R2L_RedrawView(TriggerId, int) override { (*log).push_back(name + ":redraw"); }
  void R2L_AllocateOffsets(TriggerId, int32_t* next, int) override {
    (*log).push_back(name + ":allocate");
    // Keeps the current position and moves it on by 16: with *next at 32 the probe holds 32 and
    // the following component starts at 48.
    offset = *next;
    *next += 16;
  }
  int32_t R2L_GetOffset(TriggerId, int) override { return offset; }
  void R2L_Compile(TriggerId, int, uint8_t* code, int32_t* size, int) override {
    (*log).push_back(name + ":compile");
    // Writes one marker byte at the current end and advances it; the caller must provide the room.
    // 0xC0 stands apart from the 0xB0 of R2L_Compile2.
    code[(*size)++] = 0xC0;
  }
  void R2L_AllocateOffsets2(const CString&, TriggerId, int32_t* next, int) override {
    (*log).push_back(name + ":allocate2");
    // The bus elements get consecutive places of 16 in the order of busNames: starting from 0, two
    // names land at 0 and 16.
    for (const CString& element : busNames) {
      busOffsets[element] = *next;
      *next += 16;
    }
  }
  void R2L_BusGetNames(TriggerId, BusNameList* names, int) override {
    // Appends, so names collected from other components before this call stay in the list.
    names->insert(names->end(), busNames.begin(), busNames.end());
  }
  // A name that was not allocated yields 0 and is entered in the map by the lookup.
  int32_t R2L_GetOffset2(const CString& element, TriggerId, int) override { return busOffsets[element]; }
  void R2L_Compile2(const CString&, TriggerId, int, uint8_t* code, int32_t* size, int) override {
    (*log).push_back(name + ":compile2");
    code[(*size)++] = 0xB0;
  }
  int L2R_BusGetInputType(const CString&, TriggerId, int) override { return busInputType; }

  CString name = "p";
  std::vector<CString> ownLog;
  // Several probes can be pointed at one vector to show the order of calls between them; name then
  // tells them apart. That vector must outlive the probes' use of it.
  std::vector<CString>* log = &ownLog;
  std::vector<TriggerId> triggers;
  std::vector<TriggerId> relinks;
  std::vector<int> setTypes;
  // Hit and rule are handed out as they are and not deleted here, so they stay the test's to
  // release.
  CMousePositionInfo* hit = nullptr;
  CParserRule* rule = nullptr;
  bool active = false;
  bool flag = false;
  int32_t number = 0;
  float value = 0.0f;
  CString text;
  FloatArray floats;
  IntArray ints;
  StringArray strings;
  AreaValue area;
  int32_t offset = 0;
  BusNameList busNames;
  std::map<CString, int32_t> busOffsets;
  int busInputType = CT_Mono;
};

// Snippets that record every request and emit two marker bytes per block.
class RecordingSnippets : public IStreamSnippets {
 public:
  // Installs itself and remembers the source it replaces, which the destructor puts back. Nested
  // recorders must therefore end in reverse order.
  RecordingSnippets() { m_previous = SetStreamSnippets(this); }
  ~RecordingSnippets() override { SetStreamSnippets(m_previous); }
  int StreamValueClass(int) override { return 0; }
  IStreamCodeBlock* GetTypeConversionLoadCode(int s, int t, int32_t value, int32_t scratch) override {
    return Record("load", s, t, value, scratch, 0xA1);
  }
  IStreamCodeBlock* GetTypeConversionMergeCode(int s, int t, int32_t value, int32_t scratch) override {
    return Record("merge", s, t, value, scratch, 0xA2);
  }
  IStreamCodeBlock* GetTypeConversionStoreCode(int type, int32_t value) override {
    CString text;
    text.Format("store %d @%d", type, value);
    requests.push_back(text);
    // The recorder keeps no pointer to the block, so whoever asked for it has to dispose of it.
    return new Block(0xA3);
  }
  std::vector<CString> requests;

 private:
  class Block : public IStreamCodeBlock {
   public:
    explicit Block(uint8_t marker) : m_marker(marker) {}
    int32_t CopyStageCode(int stage, uint8_t* buffer) override {
      // A null buffer asks for the size alone. The answer is 2 at every stage, and the second call
      // writes marker and stage number as those two bytes.
      if (!buffer) return 2;
      buffer[0] = m_marker;
      buffer[1] = static_cast<uint8_t>(stage);
      return 2;
    }

   private:
    uint8_t m_marker;
  };
  IStreamCodeBlock* Record(const char* kind, int s, int t, int32_t value, int32_t scratch, uint8_t marker) {
    CString text;
    // Source type 3, target 7, value 16 and scratch 32 in a load request read "load 3>7 @16 ->32".
    text.Format("%s %d>%d @%d ->%d", kind, s, t, value, scratch);
    requests.push_back(text);
    return new Block(marker);
  }
  IStreamSnippets* m_previous;
};
