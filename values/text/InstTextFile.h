#pragma once
// Components that move text between a schematic and plain files as raw bytes: no character-set
// conversion, line ends kept. Relative names are taken from the engine's schematic folder.
#include "engine/component/Inst.h"

namespace TextLoadPins {
namespace In { enum : int { kFileName, kLoad }; }
namespace Out { enum : int { kText, kLoaded }; }
}
namespace TextSavePins {
namespace In { enum : int { kText, kFileName, kSave }; }
namespace Out { enum : int { kSaved }; }
}

// The path a file name stands for in this component's engine; empty when there is none.
CString ResolveComponentFilePath(CInst* inst, const CString& name);

class CInstTextLoad : public CInst {
 public:
  CInstTextLoad(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);

  void L2R_TriggerId(TriggerId id, int i) override;
  CString R2L_GetString(TriggerId id, int i) override;

  const CString& GetText() const { return m_text; }

 private:
  CString m_text;
};

// Saves replace the file only once the whole text is written; a failed save leaves the old file
// and fires nothing.
class CInstTextSave : public CInst {
 public:
  CInstTextSave(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);

  void L2R_TriggerId(TriggerId id, int i) override;
};
