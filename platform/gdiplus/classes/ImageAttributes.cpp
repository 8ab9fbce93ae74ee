/*
 * Forwards each setting to one native attributes object, created in the constructor and released
 * in the destructor. The settings gather in that object until Reset or a matching call changes
 * them, each for the given adjust type except the wrap mode, which takes none.
 */
#include "platform/gdiplus/classes/ImageAttributes.h"

namespace Gdiplus {

ImageAttributes::ImageAttributes() {
  GdiplusStartupOnce();
  TW_GDIP(GdipCreateImageAttributes, &m_native);
}

ImageAttributes::~ImageAttributes() {
  if (m_native) CheckReleaseStatus(GdipDisposeImageAttributes(m_native), "GdipDisposeImageAttributes");
}

// The caller owns the copy; null means the library refused.
ImageAttributes* ImageAttributes::Clone() const {
  GpImageAttributes* clone = nullptr;
  if (TW_GDIP(GdipCloneImageAttributes, m_native, &clone) != Ok) return nullptr;
  return new ImageAttributes(clone);
}

Status ImageAttributes::Reset(ColorAdjustType type) { return TW_GDIP(GdipResetImageAttributes, m_native, type); }

Status ImageAttributes::SetColorMatrix(const ColorMatrix* matrix, ColorMatrixFlags flags, ColorAdjustType type) {
  // The 1 switches the matrix on; the null is the separate grey matrix, which is not offered here.
  return TW_GDIP(GdipSetImageAttributesColorMatrix, m_native, type, 1, matrix, nullptr, flags);
}

// Same native call with the enable flag at 0, so no matrix is needed.
Status ImageAttributes::ClearColorMatrix(ColorAdjustType type) {
  return TW_GDIP(GdipSetImageAttributesColorMatrix, m_native, type, 0, nullptr, nullptr, ColorMatrixFlagsDefault);
}

Status ImageAttributes::SetColorKey(const Color& low, const Color& high, ColorAdjustType type) {
  return TW_GDIP(GdipSetImageAttributesColorKeys, m_native, type, 1, low.GetValue(), high.GetValue());
}

Status ImageAttributes::SetGamma(REAL gamma, ColorAdjustType type) {
  return TW_GDIP(GdipSetImageAttributesGamma, m_native, type, 1, gamma);
}

Status ImageAttributes::SetWrapMode(WrapMode wrap, const Color& color, bool clamp) {
  return TW_GDIP(GdipSetImageAttributesWrapMode, m_native, wrap, color.GetValue(), clamp ? 1 : 0);
}

}  // namespace Gdiplus
