#pragma once
// The drawn parts of primitive symbols: bodies (backgrounds), text parts, edit and drag areas and
// the trigger button. The standard parts measure their texts for the layout. Drawing reads its
// colours and fonts from the theme on every call (PrimitivePartsDrawing.cpp).
#include <cstdint>

#include "catalogue/GraphicsObj.h"
#include "platform/mfc/CString.h"

namespace Gdiplus {
class GraphicsPath;
}

// Theme font roles used by the standard parts.
enum SymbolFontRole : int {
  SFR_Title = 6,
  SFR_Label = 8,
  SFR_GroupLabel = 10,
};

// Further part kinds.
enum PrimitivePartId : int {
  GOID_EditPrimitiveBackground = 2100,
  GOID_EditPrimitiveEditArea = 2101,
  GOID_EditPrimitiveDragArea = 2102,
  GOID_InlinePrimitiveBackground = 2200,
  GOID_RoundPrimitiveBackground = 2300,
  GOID_InOutPrimitiveBackground = 2400,
  GOID_TriggerPrimitiveButton = 2500,
};

// Base of the drawn parts of primitive symbols.
class CGOPrimitivePart : public CGraphicsObj {
 public:
  using CGraphicsObj::CGraphicsObj;
  void Draw(Gdiplus::Graphics*, float, Gdiplus::PointF) override {}
  // Bodies answer true: the symbol's shadow pass draws their shadows.
  virtual bool IsBackground() const { return false; }
};

// One line of text in the font of a theme role, its size in grid units.
class CGOSingleLineText : public CGOPrimitivePart {
 public:
  CGOSingleLineText(const Gdiplus::RectF& rect, const CString& text, int fontRole, float size)
      : CGOPrimitivePart(rect), m_text(text), m_fontRole(fontRole), m_size(size) {}
  Gdiplus::SizeF GetSize(Gdiplus::Graphics* g, int arg1 = 0, int arg2 = 0) override;
  // The text in its rectangle, with its alignments and colour, without wrapping.
  void Draw(Gdiplus::Graphics* g, float scale, Gdiplus::PointF origin) override;
  const CString& GetText() const { return m_text; }
  // Replaces the text shown (a component may rename a pin label while it draws).
  void SetText(const CString& text) { m_text = text; }
  void SetAlignment(int horizontal, int vertical) {
    m_hAlign = horizontal;
    m_vAlign = vertical;
  }
  void SetColour(uint32_t argb) { m_colour = argb; }
  uint32_t GetColour() const { return m_colour; }

 protected:
  // Draws the text in the rectangle (grid units, relative to the origin).
  void DrawTextIn(Gdiplus::Graphics* g, float scale, Gdiplus::PointF origin, const Gdiplus::RectF& rect) const;

  CString m_text;
  int m_fontRole;
  float m_size;
  int m_hAlign = 0;  // 0 near, 1 centre, 2 far
  int m_vAlign = 1;
  uint32_t m_colour = 0xFF000000;
};

// A part of a kind (theme colour set) with a rectangle.
class CGOKindPart : public CGOPrimitivePart {
 public:
  CGOKindPart(int kind, const Gdiplus::RectF& rect) : CGOPrimitivePart(rect), m_kind(kind) {}
  int GetKind() const { return m_kind; }
  // Components whose look follows their state (a halted script) switch the kind before drawing.
  void SetKind(int kind) { m_kind = kind; }

 private:
  int m_kind;
};

// Base of the bodies. Outline and mark in pixels: X = (x + ox)·s, Y = (y + oy)·s, W = w·s, H = h·s.
class CGOPrimitiveBackground : public CGOKindPart {
 public:
  CGOPrimitiveBackground(int kind, const Gdiplus::RectF& rect) : CGOKindPart(kind, rect) {}
  bool IsBackground() const override { return true; }
  // Adds the body shape in pixels to the path.
  virtual void AddOutline(Gdiplus::GraphicsPath* path, float scale, Gdiplus::PointF origin) = 0;
  // Pixel rectangle of the property mark: 2.8 × 2.5 units on the bottom-right corner.
  virtual Gdiplus::RectF GetMarkRect(float scale, Gdiplus::PointF origin);
  // Adds the letter P of the property mark.
  virtual void AddMarkPath(Gdiplus::GraphicsPath* path, float scale, Gdiplus::PointF origin);
  // The body filled in its shadow colour, moved by the theme's shadow offset (none when both are 0).
  virtual void DrawShadow(Gdiplus::Graphics* g, float scale, Gdiplus::PointF origin);
  void FillOutline(Gdiplus::Graphics* g, float scale, Gdiplus::PointF origin, uint32_t argb);
  void DrawShadowIfVisible(Gdiplus::Graphics* g, float scale, Gdiplus::PointF origin);

  // Set by the owning component before drawing when the body shows the property mark.
  void SetPropertyMode(bool on) { m_propertyMode = on; }
  bool GetPropertyMode() const { return m_propertyMode; }

