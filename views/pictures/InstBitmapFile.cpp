/*
 * Keeps one picture as a reference to an entry of the bitmap pool and serves its bitmap and size
 * to the outputs. Loading a file, pasting and editing all end in m_entry, the only place the R2L
 * readers look, and then trigger the outputs so that receivers fetch again. A removal swaps the
 * reference for the entry's pool position, and undoing it swaps back. Saving writes either that
 * position or PNG bytes behind a flag byte, which loading uses to choose how to read.
 */
#include "views/pictures/InstBitmapFile.h"

#include <memory>
#include <vector>

#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "engine/panels/PropertyItems.h"
#include "engine/runtime/BitmapPool.h"
#include "engine/core/EngineServices.h"
#include "platform/base/StringTable.h"
#include "platform/gdiplus/classes/Gdiplus.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/Exceptions.h"
#include "platform/ui/transfer/Clipboard.h"
#include "views/pictures/BitmapFormats.h"

namespace {

namespace BfIn = BitmapFilePins::In;
namespace BfOut = BitmapFilePins::Out;

// An entry can exist without a bitmap, so a non-null entry alone does not prove that there is a
// picture.
bool EntryHasPicture(const CPooledBitmap* entry) { return entry && entry->GetWorkingBitmap(); }

}  // namespace

