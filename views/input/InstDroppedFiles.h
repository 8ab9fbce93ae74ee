#pragma once
// Drop target: takes the paths of files dragged from the desktop onto an area of a front panel,
// filtered by an extension list, and reports where they are and whether they are over the area.
// The paths are only tested (is it a folder) and handed on, never opened or run.
#include <vector>

#include "engine/core/GuiMouseEvent.h"
#include "engine/component/Inst.h"

// 662 CInstMouseDropFiles
namespace MouseDropFilesPins {
namespace In { enum : int { kView, kArea, kExtensions, kAcceptFolders, kMostFiles }; }
namespace Out { enum : int { kFiles, kX, kY, kOver, kDropped }; }
}  // namespace MouseDropFilesPins

class CInstMouseDropFiles : public CInst {
 public:
  CInstMouseDropFiles(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstMouseDropFiles() override;
  bool R2L_GetBoolean(TriggerId id, int i) override;
  float R2L_GetFloat(TriggerId id, int i) override;
  StringArray* R2L_GetStringArray(TriggerId id, int i) override;
  void L2R_TriggerId3(TriggerId id, CGuiMouseEvent* event, int i) override;

  // The event's files that pass the extension list and folder rule, at most the most-files count.
  std::vector<CString> FilterFiles(TriggerId id, const CGuiMouseEvent& event);
  // An extension-list piece as compared: the thirteen separator and wildcard characters deleted, a
  // full stop put in front ("*.wav", ".wav" and "wav" all give ".wav").
  static CString NormalizeExtension(const CString& piece);

 private:
  float m_x = 0.0f, m_y = 0.0f;
  StringArray m_files;
  uint8_t m_over = 0;
};
