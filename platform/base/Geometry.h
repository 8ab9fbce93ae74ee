/*
 * Supplies plain value types for positions, sizes and rectangles. The Gdiplus rectangles store an
 * origin and an extent and compute their far edges, while CRect stores four edges and computes its
 * extent. Constructors keep negative extents and swapped edges as given, and the rectangle
 * emptiness tests count those as empty. In both families a point on the right or bottom edge lies
 * outside.
 */
#pragma once
// Geometry value types: the GDI+ shapes (float and int, X/Y/Width/Height) and the window-layer
// shapes (int, left/top/right/bottom). Shared by the drawing layer, the window layer and the system.
#include <algorithm>

namespace Gdiplus {

using REAL = float;

struct PointF {
  REAL X = 0, Y = 0;
  PointF() = default;
  PointF(REAL x, REAL y) : X(x), Y(y) {}
  PointF operator+(const PointF& o) const { return {X + o.X, Y + o.Y}; }
  PointF operator-(const PointF& o) const { return {X - o.X, Y - o.Y}; }
  // Exact comparison without tolerance: values one rounding step apart differ, and a NaN
  // coordinate makes a point unequal even to itself.
  bool Equals(const PointF& o) const { return X == o.X && Y == o.Y; }
  bool operator==(const PointF& o) const { return Equals(o); }
};

struct Point {
  int X = 0, Y = 0;
  Point() = default;
  Point(int x, int y) : X(x), Y(y) {}
  Point operator+(const Point& o) const { return {X + o.X, Y + o.Y}; }
  Point operator-(const Point& o) const { return {X - o.X, Y - o.Y}; }
  bool Equals(const Point& o) const { return X == o.X && Y == o.Y; }
  bool operator==(const Point& o) const { return Equals(o); }
};

struct SizeF {
  REAL Width = 0, Height = 0;
  SizeF() = default;
  SizeF(REAL w, REAL h) : Width(w), Height(h) {}
  // Needs both sides to be zero: 0 by 5 is not Empty, although IsEmptyArea is true for a rectangle
  // of that size.
  bool Empty() const { return Width == 0 && Height == 0; }
  bool Equals(const SizeF& o) const { return Width == o.Width && Height == o.Height; }
  bool operator==(const SizeF& o) const { return Equals(o); }
};

struct Size {
  int Width = 0, Height = 0;
  Size() = default;
  Size(int w, int h) : Width(w), Height(h) {}
  bool Empty() const { return Width == 0 && Height == 0; }
  bool Equals(const Size& o) const { return Width == o.Width && Height == o.Height; }
  bool operator==(const Size& o) const { return Equals(o); }
};

// One body serves the float and the int rectangle; the second and third parameters bind the
// matching point and size types.
template <typename T, typename P, typename S>
struct RectT {
  T X = 0, Y = 0, Width = 0, Height = 0;
  RectT() = default;
  RectT(T x, T y, T w, T h) : X(x), Y(y), Width(w), Height(h) {}
  RectT(const P& location, const S& size) : X(location.X), Y(location.Y), Width(size.Width), Height(size.Height) {}

