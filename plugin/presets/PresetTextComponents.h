#pragma once
// Preset storage components that move the preset store as text: reading a preset table text into
// the linked components (type 1159), writing one (1160), and listing the parameters in their
// order (1161).
#include "plugin/presets/PresetStorage.h"

class CInstPresetFromPlainText : public CInstPresetStorage {
 public:
  CInstPresetFromPlainText(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  CString R2L_GetString(TriggerId id, int i) override;
  void L2R_TriggerId(TriggerId id, int i) override;

 private:
  CString m_text;  // the program names of the last read
};

class CInstPresetToPlainText : public CInstPresetStorage {
 public:
  CInstPresetToPlainText(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  CString R2L_GetString(TriggerId id, int i) override;
  void L2R_TriggerId(TriggerId id, int i) override;

 private:
  CString m_text;  // the last table written
};

class CInstPresetShowOrder : public CInstPresetStorage {
 public:
  CInstPresetShowOrder(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  CString R2L_GetString(TriggerId id, int i) override;
  void L2R_TriggerId(TriggerId id, int i) override;

 private:
  CString m_text;  // the last list of names
};
