/*
 * Components that keep their own bitmaps: two slot arrays, one that takes a copy out of an array,
 * and one that holds a sampled bitmap. A trigger input makes a component read its other inputs,
 * replace what it owns and then fire its outputs; linked components fetch the result through the
 * R2L methods. The arrays own their slots as raw pointers, so each removal must delete, while the
 * other two use unique_ptr. Saving and loading share one picture record, whose present byte is
 * read by the caller and the rest by ReadStoredPicture.
 */
#include "views/pictures/InstBitmapArrays.h"

#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "engine/runtime/BitmapPool.h"
#include "platform/base/StringTable.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/Exceptions.h"
#include "views/pictures/BitmapFormats.h"

namespace {

uint16_t SlotU16(int v) { return static_cast<uint16_t>(v); }

void FireSlotOutput(CInst* inst, int output, TriggerId id) {
  if (CConnectorOut* out = inst->GetOutputAt(static_cast<int16_t>(output))) out->Trigger(id);
}

bool IsStorageNone(const CString& format) { return format == "none"; }

// The file read as a picture, passed once through PNG so that the slot holds a decoded bitmap of
// its own (no colour management, no orientation); null when it is not a picture.
Gdiplus::Bitmap* ReadFileThroughPng(const std::string& path) {
  // Checks the header before FromFile, which would otherwise decode a picture of any claimed size.
  if (!ImageFileSizeAllowed(path)) return nullptr;
  std::unique_ptr<Gdiplus::Bitmap> read = Gdiplus::Bitmap::FromFile(path);
  if (!read || !read->IsValid() || read->GetWidth() == 0 || read->GetHeight() == 0) {
    ReportNotAnImage(path);
    return nullptr;
  }
  const std::vector<uint8_t> png = EncodeImage(read.get(), "png");
  // Ownership passes to the caller, which stores the pointer in a slot. If encoding gave no bytes,
  // DecodeImage returns null for the zero size.
  return DecodeImage(png.data(), png.size(), path.c_str()).release();
}

}  // namespace

std::unique_ptr<Gdiplus::Bitmap> ReadStoredPicture(CArchive& ar) {
  int32_t length = 0;
  ar >> length;
  if (length < 0) ThrowFileCorrupted();
  if (length == 0) return nullptr;
  // Comes before the allocation, so a damaged length cannot ask for more memory than the archive
  // has bytes left.
  ar.CheckAvailable(static_cast<uint64_t>(length));
  std::vector<uint8_t> bytes(static_cast<size_t>(length));
  // Consumes the full length even when the bytes turn out not to decode, which keeps the archive
  // at the start of the next record.
  ar.ReadExact(bytes.data(), bytes.size());
  return DecodeImage(bytes.data(), bytes.size(), "stored picture");
}

void WriteStoredPicture(CArchive& ar, Gdiplus::Bitmap* bitmap, const CString& format) {
  std::vector<uint8_t> bytes;
  if (bitmap && !IsStorageNone(format)) bytes = EncodeImage(bitmap, format);
  // An empty slot, the format "none" and a failed encoding all end here and are stored as the same
  // single 0 byte.
  if (bytes.empty()) {
    ar << static_cast<uint8_t>(0);
    return;
  }
  // The record is the present byte, a 32-bit length and the data, so a picture of 100 encoded
  // bytes takes 105. ReadStoredPicture starts at the length.
  ar << static_cast<uint8_t>(1) << static_cast<int32_t>(bytes.size());
  ar.Write(bytes.data(), static_cast<unsigned>(bytes.size()));
}

// --- Slot list -------------------------------------------------------------------------------------

