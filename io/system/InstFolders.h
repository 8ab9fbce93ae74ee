#pragma once
// Folders of the running schematic: the plug-in's folder (in the editor, the text on input 0 when
// linked) and the schematic's folder and file name (split at the last '/' or '\').
#include "engine/component/Inst.h"

namespace PluginFolderPins {
namespace In { enum : int { kEditorFolder }; }
namespace Out { enum : int { kFolder }; }
}  // namespace PluginFolderPins

namespace SchematicFolderPins {
namespace Out { enum : int { kFolder, kFileName }; }
}  // namespace SchematicFolderPins

class CInstPluginFolder : public CInst {
 public:
  CInstPluginFolder(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  void L2R_TriggerId(TriggerId id, int i) override;
  CString R2L_GetString(TriggerId id, int o) override;
  void RefreshLinks() override;
};

class CInstSchematicFolder : public CInst {
 public:
  CInstSchematicFolder(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  CString R2L_GetString(TriggerId id, int o) override;
  void RefreshLinks() override;
};
