#pragma once
// GDI+ brushes: solid, linear gradient, path gradient, texture and hatch.
#include <memory>
#include <vector>

#include "platform/gdiplus/base/Color.h"
#include "platform/gdiplus/base/GdiplusFlat.h"
#include "platform/gdiplus/base/GdiplusStatus.h"

namespace Gdiplus {

class Bitmap;
class GraphicsPath;
class Image;
class Matrix;

class Brush : public GdiplusBase {
 public:
  virtual ~Brush();
  Brush(const Brush&) = delete;
  Brush& operator=(const Brush&) = delete;
  // A copy of the same kind (a path gradient keeps what this layer adds to it).
  virtual Brush* Clone() const;
  BrushType GetType() const;
  // The transform of a gradient or texture brush, by its type; NotImplemented for solid and hatch.
  virtual Status RotateTransform(REAL angle, MatrixOrder order = MatrixOrderPrepend);
  virtual Status ScaleTransform(REAL sx, REAL sy, MatrixOrder order = MatrixOrderPrepend);
  virtual Status TranslateTransform(REAL dx, REAL dy, MatrixOrder order = MatrixOrderPrepend);
  virtual Status ResetTransform();
  Status GetTransform(Matrix* matrix) const;
  // The wrap mode of a gradient or texture brush (tile for the others).
  WrapMode GetWrapMode() const;
  // The native brush to fill with (a path gradient may stand in another for what libgdiplus lacks).
  virtual GpBrush* Native() const { return m_native; }

 protected:
  Brush() = default;
  explicit Brush(GpBrush* native) : m_native(native) {}
  GpBrush* m_native = nullptr;
  friend class Pen;  // wraps the copy of its fill
};

class SolidBrush : public Brush {
 public:
  explicit SolidBrush(const Color& color);
  Status GetColor(Color* color) const;
  Status SetColor(const Color& color);
};

class LinearGradientBrush : public Brush {
 public:
  LinearGradientBrush(const PointF& p1, const PointF& p2, const Color& c1, const Color& c2);
  LinearGradientBrush(const RectF& rect, const Color& c1, const Color& c2, LinearGradientMode mode);
  LinearGradientBrush(const RectF& rect, const Color& c1, const Color& c2, REAL angle, bool isAngleScalable = false);
  Status SetBlend(const REAL* factors, const REAL* positions, INT count);
  Status SetInterpolationColors(const Color* colors, const REAL* positions, INT count);
  Status SetGammaCorrection(bool use);
  Status SetWrapMode(WrapMode wrap);
  Status GetLinearColors(Color* colors) const;  // two colours
  Status SetBlendTriangularShape(REAL focus, REAL scale = 1.0f);
  Status SetBlendBellShape(REAL focus, REAL scale = 1.0f);
  INT GetBlendCount() const;
  INT GetInterpolationColorCount() const;
  Status GetRectangle(RectF* rect) const;
};

class PathGradientBrush : public Brush {
 public:
  PathGradientBrush(const PointF* points, INT count, WrapMode wrap = WrapModeClamp);
  explicit PathGradientBrush(const GraphicsPath* path);
  Status SetCenterColor(const Color& color);
  Status GetCenterColor(Color* color) const;
  Status SetSurroundColors(const Color* colors, INT* count);
  Status SetCenterPoint(const PointF& point);
  Status GetCenterPoint(PointF* point) const;
  Status SetBlend(const REAL* factors, const REAL* positions, INT count);
  Status SetInterpolationColors(const Color* colors, const REAL* positions, INT count);
  // libgdiplus ignores focus scales. Equal scales become a blend (centre colour over the inner part
  // of the range); unequal ones make the brush fill with colours worked out here, as a texture.
  Status SetFocusScales(REAL xScale, REAL yScale);
  Status SetWrapMode(WrapMode wrap);
  Status SetBlendTriangularShape(REAL focus, REAL scale = 1.0f);
  Status SetBlendBellShape(REAL focus, REAL scale = 1.0f);
  INT GetBlendCount() const;
  INT GetInterpolationColorCount() const;
  INT GetPointCount() const;
  INT GetSurroundColorCount() const;
  // Up to *count surround colours; *count gets the number read.
  Status GetSurroundColors(Color* colors, INT* count) const;
  PathGradientBrush* Clone() const override;
  Status RotateTransform(REAL angle, MatrixOrder order = MatrixOrderPrepend) override;
  Status ScaleTransform(REAL sx, REAL sy, MatrixOrder order = MatrixOrderPrepend) override;
  Status TranslateTransform(REAL dx, REAL dy, MatrixOrder order = MatrixOrderPrepend) override;
  Status ResetTransform() override;
  GpBrush* Native() const override;
  ~PathGradientBrush() override;

 private:
  PathGradientBrush() = default;
  void DropFocusTexture();

  std::vector<std::vector<PointF>> m_outline;  // flattened closed figures, world units
  ARGB m_surround = 0xFFFFFFFF;
  REAL m_focusX = 0.0f;
  REAL m_focusY = 0.0f;
  mutable std::unique_ptr<Bitmap> m_focusBitmap;
  mutable GpBrush* m_focusTexture = nullptr;
};

class TextureBrush : public Brush {
 public:
  explicit TextureBrush(Image* image, WrapMode wrap = WrapModeTile);
  TextureBrush(Image* image, WrapMode wrap, const RectF& sourceRect);
  Status SetTransform(const Matrix* matrix);
  Status ResetTransform() override;
  Status TranslateTransform(REAL dx, REAL dy, MatrixOrder order = MatrixOrderPrepend) override;
  Status ScaleTransform(REAL sx, REAL sy, MatrixOrder order = MatrixOrderPrepend) override;
  Status SetWrapMode(WrapMode wrap);
};

class HatchBrush : public Brush {
 public:
  HatchBrush(HatchStyle style, const Color& fore, const Color& back = Color());
  HatchStyle GetHatchStyle() const;
  Status GetForegroundColor(Color* color) const;
  Status GetBackgroundColor(Color* color) const;
};

}  // namespace Gdiplus
