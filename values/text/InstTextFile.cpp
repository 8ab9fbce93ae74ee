/*
 * Loads and saves whole text files on a trigger, both components taking their path from one shared
 * resolver. A load keeps what it read, and later string pulls are answered from that copy without
 * touching the disk. A save keeps nothing and pulls its text and file name afresh on each trigger.
 * Outputs fire only after the file work has succeeded.
 */
#include "values/text/InstTextFile.h"

#include "engine/core/EngineServices.h"
#include "engine/component/RuntimeContext.h"
#include "platform/base/StringTable.h"
#include "values/support/FloatListSupport.h"
#include "values/support/StringListSupport.h"
#include "values/support/TextFileAccess.h"

namespace {

namespace TLoadIn = TextLoadPins::In;
namespace TLoadOut = TextLoadPins::Out;
namespace TSaveIn = TextSavePins::In;
namespace TSaveOut = TextSavePins::Out;

}  // namespace

// With no engine or no runtime context, the name is resolved against an empty folder.
CString ResolveComponentFilePath(CInst* inst, const CString& name) {
  IEngineServices* engine = inst->GetEngine();
  CRuntimeContext* context = engine ? engine->GetRuntimeContext() : nullptr;
  return ResolveTextFilePath(name, context ? context->GetSchematicFolder() : CString());
}

// --- CInstTextLoad ------------------------------------------------------------------------------

CInstTextLoad::CInstTextLoad(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)) {}

void CInstTextLoad::L2R_TriggerId(TriggerId, int i) {
  if (i != TLoadIn::kLoad) return;
  const CString path = ResolveComponentFilePath(this, InputString(this, TLoadIn::kFileName, NewTriggerId()));
  // Dropped before the read, so a failed load does not go on serving the previous file's text.
  m_text.Empty();
  if (!ReadWholeTextFile(path, m_text)) return;
  // The text is already stored here, so a receiver that pulls while being triggered gets the new
  // content.
  FireOutput(this, TLoadOut::kText, NewTriggerId());
  FireOutput(this, TLoadOut::kLoaded, NewTriggerId());
}

CString CInstTextLoad::R2L_GetString(TriggerId, int) { return m_text; }

// --- CInstTextSave ------------------------------------------------------------------------------

CInstTextSave::CInstTextSave(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)) {}

void CInstTextSave::L2R_TriggerId(TriggerId, int i) {
  if (i != TSaveIn::kSave) return;
  const CString text = InputString(this, TSaveIn::kText, NewTriggerId());
  const CString path = ResolveComponentFilePath(this, InputString(this, TSaveIn::kFileName, NewTriggerId()));
  if (path.IsEmpty()) return;
  const CString folder = TextFileFolder(path);
  // Not written when the disk is known to lack room for it; an unknown free space does not stop it.
  int freeKB = 0;
  // Whole thousands of characters plus one, in KB: 2500 characters give 3, so 3 KB free refuses
  // the save and 4 KB lets it go on. This comes before the folders are made, so a refused save
  // creates none.
  if (GetFreeSpaceKB(folder, freeKB) && freeKB <= text.GetLength() / 1000 + 1) return;
  CreateFoldersAlong(folder);
  if (!ReplaceFileContent(path, text.str())) return;
  FireOutput(this, TSaveOut::kSaved, NewTriggerId());
}
