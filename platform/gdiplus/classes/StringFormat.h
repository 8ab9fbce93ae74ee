/*
 * Declares an owning handle to GDI+ text layout settings. The factories and Clone return heap
 * objects that the caller must delete, and direct copying is barred so that a handle has one
 * owner.
 */
#pragma once
// GDI+ string format: flags, alignment, line alignment, trimming.
#include "platform/gdiplus/base/GdiplusFlat.h"
#include "platform/gdiplus/base/GdiplusStatus.h"

namespace Gdiplus {

class StringFormat : public GdiplusBase {
 public:
  explicit StringFormat(INT flags = 0, LANGID language = 0);
  ~StringFormat();
  StringFormat(const StringFormat&) = delete;
  StringFormat& operator=(const StringFormat&) = delete;

  // Returns a fresh copy at each call, so changing it does not alter the library's shared format.
  static StringFormat* GenericDefault();
  static StringFormat* GenericTypographic();
  StringFormat* Clone() const;

  Status SetFormatFlags(INT flags);
  INT GetFormatFlags() const;
  Status SetAlignment(StringAlignment align);
  StringAlignment GetAlignment() const;
  Status SetLineAlignment(StringAlignment align);
  StringAlignment GetLineAlignment() const;
  Status SetTrimming(StringTrimming trimming);
  StringTrimming GetTrimming() const;
  Status SetHotkeyPrefix(HotkeyPrefix prefix);

  GpStringFormat* Native() const { return m_native; }

 private:
  // Takes ownership of the handle, which must not be shared with another wrapper.
  explicit StringFormat(GpStringFormat* native) : m_native(native) {}
  GpStringFormat* m_native = nullptr;
};

}  // namespace Gdiplus
