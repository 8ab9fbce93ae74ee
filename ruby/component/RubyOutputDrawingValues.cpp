/*
 * Turns the Pen, Font, StringFormat or Bitmap objects a script leaves in its outputs into native
 * GDI+ copies, and serves those copies to pulling components. SnapshotDrawingOutput makes the copy
 * on the Ruby thread. Each R2L_Get function names its connector type and struct member and leaves
 * the checks to PullDrawingOutput, which reads m_snapshot under m_mutex.
 */
#include "ruby/component/RubyOutputDrawingValues.h"

#include "catalogue/ConnectorDataType.h"
#include "engine/component/ConnectorOut.h"
#include "platform/gdiplus/classes/Graphics.h"
#include "ruby/component/InstRubyEdit.h"
#include "ruby/classes/RubyBitmap.h"
#include "ruby/classes/RubyFontClasses.h"
#include "ruby/classes/RubyPen.h"
#include "ruby/host/RubyValues.h"

SRubyDrawingOutput SnapshotDrawingOutput(VALUE value) {
  SRubyDrawingOutput out;
  // Immediates such as nil, true or small integers are no drawing objects, so they leave all four
  // pointers empty.
  if (RB_SPECIAL_CONST_P(value)) return out;
  if (ClassNameIs(value, "Pen")) {
    if (const Gdiplus::Pen* pen = RubyPenNative(value)) out.pen.reset(pen->Clone());
  } else if (ClassNameIs(value, "Font")) {
    if (const Gdiplus::Font* font = RubyFontNative(value)) out.font.reset(font->Clone());
  } else if (ClassNameIs(value, "StringFormat")) {
    if (const Gdiplus::StringFormat* format = RubyStringFormatNative(value)) out.format.reset(format->Clone());
  } else if (ClassNameIs(value, "Bitmap")) {
    // A bitmap without a native image is skipped; otherwise the full area is cloned in its own
    // pixel format.
    if (Gdiplus::Bitmap* bitmap = RubyBitmapNative(value); bitmap && bitmap->Native())
      out.bitmap.reset(bitmap->Clone(0, 0, static_cast<Gdiplus::INT>(bitmap->GetWidth()),
                                     static_cast<Gdiplus::INT>(bitmap->GetHeight()), bitmap->GetPixelFormat()));
  }
  return out;
}

// The pulls: an output of the asked type whose last snapshot holds such an object answers the
// copy (kept in the output's holder until its next pull); anything else answers null. A pen is
// answered as the script made it, whatever the scale asked for.
template <typename T>
T* CInstRubyEdit::PullDrawingOutput(int i, int type, std::shared_ptr<T> SRubyDrawingOutput::*member) {
  CConnectorOut* out = GetOutputAt(static_cast<int16_t>(i));
  if (!out || out->GetDataType() != type) return nullptr;
  std::lock_guard<std::mutex> l(m_mutex);
  // The index is tested under the lock, together with the read it protects.
  if (i < 0 || i >= static_cast<int>(m_snapshot.size()) || !(m_snapshot[i].drawing.*member)) return nullptr;
  // This shares ownership instead of cloning again: replacing the snapshot entry later cannot
  // destroy the object behind the returned raw pointer.
  m_holders[i]->drawing.*member = m_snapshot[i].drawing.*member;
  return (m_holders[i]->drawing.*member).get();
}

Gdiplus::Pen* CInstRubyEdit::R2L_GetPen(TriggerId, float, int i) {
  return PullDrawingOutput(i, CT_Pen, &SRubyDrawingOutput::pen);
}
Gdiplus::Font* CInstRubyEdit::R2L_GetFont(TriggerId, float, int i) {
  return PullDrawingOutput(i, CT_Font, &SRubyDrawingOutput::font);
}
Gdiplus::StringFormat* CInstRubyEdit::R2L_GetStringFormat(TriggerId, int i) {
  return PullDrawingOutput(i, CT_StringFormat, &SRubyDrawingOutput::format);
}
Gdiplus::Bitmap* CInstRubyEdit::R2L_GetBitmap(TriggerId, int i) {
  return PullDrawingOutput(i, CT_Bitmap, &SRubyDrawingOutput::bitmap);
}