 protected:
  virtual uint32_t ShadowColour() const = 0;
  // Adds the property tab (a half ellipse under the bottom-right corner) when the flag is set.
  void AddPropertyTab(Gdiplus::GraphicsPath* path, float scale, Gdiplus::PointF origin);
  void DrawPropertyMark(Gdiplus::Graphics* g, float scale, Gdiplus::PointF origin, uint32_t argb);

 private:
  bool m_propertyMode = false;
};

class CGOStdPrimitiveBackground : public CGOPrimitiveBackground {
 public:
  explicit CGOStdPrimitiveBackground(const Gdiplus::RectF& rect) : CGOPrimitiveBackground(0, rect) {}
  int GetId() const override { return GOID_StdPrimitiveBackground; }
  void AddOutline(Gdiplus::GraphicsPath* path, float scale, Gdiplus::PointF origin) override;
  void Draw(Gdiplus::Graphics* g, float scale, Gdiplus::PointF origin) override;

 protected:
  uint32_t ShadowColour() const override;
};

class CGOStdPrimitiveTitle : public CGOSingleLineText {
 public:
  // kind: the 64-bit flag; 0 marks a primitive of 32-bit builds only, drawn with a "32" badge.
  CGOStdPrimitiveTitle(const Gdiplus::RectF& rect, const CString& title, int kind);
  int GetId() const override { return GOID_StdPrimitiveTitle; }
  // Text width plus 1 (kind non-zero) or plus 3 (kind 0).
  Gdiplus::SizeF GetSize(Gdiplus::Graphics* g, int arg1 = 0, int arg2 = 0) override;
  // The height is always 1.5.
  bool SetRect(const Gdiplus::RectF& rect) override;
  void Draw(Gdiplus::Graphics* g, float scale, Gdiplus::PointF origin) override;

 private:
  int m_kind;
};

// A label beside one pin, in row (pin - 1).
class CGOStdPrimitivePinLabel : public CGOSingleLineText {
 public:
  CGOStdPrimitivePinLabel(int row, const CString& text, float extraWidth);
  // Text width plus 1.75.
  Gdiplus::SizeF GetSize(Gdiplus::Graphics* g, int arg1 = 0, int arg2 = 0) override;
  int GetRow() const { return m_row; }
  float GetExtraWidth() const { return m_extraWidth; }
  // Greys the label out (pins not in use).
  void SetDisabled(bool disabled) { m_disabled = disabled; }
  bool IsDisabled() const { return m_disabled; }
  void Draw(Gdiplus::Graphics* g, float scale, Gdiplus::PointF origin) override;

 private:
  bool IsInput() const { return GetId() == GOID_StdPrimitiveInputLabel; }

  int m_row;
  float m_extraWidth;
  bool m_disabled = false;
};

// Square on the left, round on the right; text near, 1.25 units in.
class CGOStdPrimitiveInputLabel : public CGOStdPrimitivePinLabel {
 public:
  CGOStdPrimitiveInputLabel(int row, const CString& text, float extraWidth)
      : CGOStdPrimitivePinLabel(row, text, extraWidth) {
    SetAlignment(0, 1);
  }
  int GetId() const override { return GOID_StdPrimitiveInputLabel; }
};

// Round on the left, square on the right; text far, ending 1.25 units before the right end.
class CGOStdPrimitiveOutputLabel : public CGOStdPrimitivePinLabel {
 public:
  CGOStdPrimitiveOutputLabel(int row, const CString& text, float extraWidth)
      : CGOStdPrimitivePinLabel(row, text, extraWidth) {
    SetAlignment(2, 1);
  }
  int GetId() const override { return GOID_StdPrimitiveOutputLabel; }
};

// A text beside count pins from firstRow.
class CGOStdPrimitiveGroupLabel : public CGOSingleLineText {
 public:
  CGOStdPrimitiveGroupLabel(int firstRow, int count, const CString& text);
  // Text width plus 1.5.
  Gdiplus::SizeF GetSize(Gdiplus::Graphics* g, int arg1 = 0, int arg2 = 0) override;
  int GetFirstRow() const { return m_firstRow; }
  int GetCount() const { return m_count; }
  void Draw(Gdiplus::Graphics* g, float scale, Gdiplus::PointF origin) override;

 private:
  int m_firstRow;
  int m_count;
};

class CGOStdPrimitiveInputGroupLabel : public CGOStdPrimitiveGroupLabel {
 public:
  CGOStdPrimitiveInputGroupLabel(int firstRow, int count, const CString& text)
      : CGOStdPrimitiveGroupLabel(firstRow, count, text) {
    SetAlignment(2, 1);
  }
  int GetId() const override { return GOID_StdPrimitiveInputGroupLabel; }
};

class CGOStdPrimitiveOutputGroupLabel : public CGOStdPrimitiveGroupLabel {
 public:
  CGOStdPrimitiveOutputGroupLabel(int firstRow, int count, const CString& text)
      : CGOStdPrimitiveGroupLabel(firstRow, count, text) {
    SetAlignment(0, 1);
  }
  int GetId() const override { return GOID_StdPrimitiveOutputGroupLabel; }
};

