/*
 * On its save trigger, fetches a bitmap, a path and a format name from the inputs, writes the
 * image file and then fires the done output.
 */
#include "views/pictures/InstBitmapSave.h"

#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "platform/base/StringTable.h"
#include "views/pictures/BitmapFormats.h"

CInstBitmapSave::CInstBitmapSave(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)) {}

void CInstBitmapSave::L2R_TriggerId(TriggerId, int i) {
  namespace In = BitmapSavePins::In;
  if (i != In::kSave) return;
  Gdiplus::Bitmap* bitmap = GetInput(In::kBitmap)->GetBitmap(NewTriggerId());
  // Without a bitmap the done output stays silent as well.
  if (!bitmap) return;
  const std::string path = SchematicPathToUtf8(GetInput(In::kPath)->GetString(NewTriggerId()));
  const CString format = GetInput(In::kFormat)->GetString(NewTriggerId());
  // An empty path names no file; write failures are not reported.
  if (!path.empty() && MakeFoldersForFile(path)) SaveImageFile(bitmap, path, format);
  // Fires after an empty path or a failed write too, so it signals the end of the attempt, not
  // that a file exists.
  if (CConnectorOut* out = GetOutputAt(BitmapSavePins::Out::kDone)) out->Trigger(NewTriggerId());
}
