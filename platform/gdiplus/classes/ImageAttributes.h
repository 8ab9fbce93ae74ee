/*
 * Owns one native attributes handle and adjusts it through setters that return the library's
 * status. The defaults apply a setting to the default adjust type, so callers name a type only to
 * narrow it.
 */
#pragma once
// GDI+ image attributes: colour matrices, colour keys, gamma and wrap mode for drawing images.
#include "platform/gdiplus/base/Color.h"
#include "platform/gdiplus/base/GdiplusFlat.h"
#include "platform/gdiplus/base/GdiplusStatus.h"

namespace Gdiplus {

class ImageAttributes : public GdiplusBase {
 public:
  ImageAttributes();
  ~ImageAttributes();
  // Two objects holding one handle would both dispose it, so copying goes through Clone, which
  // makes a second native object.
  ImageAttributes(const ImageAttributes&) = delete;
  ImageAttributes& operator=(const ImageAttributes&) = delete;

  ImageAttributes* Clone() const;
  Status Reset(ColorAdjustType type = ColorAdjustTypeDefault);
  Status SetColorMatrix(const ColorMatrix* matrix, ColorMatrixFlags flags = ColorMatrixFlagsDefault,
                        ColorAdjustType type = ColorAdjustTypeDefault);
  Status ClearColorMatrix(ColorAdjustType type = ColorAdjustTypeDefault);
  Status SetColorKey(const Color& low, const Color& high, ColorAdjustType type = ColorAdjustTypeDefault);
  Status SetGamma(REAL gamma, ColorAdjustType type = ColorAdjustTypeDefault);
  Status SetWrapMode(WrapMode wrap, const Color& color = Color(), bool clamp = false);

  // Lent, not given: the handle stays owned here and ends with this object.
  GpImageAttributes* Native() const { return m_native; }

 private:
  // Takes ownership of a handle that already exists; used by Clone.
  explicit ImageAttributes(GpImageAttributes* native) : m_native(native) {}
  GpImageAttributes* m_native = nullptr;
};

}  // namespace Gdiplus