// The body of edit and code primitives: a plain rectangle with the optional property tab.
class CGOEditPrimitiveBackground : public CGOPrimitiveBackground {
 public:
  using CGOPrimitiveBackground::CGOPrimitiveBackground;
  int GetId() const override { return GOID_EditPrimitiveBackground; }
  void AddOutline(Gdiplus::GraphicsPath* path, float scale, Gdiplus::PointF origin) override;
  void Draw(Gdiplus::Graphics* g, float scale, Gdiplus::PointF origin) override;

 protected:
  uint32_t ShadowColour() const override;
};

// The text box of an edit primitive; the component copies its text in before drawing.
class CGOEditPrimitiveEditArea : public CGOKindPart {
 public:
  using CGOKindPart::CGOKindPart;
  int GetId() const override { return GOID_EditPrimitiveEditArea; }
  void SetText(const CString& text) { m_text = text; }
  const CString& GetText() const { return m_text; }
  void Draw(Gdiplus::Graphics* g, float scale, Gdiplus::PointF origin) override;

 private:
  CString m_text;
};

// The up-and-down arrows beside a number box.
class CGOEditPrimitiveDragArea : public CGOPrimitivePart {
 public:
  explicit CGOEditPrimitiveDragArea(const Gdiplus::RectF& rect) : CGOPrimitivePart(rect) {}
  int GetId() const override { return GOID_EditPrimitiveDragArea; }
  void SetPressed(bool pressed) { m_pressed = pressed; }
  bool IsPressed() const { return m_pressed; }
  void Draw(Gdiplus::Graphics* g, float scale, Gdiplus::PointF origin) override;

 private:
  bool m_pressed = false;
};

// A body of a kind that shows a short text (caption, step arrow or glyph name).
class CGOTextKindPart : public CGOPrimitiveBackground {
 public:
  CGOTextKindPart(int kind, const CString& text, const Gdiplus::RectF& rect)
      : CGOPrimitiveBackground(kind, rect), m_text(text) {}
  const CString& GetText() const { return m_text; }
  // Plain rectangle; these bodies ignore the property flag.
  void AddOutline(Gdiplus::GraphicsPath* path, float scale, Gdiplus::PointF origin) override;

 protected:
  uint32_t ShadowColour() const override;
  // Theme ids of the kind's fill, shadow and icon or text colour.
  virtual const int* KindColours() const = 0;

 private:
  CString m_text;
};

class CGOInlinePrimitiveBackground : public CGOTextKindPart {
 public:
  using CGOTextKindPart::CGOTextKindPart;
  int GetId() const override { return GOID_InlinePrimitiveBackground; }
  void Draw(Gdiplus::Graphics* g, float scale, Gdiplus::PointF origin) override;

 protected:
  const int* KindColours() const override;
};

class CGORoundPrimitiveBackground : public CGOTextKindPart {
 public:
  using CGOTextKindPart::CGOTextKindPart;
  int GetId() const override { return GOID_RoundPrimitiveBackground; }
  // The ellipse inscribed in the rectangle.
  void AddOutline(Gdiplus::GraphicsPath* path, float scale, Gdiplus::PointF origin) override;
  void Draw(Gdiplus::Graphics* g, float scale, Gdiplus::PointF origin) override;

 protected:
  const int* KindColours() const override;
};

class CGOInOutPrimitiveBackground : public CGOTextKindPart {
 public:
  using CGOTextKindPart::CGOTextKindPart;
  int GetId() const override { return GOID_InOutPrimitiveBackground; }
  void Draw(Gdiplus::Graphics* g, float scale, Gdiplus::PointF origin) override;

 protected:
  const int* KindColours() const override;
};

class CGOTriggerPrimitiveButton : public CGOPrimitivePart {
 public:
  explicit CGOTriggerPrimitiveButton(const Gdiplus::RectF& rect) : CGOPrimitivePart(rect) {}
  int GetId() const override { return GOID_TriggerPrimitiveButton; }
  void Draw(Gdiplus::Graphics* g, float scale, Gdiplus::PointF origin) override;
};

// Base of the editor's clickable drawn objects; subclasses give the three flags their meaning
// and draw themselves. Each setter answers whether the value changed.
class CGOButton : public CGraphicsObj {
 public:
  CGOButton(const Gdiplus::RectF& rect, bool visible) : CGraphicsObj(rect) { m_visible = visible; }
  virtual bool SetFlag1(bool on) { return Store(m_flags[0], on); }
  virtual bool GetFlag1() const { return m_flags[0]; }
  virtual bool SetFlag2(bool on) { return Store(m_flags[1], on); }
  virtual bool GetFlag2() const { return m_flags[1]; }
  virtual bool SetFlag3(bool on) { return Store(m_flags[2], on); }
  virtual bool GetFlag3() const { return m_flags[2]; }

 private:
  static bool Store(bool& flag, bool on) {
    if (flag == on) return false;
    flag = on;
    return true;
  }
  bool m_flags[3] = {false, false, false};
};