CInstBitmapSlots::CInstBitmapSlots(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(SlotU16(typeId), synth, parent, SlotU16(x), SlotU16(y)) {}

CInstBitmapSlots::~CInstBitmapSlots() { ClearSlots(); }

// Serves both array classes: kFormat is 3 in BitmapArrayPins and in BitmapArraySetPins. The two
// enumerations must keep it at the same position, or one class would save with the wrong input.
int CInstBitmapSlots::FormatInput() const { return BitmapArrayPins::In::kFormat; }

void CInstBitmapSlots::ClearSlots() {
  for (Gdiplus::Bitmap* b : m_slots) delete b;
  m_slots.clear();
}

bool CInstBitmapSlots::PrepareSlot(int32_t index) {
  if (index < 0 || index >= kMaxBitmapSlots) return false;
  // The list only grows here. With 2 slots, index 4 makes it 5 long, and positions 2 and 3 are
  // filled with null.
  if (m_slots.size() < static_cast<size_t>(index) + 1) m_slots.resize(static_cast<size_t>(index) + 1, nullptr);
  delete m_slots[static_cast<size_t>(index)];
  m_slots[static_cast<size_t>(index)] = nullptr;
  return true;
}

// Uses the output numbers of BitmapArrayPins for both array classes, which works because
// BitmapArraySetPins has the same order. The array output fires before the done output, each with
// an id of its own.
void CInstBitmapSlots::FireBoth() {
  FireSlotOutput(this, BitmapArrayPins::Out::kArray, NewTriggerId());
  FireSlotOutput(this, BitmapArrayPins::Out::kDone, NewTriggerId());
}

// Hands out the live list, not a copy. Its slots stay owned here and may be deleted by the next
// load, set or clear, so a reader that wants to keep a picture must copy it.
BitmapArray* CInstBitmapSlots::R2L_GetBitmapArray(TriggerId, int) { return &m_slots; }

void CInstBitmapSlots::LoadState(CArchive& ar, int) {
  int32_t count = 0;
  ar >> count;
  if (count < 0) ThrowFileCorrupted();
  ar.CheckAvailable(static_cast<uint64_t>(count));  // a present byte per slot at least
  // The old slots go only after the count has passed its checks, so a bad count throws with the
  // list intact.
  ClearSlots();
  // With the room reserved, push_back below does not reallocate and so cannot throw while it holds
  // a released pointer.
  m_slots.reserve(static_cast<size_t>(count));
  for (int32_t k = 0; k < count; ++k) {
    uint8_t present = 0;
    ar >> present;
    // An absent slot (or a picture that does not decode) stays an empty position, so later
    // pictures keep their indices.
    m_slots.push_back(present ? ReadStoredPicture(ar).release() : nullptr);
  }
}

void CInstBitmapSlots::SaveState(CArchive& ar) {
  // The count covers empty slots too, and each slot writes at least its present byte. With the
  // format "none", an array of 3 therefore loads again as 3 empty slots.
  ar << static_cast<int32_t>(m_slots.size());
  for (Gdiplus::Bitmap* b : m_slots) {
    const CString format = GetInput(FormatInput())->GetString(NewTriggerId());
    WriteStoredPicture(ar, b, format);
  }
}

// --- Array from files ------------------------------------------------------------------------------

CInstBitmapArray::CInstBitmapArray(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstBitmapSlots(typeId, synth, parent, x, y) {}

void CInstBitmapArray::L2R_TriggerId(TriggerId, int i) {
  namespace In = BitmapArrayPins::In;
  if (i == In::kLoad) {
    const std::string path = SchematicPathToUtf8(GetInput(In::kPath)->GetString(NewTriggerId()));
    const int32_t index = GetInput(In::kIndex)->GetInt(NewTriggerId());
    if (index < 0 || index >= kMaxBitmapSlots) return;  // ignored without touching the list
    // A missing file leaves the slot as it was, while an existing file that is no picture leaves
    // it empty. Both outputs fire in either case; only an index out of range returns before that.
    if (IsExistingFile(path) && PrepareSlot(index))
      m_slots[static_cast<size_t>(index)] = ReadFileThroughPng(path);
    FireBoth();
  } else if (i == In::kClear) {
    ClearSlots();
  }
}

// --- Array from a bitmap input ---------------------------------------------------------------------

CInstBitmapArray2::CInstBitmapArray2(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstBitmapSlots(typeId, synth, parent, x, y) {}

void CInstBitmapArray2::L2R_TriggerId(TriggerId, int i) {
  namespace In = BitmapArraySetPins::In;
  if (i == In::kSet) {
    const int32_t index = GetInput(In::kIndex)->GetInt(NewTriggerId());
    Gdiplus::Bitmap* bitmap = GetInput(In::kBitmap)->GetBitmap(NewTriggerId());
    if (!PrepareSlot(index)) return;  // ignored without touching the list
    // The slot gets its own copy, so it does not depend on how long the input's bitmap lives. A
    // null input empties the slot and still fires the outputs.
    m_slots[static_cast<size_t>(index)] = bitmap ? CopyBitmapPremultiplied(bitmap) : nullptr;
    FireBoth();
  } else if (i == In::kClear) {
    ClearSlots();
  }
}

// --- Get at ----------------------------------------------------------------------------------------

CInstBitmapGetAt::CInstBitmapGetAt(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(SlotU16(typeId), synth, parent, SlotU16(x), SlotU16(y)) {
  QueueForRelink();
}
CInstBitmapGetAt::~CInstBitmapGetAt() = default;

// Copies the chosen slot into m_copy. On false, for no list, an index outside it or an empty slot,
// the former copy stays and the callers fire nothing.
bool CInstBitmapGetAt::TakeSlot(TriggerId listId, TriggerId indexId) {
  namespace In = BitmapGetAtPins::In;
  BitmapArray* list = GetInput(In::kArray)->R2L_GetBitmapArray(listId);
  const int32_t index = GetInput(In::kIndex)->GetInt(indexId);
  if (!list || index < 0 || static_cast<size_t>(index) >= list->size()) return false;
  Gdiplus::Bitmap* slot = (*list)[static_cast<size_t>(index)];
  if (!slot) return false;
  // A clone is needed because the array may delete its slot at any later trigger, while
  // R2L_GetBitmap keeps handing out this pointer.
  m_copy.reset(slot->Clone(0, 0, static_cast<int>(slot->GetWidth()), static_cast<int>(slot->GetHeight()),
                           slot->GetPixelFormat()));
  return true;
}

void CInstBitmapGetAt::RefreshLinks() {
  if (!TakeSlot(NewTriggerId(), NewTriggerId())) return;
  FireSlotOutput(this, BitmapGetAtPins::Out::kBitmap, NewTriggerId());
  FireSlotOutput(this, BitmapGetAtPins::Out::kDone, NewTriggerId());
}

void CInstBitmapGetAt::L2R_TriggerId(TriggerId id, int i) {
  if (i != BitmapGetAtPins::In::kTrigger || !TakeSlot(id, id)) return;
  // Both inputs were read with the incoming id; the two outputs share the id as this call leaves
  // it.
  RefreshTriggerId(&id);
  FireSlotOutput(this, BitmapGetAtPins::Out::kBitmap, id);
  FireSlotOutput(this, BitmapGetAtPins::Out::kDone, id);
}

Gdiplus::Bitmap* CInstBitmapGetAt::R2L_GetBitmap(TriggerId, int) { return m_copy.get(); }

// The size is that of the held copy, not of the slot now in the array, and is 0 until a slot has
// been taken.
int32_t CInstBitmapGetAt::R2L_GetInt(TriggerId, int i) {
  if (!m_copy) return 0;
  if (i == 1) return static_cast<int32_t>(m_copy->GetWidth());
  if (i == 2) return static_cast<int32_t>(m_copy->GetHeight());
  return 0;
}

// --- Sample and hold -------------------------------------------------------------------------------

CInstBitmapSH::CInstBitmapSH(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(SlotU16(typeId), synth, parent, SlotU16(x), SlotU16(y)) {}
CInstBitmapSH::~CInstBitmapSH() = default;

Gdiplus::Bitmap* CInstBitmapSH::R2L_GetBitmap(TriggerId, int) { return m_held.get(); }

void CInstBitmapSH::L2R_TriggerId(TriggerId, int i) {
  namespace In = BitmapHoldPins::In;
  if (i != In::kSample) return;
  Gdiplus::Bitmap* bitmap = GetInput(In::kBitmap)->GetBitmap(NewTriggerId());
  // Holds a copy, so later changes to the source do not show until the next sample. Sampling a
  // null input drops the held bitmap, and the outputs fire all the same.
  m_held.reset(bitmap ? CopyBitmapPremultiplied(bitmap) : nullptr);
  FireSlotOutput(this, BitmapHoldPins::Out::kBitmap, NewTriggerId());
  FireSlotOutput(this, BitmapHoldPins::Out::kDone, NewTriggerId());
}

void CInstBitmapSH::LoadState(CArchive& ar, int) {
  uint8_t present = 0;
  ar >> present;
  if (!present) return;
  std::unique_ptr<Gdiplus::Bitmap> picture = ReadStoredPicture(ar);
  // A record that is absent or does not decode leaves the held bitmap unchanged.
  if (picture) m_held = std::move(picture);
}

void CInstBitmapSH::SaveState(CArchive& ar) {
  const CString format = GetInput(BitmapHoldPins::In::kFormat)->GetString(NewTriggerId());
  WriteStoredPicture(ar, m_held.get(), format);
}
