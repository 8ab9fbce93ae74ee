#pragma once
// GDI+ pen and line caps: width, colour or brush, dash styles, caps (incl. anchors and arrows),
// joins and alignment.
#include <memory>
#include <vector>

#include "platform/gdiplus/classes/Brush.h"  // complete: a pen keeps a copy of its fill
#include "platform/gdiplus/base/Color.h"
#include "platform/gdiplus/base/GdiplusFlat.h"
#include "platform/gdiplus/base/GdiplusStatus.h"

namespace Gdiplus {

class Brush;
class GraphicsPath;
class Matrix;

class CustomLineCap : public GdiplusBase {
 public:
  // A cap drawn by stroking a path given in pen widths, the line's end at the origin and the line
  // running along negative y.
  CustomLineCap(const GraphicsPath* fillPath, const GraphicsPath* strokePath, LineCap baseCap = LineCapFlat, REAL baseInset = 0);
  virtual ~CustomLineCap();
  CustomLineCap(const CustomLineCap&) = delete;
  CustomLineCap& operator=(const CustomLineCap&) = delete;
  GpCustomLineCap* Native() const { return m_native; }
  Status SetWidthScale(REAL widthScale);
  REAL GetWidthScale() const;
  Status SetStrokeCaps(LineCap startCap, LineCap endCap);
  Status GetStrokeCaps(LineCap* startCap, LineCap* endCap) const;
  Status SetStrokeJoin(LineJoin join);
  LineJoin GetStrokeJoin() const;

 protected:
  CustomLineCap() = default;
  GpCustomLineCap* m_native = nullptr;
};

// An arrow head of the given height and width in pen widths, filled or open.
class AdjustableArrowCap : public CustomLineCap {
 public:
  AdjustableArrowCap(REAL height, REAL width, bool isFilled = true);
};

class Pen : public GdiplusBase {
 public:
  explicit Pen(const Color& color, REAL width = 1.0f);
  explicit Pen(const Brush* brush, REAL width = 1.0f);
  ~Pen();
  Pen(const Pen&) = delete;
  Pen& operator=(const Pen&) = delete;

  Pen* Clone() const;
  Status SetWidth(REAL width);
  REAL GetWidth() const;
  Status SetColor(const Color& color);
  Status GetColor(Color* color) const;
  // The pen keeps its own copy of the brush.
  Status SetBrush(const Brush* brush);
  Status SetDashStyle(DashStyle style);
  DashStyle GetDashStyle() const;
  Status SetDashPattern(const REAL* dashes, INT count);
  Status SetDashOffset(REAL offset);
  Status SetDashCap(DashCap cap);
  Status SetStartCap(LineCap cap);
  Status SetEndCap(LineCap cap);
  LineCap GetStartCap() const;
  LineCap GetEndCap() const;
  Status SetLineCap(LineCap start, LineCap end, DashCap dash);
  Status SetLineJoin(LineJoin join);
  LineJoin GetLineJoin() const;
  Status SetMiterLimit(REAL limit);
  REAL GetMiterLimit() const;
  Status SetAlignment(PenAlignment alignment);
  PenAlignment GetAlignment() const;
  Status SetCustomStartCap(const CustomLineCap* cap);
  Status SetCustomEndCap(const CustomLineCap* cap);
  // Solid colour, or the kind of brush the pen is filled with.
  PenType GetPenType() const;
  // A copy of the brush the pen is filled with (the caller deletes it); null on failure.
  Brush* GetBrush() const;
  DashCap GetDashCap() const;
  Status ScaleTransform(REAL sx, REAL sy, MatrixOrder order = MatrixOrderPrepend);
  Status ResetTransform();
  Status GetTransform(Matrix* matrix) const;

  GpPen* Native() const { return m_native; }

 private:
  explicit Pen(GpPen* native) : m_native(native) {}
  // libgdiplus draws no anchor caps; they are drawn through custom caps of the same shape.
  Status ApplyCap(LineCap cap, bool start);
  // libgdiplus frees a pen's custom cap when a plain cap replaces it, but not when another custom
  // cap does: this drops the custom cap at that end before a new one is set.
  void ReleaseCustomCap(bool start);
  GpPen* m_native = nullptr;
  // libgdiplus keeps the brush handed to SetBrush without copying it, and a cloned pen shares it:
  // each pen keeps its own copy here for as long as the native pen lives.
  std::unique_ptr<Brush> m_fill;
  LineCap m_startCap = LineCapFlat;
  LineCap m_endCap = LineCapFlat;
  std::unique_ptr<CustomLineCap> m_startAnchor;
  std::unique_ptr<CustomLineCap> m_endAnchor;
};

}  // namespace Gdiplus