CInstBitmapFile::CInstBitmapFile(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstProperty(typeId, synth, parent, x, y) {
  AddToModuleNotifyList();
}

CInstBitmapFile::~CInstBitmapFile() {
  // After a removal that already gave the reference back, m_entry is null and nothing is released
  // twice.
  ReleaseEntry();
  RemoveFromModuleNotifyList();
}

// Releases go through this lookup too, so m_entry must come from the pool that is answered when it
// is released.
CBitmapPool& CInstBitmapFile::Pool() {
  if (IEngineServices* engine = GetEngine()) return engine->GetBitmapPool();
  CreateFallbackBitmapPool();
  return *GetFallbackBitmapPool();
}

unsigned CInstBitmapFile::PictureClipboardFormat() { return Clipboard::RegisterFormat("PNG"); }

void CInstBitmapFile::ReleaseEntry() {
  if (m_entry) Pool().Release(m_entry);
  m_entry = nullptr;
}

void CInstBitmapFile::FireAll() {
  // The three outputs share one id, which makes the new width and height part of the same event as
  // the bitmap.
  const TriggerId id = NewTriggerId();
  for (int o : {BfOut::kBitmap, BfOut::kWidth, BfOut::kHeight})
    if (CConnectorOut* out = GetOutputAt(static_cast<int16_t>(o))) out->Trigger(id);
}

// --- Pictures --------------------------------------------------------------------------------------

CPooledBitmap* CInstBitmapFile::LoadImageFile(const CString& path) {
  ReleaseEntry();
  const std::string utf8 = SchematicPathToUtf8(path);
  if (utf8.empty() || !ImageFileSizeAllowed(utf8)) return nullptr;
  // The entry arrives with a reference that m_entry takes over at the end, so a way out in between
  // has to release it.
  CPooledBitmap* entry = Pool().AddFromFile(CString(utf8.c_str()));
  if (!entry) return nullptr;
  if (!EntryHasPicture(entry)) {
    // The file exists but does not decode: no picture, the empty entry goes with its reference.
    ReportNotAnImage(utf8);
    Pool().Release(entry);
    return nullptr;
  }
  m_entry = entry;
  FireAll();
  return m_entry;
}

// Fires nothing, so LoadState can use it while a schematic is being read; SetImageFromBitmap adds
// the trigger.
void CInstBitmapFile::AdoptCopyOf(Gdiplus::Bitmap* bitmap) {
  ReleaseEntry();
  // This copy decides: if it cannot be made, the second copy is not tried and m_entry stays null.
  Gdiplus::Bitmap* working = bitmap ? CopyBitmapStraight(bitmap) : nullptr;
  if (working) m_entry = Pool().AddUnique(new CPooledBitmap(CopyBitmapPremultiplied(bitmap), working));
}

CPooledBitmap* CInstBitmapFile::SetImageFromBitmap(Gdiplus::Bitmap* bitmap) {
  AdoptCopyOf(bitmap);
  if (m_entry) FireAll();
  return m_entry;
}

void CInstBitmapFile::SetPropertyValue(int32_t id, int32_t) {
  CPropertyItems* items = GetPropertyItems();
  if (!items) return;
  ReleaseEntry();
  // No property module counts as no picture: the entry is already released, and the outputs still
  // fire so that readers see it gone.
  Gdiplus::Bitmap* edited = items->GetModule() ? items->GetBitmap(id, 0) : nullptr;
  if (edited) {
    // The panel's bitmap stays the panel's: the pool gets a copy, kept only by a new entry.
    Gdiplus::Bitmap* copy = CopyBitmapPremultiplied(edited);
    m_entry = Pool().AddBitmap(copy);
    // A different working bitmap means the pool answered with another entry and did not take the
    // copy, which is then still ours to delete.
    if (m_entry && m_entry->GetWorkingBitmap() != copy) delete copy;
  }
  FireAll();
}

void CInstBitmapFile::CreatePropertyModule() { BuildPropertyModule(kEditorResourceId); }

// --- Links -----------------------------------------------------------------------------------------

bool CInstBitmapFile::TriggerOnLinkChange(int) { return false; }

Gdiplus::Bitmap* CInstBitmapFile::R2L_GetBitmap(TriggerId, int i) {
  // This is the entry's own bitmap, not a copy, so it must not be deleted by the receiver.
  return i == BfOut::kBitmap && m_entry ? m_entry->GetWorkingBitmap() : nullptr;
}

int32_t CInstBitmapFile::R2L_GetInt(TriggerId, int i) {
  if (!m_entry) return 0;
  if (i == BfOut::kWidth) return m_entry->GetWidth();
  if (i == BfOut::kHeight) return m_entry->GetHeight();
  return 0;
}

void CInstBitmapFile::L2R_TriggerId(TriggerId id, int i) {
  if (i == BfIn::kLoad) {
    LoadImageFile(GetInput(BfIn::kPath)->GetString(id));
  } else if (i == BfIn::kPaste) {
    std::vector<uint8_t> png;
    // Unlike a failed load, a clipboard without a decodable PNG leaves the current picture in
    // place.
    if (GetSynth() && Clipboard::GetData(PictureClipboardFormat(), &png)) {
      std::unique_ptr<Gdiplus::Bitmap> picture = DecodeImage(png.data(), png.size(), "clipboard");
      if (picture) SetImageFromBitmap(picture.get());
    }
  } else if (i == BfIn::kClear) {
    ReleaseEntry();
    // Fires even if there was no picture; readers then get a null bitmap and a size of 0 x 0.
    FireAll();
  }
  // Reached after every input, also after a path change or a failed load, so the property module
  // is told in those cases too.
  if (IsProperty())
    if (CPropertyItems* items = GetPropertyItems()) items->L2R_TriggerId(NewTriggerId(), 1);
}

// --- Removal and undo ------------------------------------------------------------------------------

void CInstBitmapFile::RememberAndRelease() {
  // DetachLinks and OnRemove can both run for one removal: the second call finds no entry and
  // leaves the remembered position alone.
  if (!GetSynth() || !m_entry) return;
  // In the editor an entry without references stays in place until the next purge, so the
  // position still names it when the removal is undone.
  m_rememberedIndex = Pool().IndexOf(m_entry);
  // Must follow the position lookup, because it clears m_entry.
  ReleaseEntry();
}

void CInstBitmapFile::TakeRemembered() {
  if (!GetSynth() || m_rememberedIndex < 0) return;
  ReleaseEntry();
  m_entry = Pool().GetAt(m_rememberedIndex);
  // Forgetting the position keeps a second call, from OnInsert after ReattachLinks or the reverse,
  // from fetching the entry again.
  m_rememberedIndex = -1;
}

void CInstBitmapFile::DetachLinks() {
  CInst::DetachLinks();
  RememberAndRelease();
  RemoveFromModuleNotifyList();
}

void CInstBitmapFile::ReattachLinks() {
  CInst::ReattachLinks();
  TakeRemembered();
  AddToModuleNotifyList();
}

void CInstBitmapFile::OnRemove() { RememberAndRelease(); }
void CInstBitmapFile::OnInsert() { TakeRemembered(); }

// --- Stored state ----------------------------------------------------------------------------------

void CInstBitmapFile::LoadState(CArchive& ar, int version) {
  // Older files lack the leading parts: version 100 starts at the pooled byte, and version 50
  // directly at the PNG length, with pooled left at 0.
  if (version >= kPropertyVersion) CInstProperty::LoadState(ar, version);
  uint8_t pooled = 0;
  if (version >= kPooledVersion) ar >> pooled;
  ReleaseEntry();
  if (pooled) {
    int32_t index = -1;
    ar >> index;
    // Any value below 0 means no picture; a position the pool does not have gives none either.
    if (index >= 0) m_entry = Pool().GetAt(index);
    return;
  }
  int32_t length = 0;
  ar >> length;
  if (length < 0) ThrowFileCorrupted();
  if (length == 0) return;
  // Checked before the buffer is allocated, so that a damaged length does not become an allocation
  // of up to 2 GB.
  ar.CheckAvailable(static_cast<uint64_t>(length));
  std::vector<uint8_t> bytes(static_cast<size_t>(length));
  ar.ReadExact(bytes.data(), bytes.size());
  std::unique_ptr<Gdiplus::Bitmap> picture = DecodeImage(bytes.data(), bytes.size(), "stored picture");
  // Bytes that do not decode give no picture, but they have been read in full, so the archive
  // stands at the next item.
  if (picture) AdoptCopyOf(picture.get());
}

void CInstBitmapFile::SaveState(CArchive& ar) {
  CInstProperty::SaveState(ar);
  // A position is only meaningful in a file that carries the pool: the engine writes it ahead of
  // the components (and so is saving it now). Elsewhere the picture travels as PNG.
  if (GetSynth() && BitmapPoolRefsAllowed() && Pool().IsSaving()) {
    ar << static_cast<uint8_t>(1) << static_cast<int32_t>(m_entry ? Pool().IndexOf(m_entry) : -1);
    return;
  }
  std::vector<uint8_t> png;
  if (m_entry) png = m_entry->EncodePng();
  // Without a picture the length is 0, which LoadState takes as the end of this component's data.
  ar << static_cast<uint8_t>(0) << static_cast<int32_t>(png.size());
  if (!png.empty()) ar.Write(png.data(), static_cast<unsigned>(png.size()));
}
