#pragma once
// Helpers of the module tests: a value component, schematic builders and archive round trips.
#include <memory>
#include <vector>

#include "catalogue/ConnectorDataType.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "engine/modules/InstAllIn.h"
#include "engine/modules/InstAllOut.h"
#include "engine/modules/InstCustom.h"
#include "engine/component/Link.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CFile.h"
#include "tests/engine/modules/FakeEngine.h"

// A float component (type 240: one Float input, one Float output): answers its value on its output
// and counts the triggers reaching its input.
class ValueInst : public CInst {
 public:
  static constexpr int kType = 240;
  ValueInst(CSynth* synth, CInstCustom* parent, int x = 0, int y = 0)
      : CInst(kType, synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)) {}
  float R2L_GetFloat(TriggerId, int) override { return value; }
  void L2R_TriggerId(TriggerId id, int) override {
    ++triggers;
    lastTrigger = id;
  }
  float value = 0.0f;
  int triggers = 0;
  TriggerId lastTrigger = -1;
};

inline CInstCustom* AddModule(CInstCustom* parent, int x = 10, int y = 10) {
  return Add(parent, new CInstCustom(1, parent->GetSynth(), parent, x, y));
}

inline CInstAllIn* AddInput(CInstCustom* module, int x = 0, int y = 0, int typeId = 138) {
  return Add(module, new CInstAllIn(typeId, module->GetSynth(), module, x, y));
}

inline CInstAllOut* AddOutput(CInstCustom* module, int x = 30, int y = 0, int typeId = 139) {
  return Add(module, new CInstAllOut(typeId, module->GetSynth(), module, x, y));
}

// The bytes a component's Save writes (at the archive version given).
inline std::vector<uint8_t> SaveBytes(CInst* inst, int version = 161) {
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    ar.SetFileVersion(version);
    inst->Save(ar);
    ar.Close();
  }
  return file.Bytes();
}

// The bytes of a component's state record (at the archive version given).
inline std::vector<uint8_t> StateBytes(CInst* inst, int version = 161) {
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    ar.SetFileVersion(version);
    inst->SaveState(ar);
    ar.Close();
  }
  return file.Bytes();
}

// Reads a state record into a component at a file version.
inline void LoadStateBytes(CInst* inst, const std::vector<uint8_t>& bytes, int version = 161) {
  CMemFile file(bytes.data(), bytes.size());
  CArchive ar(&file, CArchive::load);
  ar.SetFileVersion(version);
  inst->LoadState(ar, version);
}

// A component read back from bytes with LoadInst.
inline std::unique_ptr<CInst> LoadBytes(const std::vector<uint8_t>& bytes, int version = 161, CSynth* engine = nullptr,
                                        CInstCustom* parent = nullptr) {
  CMemFile file(bytes.data(), bytes.size());
  CArchive ar(&file, CArchive::load);
  ar.SetFileVersion(version);
  return std::unique_ptr<CInst>(LoadInst(ar, version, engine, parent));
}

// Links as the editor does: the link, then both ends told that their links changed.
inline CLink* Connect(CInstCustom* module, CConnectorOut* output, CConnectorIn* input) {
  CLink* link = module->LinkConnectors(output, input);
  output->OnLinksChanged();
  input->OnLinksChanged();
  return link;
}

inline CInstCustom* AsModule(CInst* inst) { return static_cast<CInstCustom*>(inst); }
