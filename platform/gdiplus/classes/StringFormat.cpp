/*
 * Wraps the native GDI+ object that holds text layout settings. Objects come from a constructor,
 * from a clone, or from one of the library's two generic formats, and every route hands the native
 * handle to one owner that deletes it. Setters return the native status, while getters return a
 * preset default if the call fails without writing a value.
 */
#include "platform/gdiplus/classes/StringFormat.h"

namespace Gdiplus {

// The library must be started before the first flat call, here and in the two static factories,
// since any of them may be the program's first use of GDI+.
StringFormat::StringFormat(INT flags, LANGID language) {
  GdiplusStartupOnce();
  TW_GDIP(GdipCreateStringFormat, flags, language, &m_native);
}

StringFormat::~StringFormat() {
  if (m_native) CheckReleaseStatus(GdipDeleteStringFormat(m_native), "GdipDeleteStringFormat");
}

// The generic formats are copies here, so every object owns its native format.
StringFormat* StringFormat::GenericDefault() {
  GdiplusStartupOnce();
  GpStringFormat* generic = nullptr;
  GpStringFormat* copy = nullptr;
  // When the generic format cannot be fetched, a plain format with no flags takes its place.
  // CheckStatus is used because a static method has no object to call through.
  if (CheckStatus(GdipStringFormatGetGenericDefault(&generic), "GdipStringFormatGetGenericDefault") != Ok) return new StringFormat();
  CheckStatus(GdipCloneStringFormat(generic, &copy), "GdipCloneStringFormat");
  return new StringFormat(copy);
}

// Follows the same steps as GenericDefault, starting from the typographic format.
StringFormat* StringFormat::GenericTypographic() {
  GdiplusStartupOnce();
  GpStringFormat* generic = nullptr;
  GpStringFormat* copy = nullptr;
  if (CheckStatus(GdipStringFormatGetGenericTypographic(&generic), "GdipStringFormatGetGenericTypographic") != Ok) {
    return new StringFormat();
  }
  CheckStatus(GdipCloneStringFormat(generic, &copy), "GdipCloneStringFormat");
  return new StringFormat(copy);
}

// Later changes to the copy do not affect this format. Null means that the native clone failed.
StringFormat* StringFormat::Clone() const {
  GpStringFormat* clone = nullptr;
  if (TW_GDIP(GdipCloneStringFormat, m_native, &clone) != Ok) return nullptr;
  return new StringFormat(clone);
}

Status StringFormat::SetFormatFlags(INT flags) { return TW_GDIP(GdipSetStringFormatFlags, m_native, flags); }
INT StringFormat::GetFormatFlags() const {
  INT v = 0;
  TW_GDIP(GdipGetStringFormatFlags, m_native, &v);
  return v;
}
// Places text along the reading direction: near is the left edge in left-to-right text and the
// right edge in right-to-left text.
Status StringFormat::SetAlignment(StringAlignment align) { return TW_GDIP(GdipSetStringFormatAlign, m_native, align); }
StringAlignment StringFormat::GetAlignment() const {
  StringAlignment v = StringAlignmentNear;
  TW_GDIP(GdipGetStringFormatAlign, m_native, &v);
  return v;
}
// Places the lines within the layout rectangle across the reading direction, so near is the top
// for horizontal text.
Status StringFormat::SetLineAlignment(StringAlignment align) { return TW_GDIP(GdipSetStringFormatLineAlign, m_native, align); }
StringAlignment StringFormat::GetLineAlignment() const {
  StringAlignment v = StringAlignmentNear;
  TW_GDIP(GdipGetStringFormatLineAlign, m_native, &v);
  return v;
}
Status StringFormat::SetTrimming(StringTrimming trimming) { return TW_GDIP(GdipSetStringFormatTrimming, m_native, trimming); }
StringTrimming StringFormat::GetTrimming() const {
  StringTrimming v = StringTrimmingNone;
  TW_GDIP(GdipGetStringFormatTrimming, m_native, &v);
  return v;
}
Status StringFormat::SetHotkeyPrefix(HotkeyPrefix prefix) { return TW_GDIP(GdipSetStringFormatHotkeyPrefix, m_native, prefix); }

}  // namespace Gdiplus
