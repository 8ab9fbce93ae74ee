/*
 * Answers text requests with folder and file names worked out at the moment of the request;
 * neither component keeps a copy. Both queue themselves for relinking when constructed, and
 * RefreshLinks fires the outputs so that linked components can ask for the text.
 */
#include "io/system/InstFolders.h"

#include "engine/core/EngineServices.h"
#include "engine/core/RunMode.h"
#include "io/base/IoPins.h"

CInstPluginFolder::CInstPluginFolder(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)) {
  QueueForRelink();
}

void CInstPluginFolder::L2R_TriggerId(TriggerId id, int i) {
  if (i == PluginFolderPins::In::kEditorFolder) FireOut(this, PluginFolderPins::Out::kFolder, id);
}

// The run mode picks the source: in an exported schematic the engine's folder counts and input 0
// is ignored, otherwise the linked input does, and an unlinked one gives empty text.
CString CInstPluginFolder::R2L_GetString(TriggerId id, int) {
  if (IsExportedRunTime()) {
    // An exported schematic's folder is the plug-in file's folder.
    IEngineServices* engine = GetEngine();
    return engine ? engine->GetSchematicFolder() : CString();
  }
  return InLinked(this, PluginFolderPins::In::kEditorFolder) ? InString(this, PluginFolderPins::In::kEditorFolder, id)
                                                              : CString();
}

void CInstPluginFolder::RefreshLinks() { FireOut(this, PluginFolderPins::Out::kFolder, NewTriggerId()); }

CInstSchematicFolder::CInstSchematicFolder(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)) {
  QueueForRelink();
}

CString CInstSchematicFolder::R2L_GetString(TriggerId, int o) {
  IEngineServices* engine = GetEngine();
  if (!engine) return CString();
  const std::string path = engine->GetSchematicPath().GetString();
  // For "/home/x.dat" the split is at 5, giving the folder "/home" and the name "x.dat". Without a
  // separator the folder is empty and the whole path is the name.
  const size_t split = path.find_last_of("/\\");
  if (o == SchematicFolderPins::Out::kFolder) {
    return CString(split == std::string::npos ? "" : path.substr(0, split).c_str());
  }
  return CString(split == std::string::npos ? path.c_str() : path.substr(split + 1).c_str());
}

void CInstSchematicFolder::RefreshLinks() {
  for (int o = 0; o < GetOutputCount(); ++o) FireOut(this, o, NewTriggerId());
}