  T GetLeft() const { return X; }
  T GetTop() const { return Y; }
  T GetRight() const { return X + Width; }
  T GetBottom() const { return Y + Height; }
  void GetLocation(P* p) const { *p = P(X, Y); }
  void GetSize(S* s) const { *s = S(Width, Height); }
  void GetBounds(RectT* r) const { *r = *this; }
  bool IsEmptyArea() const { return Width <= 0 || Height <= 0; }
  bool Equals(const RectT& o) const { return X == o.X && Y == o.Y && Width == o.Width && Height == o.Height; }
  bool operator==(const RectT& o) const { return Equals(o); }
  bool Contains(T x, T y) const { return x >= X && x < X + Width && y >= Y && y < Y + Height; }
  bool Contains(const P& p) const { return Contains(p.X, p.Y); }
  // Shared edges count as inside, unlike in the point test: a zero-width rectangle at X 10 is
  // contained in one spanning 0 to 10, while a point at 10 is not.
  bool Contains(const RectT& r) const {
    return X <= r.X && r.GetRight() <= GetRight() && Y <= r.Y && r.GetBottom() <= GetBottom();
  }
  // Grows each side, so the extent changes by twice the amount: X 10, Width 20 inflated by 2 gives
  // X 8, Width 24. Negative amounts shrink without a clamp at zero.
  void Inflate(T dx, T dy) { X -= dx; Y -= dy; Width += 2 * dx; Height += 2 * dy; }
  void Offset(T dx, T dy) { X += dx; Y += dy; }
  void Offset(const P& p) { Offset(p.X, p.Y); }
  // The comparisons are strict, so rectangles that only touch along an edge do not intersect.
  bool IntersectsWith(const RectT& r) const {
    return GetLeft() < r.GetRight() && GetTop() < r.GetBottom() && GetRight() > r.GetLeft() && GetBottom() > r.GetTop();
  }
  // GDI+ semantics: the result is empty (zero size at the clipped origin) when there is no overlap.
  static bool Intersect(RectT& c, const RectT& a, const RectT& b) {
    // All four edges are taken before c is written, because the member form passes *this as both c
    // and a. Spans 0 to 10 and 6 to 20 give left 6, right 10 and Width 4.
    T right = std::min(a.GetRight(), b.GetRight());
    T bottom = std::min(a.GetBottom(), b.GetBottom());
    T left = std::max(a.GetLeft(), b.GetLeft());
    T top = std::max(a.GetTop(), b.GetTop());
    c.X = left;
    c.Y = top;
    c.Width = right - left;
    c.Height = bottom - top;
    return !c.IsEmptyArea();
  }
  bool Intersect(const RectT& r) { return Intersect(*this, *this, r); }
  // Empty inputs are not skipped: a zero-size rectangle at the origin still stretches the result
  // to the origin. CRect::UnionRect ignores such inputs.
  static bool Union(RectT& c, const RectT& a, const RectT& b) {
    T right = std::max(a.GetRight(), b.GetRight());
    T bottom = std::max(a.GetBottom(), b.GetBottom());
    T left = std::min(a.GetLeft(), b.GetLeft());
    T top = std::min(a.GetTop(), b.GetTop());
    c.X = left;
    c.Y = top;
    c.Width = right - left;
    c.Height = bottom - top;
    return !c.IsEmptyArea();
  }
};

using RectF = RectT<REAL, PointF, SizeF>;
using Rect = RectT<int, Point, Size>;

}  // namespace Gdiplus

// Window-layer shapes with the platform's left/top/right/bottom convention (right and bottom exclusive).
struct CPoint {
  int x = 0, y = 0;
  CPoint() = default;
  CPoint(int px, int py) : x(px), y(py) {}
  bool operator==(const CPoint& o) const { return x == o.x && y == o.y; }
  CPoint operator+(const CPoint& o) const { return {x + o.x, y + o.y}; }
  CPoint operator-(const CPoint& o) const { return {x - o.x, y - o.y}; }
};

struct CSize {
  int cx = 0, cy = 0;
  CSize() = default;
  CSize(int w, int h) : cx(w), cy(h) {}
  bool operator==(const CSize& o) const { return cx == o.cx && cy == o.cy; }
};

struct CRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  CRect() = default;
  CRect(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  CSize Size() const { return {Width(), Height()}; }
  CPoint TopLeft() const { return {left, top}; }
  CPoint BottomRight() const { return {right, bottom}; }
  // Integer division rounds toward zero: edges 0 and 5 give 2, and edges -5 and 0 give -2.
  CPoint CenterPoint() const { return {(left + right) / 2, (top + bottom) / 2}; }
  bool IsRectEmpty() const { return right <= left || bottom <= top; }
  bool PtInRect(const CPoint& p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
  void OffsetRect(int dx, int dy) { left += dx; right += dx; top += dy; bottom += dy; }
  void InflateRect(int dx, int dy) { left -= dx; right += dx; top -= dy; bottom += dy; }
  // There is no clamp: a width of 10 deflated by 6 turns edges 0 and 10 into 6 and 4, which
  // IsRectEmpty reports as empty.
  void DeflateRect(int dx, int dy) { InflateRect(-dx, -dy); }
  void NormalizeRect() {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
  }
  bool IntersectRect(const CRect& a, const CRect& b) {
    *this = CRect(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom));
    // Without overlap the edges cross, so the result is reset to all zeros instead of keeping
    // them.
    if (IsRectEmpty()) { *this = CRect(); return false; }
    return true;
  }
  bool UnionRect(const CRect& a, const CRect& b) {
    // An empty input adds nothing, so the other one is taken unchanged. When both are empty the
    // result is b with its coordinates, and the return value is false.
    if (a.IsRectEmpty()) { *this = b; }
    else if (b.IsRectEmpty()) { *this = a; }
    else { *this = CRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)); }
    return !IsRectEmpty();
  }
  bool operator==(const CRect& o) const { return left == o.left && top == o.top && right == o.right && bottom == o.bottom; }
};
