/*
 * Keeps an affine transform in a native matrix and passes each operation to the library. The
 * constructors start GDI+ before creating the handle, and the destructor releases it. Changes work
 * in place, with the order argument choosing the side on which the new transform is multiplied.
 */
#include "platform/gdiplus/classes/Matrix.h"

namespace Gdiplus {

Matrix::Matrix() {
  GdiplusStartupOnce();
  TW_GDIP(GdipCreateMatrix, &m_native);
}

Matrix::Matrix(REAL m11, REAL m12, REAL m21, REAL m22, REAL dx, REAL dy) {
  GdiplusStartupOnce();
  TW_GDIP(GdipCreateMatrix2, m11, m12, m21, m22, dx, dy, &m_native);
}

Matrix::Matrix(const RectF& rect, const PointF* dstplg) {
  GdiplusStartupOnce();
  TW_GDIP(GdipCreateMatrix3, &rect, dstplg, &m_native);
}

Matrix::~Matrix() {
  if (m_native) CheckReleaseStatus(GdipDeleteMatrix(m_native), "GdipDeleteMatrix");
}

// A separate native matrix owned by the caller, or null on failure.
Matrix* Matrix::Clone() const {
  GpMatrix* clone = nullptr;
  if (TW_GDIP(GdipCloneMatrix, m_native, &clone) != Ok) return nullptr;
  return new Matrix(clone);
}

// m must have room for six values, in the order m11, m12, m21, m22, dx, dy.
Status Matrix::GetElements(REAL* m) const { return TW_GDIP(GdipGetMatrixElements, m_native, m); }
Status Matrix::SetElements(REAL m11, REAL m12, REAL m21, REAL m22, REAL dx, REAL dy) {
  return TW_GDIP(GdipSetMatrixElements, m_native, m11, m12, m21, m22, dx, dy);
}
REAL Matrix::OffsetX() const {
  // Zeroed first, so the offset reads 0 if the call fails without writing.
  REAL m[6] = {};
  GetElements(m);
  return m[4];
}
REAL Matrix::OffsetY() const {
  REAL m[6] = {};
  GetElements(m);
  return m[5];
}
// The identity: unit scale, no shear, no offset.
Status Matrix::Reset() { return SetElements(1, 0, 0, 1, 0, 0); }
Status Matrix::Multiply(const Matrix* other, MatrixOrder order) {
  // A null other is passed on as a null handle, leaving the answer to the library instead of
  // dereferencing it here.
  return TW_GDIP(GdipMultiplyMatrix, m_native, other ? other->m_native : nullptr, order);
}
Status Matrix::Translate(REAL dx, REAL dy, MatrixOrder order) { return TW_GDIP(GdipTranslateMatrix, m_native, dx, dy, order); }
Status Matrix::Scale(REAL sx, REAL sy, MatrixOrder order) { return TW_GDIP(GdipScaleMatrix, m_native, sx, sy, order); }
Status Matrix::Rotate(REAL angle, MatrixOrder order) { return TW_GDIP(GdipRotateMatrix, m_native, angle, order); }
Status Matrix::Shear(REAL sx, REAL sy, MatrixOrder order) { return TW_GDIP(GdipShearMatrix, m_native, sx, sy, order); }
Status Matrix::Invert() { return TW_GDIP(GdipInvertMatrix, m_native); }
Status Matrix::TransformPoints(PointF* points, INT count) const {
  return TW_GDIP(GdipTransformMatrixPoints, m_native, points, count);
}
Status Matrix::TransformVectors(PointF* points, INT count) const {
  return TW_GDIP(GdipVectorTransformMatrixPoints, m_native, points, count);
}
bool Matrix::IsIdentity() const {
  // Starts as false, so a failed query that writes nothing answers "not the identity".
  BOOL r = 0;
  TW_GDIP(GdipIsMatrixIdentity, m_native, &r);
  return r != 0;
}
bool Matrix::IsInvertible() const {
  BOOL r = 0;
  TW_GDIP(GdipIsMatrixInvertible, m_native, &r);
  return r != 0;
}

}  // namespace Gdiplus
