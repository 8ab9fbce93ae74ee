#pragma once
// GDI+ affine transform (m11 m12 m21 m22 dx dy).
#include "platform/gdiplus/base/GdiplusFlat.h"
#include "platform/gdiplus/base/GdiplusStatus.h"

namespace Gdiplus {

class Matrix : public GdiplusBase {
 public:
  Matrix();
  Matrix(REAL m11, REAL m12, REAL m21, REAL m22, REAL dx, REAL dy);
  // The transform that maps the rectangle onto the parallelogram of three points.
  Matrix(const RectF& rect, const PointF* dstplg);
  ~Matrix();
  Matrix(const Matrix&) = delete;
  Matrix& operator=(const Matrix&) = delete;

  Matrix* Clone() const;
  Status GetElements(REAL* m) const;  // six values
  Status SetElements(REAL m11, REAL m12, REAL m21, REAL m22, REAL dx, REAL dy);
  REAL OffsetX() const;
  REAL OffsetY() const;
  Status Reset();
  Status Multiply(const Matrix* other, MatrixOrder order = MatrixOrderPrepend);
  Status Translate(REAL dx, REAL dy, MatrixOrder order = MatrixOrderPrepend);
  Status Scale(REAL sx, REAL sy, MatrixOrder order = MatrixOrderPrepend);
  Status Rotate(REAL angle, MatrixOrder order = MatrixOrderPrepend);
  Status Shear(REAL sx, REAL sy, MatrixOrder order = MatrixOrderPrepend);
  Status Invert();
  Status TransformPoints(PointF* points, INT count = 1) const;
  // The linear part only: the translation is left out.
  Status TransformVectors(PointF* points, INT count = 1) const;
  bool IsIdentity() const;
  bool IsInvertible() const;

  GpMatrix* Native() const { return m_native; }

 private:
  explicit Matrix(GpMatrix* native) : m_native(native) {}
  GpMatrix* m_native = nullptr;
};

}  // namespace Gdiplus
