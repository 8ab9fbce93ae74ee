#pragma once
// Bitmaps kept by a schematic outside the pool: arrays of slots filled from image files or from a
// bitmap input, taking one slot out, and a sample-and-hold of a bitmap. Slots may be empty; an
// array keeps its positions through saving and loading. Pictures are stored in a format named by
// an input ("none": not stored).
#include <memory>
#include <vector>

#include "engine/component/Inst.h"
#include "platform/gdiplus/classes/Gdiplus.h"

// 269 CInstBitmapArray
namespace BitmapArrayPins {
namespace In { enum : int { kPath, kIndex, kLoad, kFormat, kClear }; }
namespace Out { enum : int { kArray, kDone }; }
}  // namespace BitmapArrayPins

// 280 CInstBitmapArray2
namespace BitmapArraySetPins {
namespace In { enum : int { kBitmap, kIndex, kSet, kFormat, kClear }; }
namespace Out { enum : int { kArray, kDone }; }
}  // namespace BitmapArraySetPins

// 270 CInstBitmapGetAt
namespace BitmapGetAtPins {
namespace In { enum : int { kArray, kIndex, kTrigger }; }
namespace Out { enum : int { kBitmap, kDone }; }
}  // namespace BitmapGetAtPins

// 281 CInstBitmapSH
namespace BitmapHoldPins {
namespace In { enum : int { kBitmap, kSample, kFormat }; }
namespace Out { enum : int { kBitmap, kDone }; }
}  // namespace BitmapHoldPins

// Slots beyond this are refused: a slot index comes from the schematic's values.
constexpr int kMaxBitmapSlots = 1 << 20;

// The slot list and its record, shared by both array components.
class CInstBitmapSlots : public CInst {
 public:
  CInstBitmapSlots(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstBitmapSlots() override;
  void LoadState(CArchive& ar, int version) override;
  void SaveState(CArchive& ar) override;
  BitmapArray* R2L_GetBitmapArray(TriggerId id, int i) override;
  const BitmapArray& Slots() const { return m_slots; }

 protected:
  // Grows the list to index + 1 slots and empties the slot; false (nothing touched) for an index
  // below 0 or beyond the limit.
  bool PrepareSlot(int32_t index);
  void ClearSlots();
  void FireBoth();
  BitmapArray m_slots;

 private:
  int FormatInput() const;
};

class CInstBitmapArray : public CInstBitmapSlots {
 public:
  CInstBitmapArray(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  void L2R_TriggerId(TriggerId id, int i) override;
};

class CInstBitmapArray2 : public CInstBitmapSlots {
 public:
  CInstBitmapArray2(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  void L2R_TriggerId(TriggerId id, int i) override;
};

class CInstBitmapGetAt : public CInst {
 public:
  CInstBitmapGetAt(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstBitmapGetAt() override;
  void RefreshLinks() override;
  int32_t R2L_GetInt(TriggerId id, int i) override;
  Gdiplus::Bitmap* R2L_GetBitmap(TriggerId id, int i) override;
  void L2R_TriggerId(TriggerId id, int i) override;

 private:
  bool TakeSlot(TriggerId listId, TriggerId indexId);
  std::unique_ptr<Gdiplus::Bitmap> m_copy;
};

class CInstBitmapSH : public CInst {
 public:
  CInstBitmapSH(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstBitmapSH() override;
  void LoadState(CArchive& ar, int version) override;
  void SaveState(CArchive& ar) override;
  Gdiplus::Bitmap* R2L_GetBitmap(TriggerId id, int i) override;
  void L2R_TriggerId(TriggerId id, int i) override;

 private:
  std::unique_ptr<Gdiplus::Bitmap> m_held;
};

// Reads one stored picture (32-bit length and bytes, checked against the bytes left); null for a
// length of 0 or bytes that do not decode.
std::unique_ptr<Gdiplus::Bitmap> ReadStoredPicture(CArchive& ar);
// Writes a present byte and, with a picture in the format (not "none"), its length and bytes.
void WriteStoredPicture(CArchive& ar, Gdiplus::Bitmap* bitmap, const CString& format);
