#pragma once
// Preset storage components that load (type 1163) and save (type 1164) program and bank files:
// the preset chunk of the linked components behind a big-endian program or bank file header.
#include "plugin/presets/PresetStorage.h"

class CInstPresetLoad : public CInstPresetStorage {
 public:
  CInstPresetLoad(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  int32_t R2L_GetInt(TriggerId id, int i) override;
  CString R2L_GetString(TriggerId id, int i) override;
  void L2R_TriggerId(TriggerId id, int i) override;

 private:
  // Reads the file into the components; false on any failure.
  bool LoadFile(const CString& path, bool oneProgram, const CString& pluginId, int32_t oldest, int32_t newest,
                int32_t& program);

  CString m_text;  // the program names of the last load
  int32_t m_loadedVersion = 0;
};

class CInstPresetSave : public CInstPresetStorage {
 public:
  CInstPresetSave(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  void L2R_TriggerId(TriggerId id, int i) override;

 private:
  bool SaveFile(const CString& path, std::vector<CString>& names, bool oneProgram, const CString& pluginId,
                int32_t version);
};
