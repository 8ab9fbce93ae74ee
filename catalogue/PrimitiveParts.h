#pragma once
// The drawn parts of primitive symbols. The standard parts measure their texts for the layout;
// drawing comes with the theme layer.
#include "catalogue/GraphicsObj.h"
#include "platform/mfc/CString.h"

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

// A part whose Draw comes later with the theme.
class CGOPrimitivePart : public CGraphicsObj {
 public:
  using CGraphicsObj::CGraphicsObj;
  void Draw(Gdiplus::Graphics*, float, Gdiplus::PointF) override {}
};

// One line of text measured in the font of a theme role at a size in grid units.
class CGOSingleLineText : public CGOPrimitivePart {
 public:
  CGOSingleLineText(const Gdiplus::RectF& rect, const CString& text, int fontRole, float size)
      : CGOPrimitivePart(rect), m_text(text), m_fontRole(fontRole), m_size(size) {}
  Gdiplus::SizeF GetSize(Gdiplus::Graphics* g, int arg1 = 0, int arg2 = 0) override;
  const CString& GetText() const { return m_text; }

 protected:
  CString m_text;
  int m_fontRole;
  float m_size;
};

class CGOStdPrimitiveBackground : public CGOPrimitivePart {
 public:
  explicit CGOStdPrimitiveBackground(const Gdiplus::RectF& rect) : CGOPrimitivePart(rect) {}
  int GetId() const override { return GOID_StdPrimitiveBackground; }
  void SetPropertyMode(bool on) { m_propertyMode = on; }
  bool GetPropertyMode() const { return m_propertyMode; }

 private:
  bool m_propertyMode = false;
};

class CGOStdPrimitiveTitle : public CGOSingleLineText {
 public:
  CGOStdPrimitiveTitle(const Gdiplus::RectF& rect, const CString& title, int kind)
      : CGOSingleLineText(rect, title, SFR_Title, 1.1f), m_kind(kind) {}
  int GetId() const override { return GOID_StdPrimitiveTitle; }
  // Text width plus 1 (kind non-zero) or plus 3 (kind 0).
  Gdiplus::SizeF GetSize(Gdiplus::Graphics* g, int arg1 = 0, int arg2 = 0) override;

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

 private:
  int m_row;
  float m_extraWidth;
};

class CGOStdPrimitiveInputLabel : public CGOStdPrimitivePinLabel {
 public:
  using CGOStdPrimitivePinLabel::CGOStdPrimitivePinLabel;
  int GetId() const override { return GOID_StdPrimitiveInputLabel; }
};

class CGOStdPrimitiveOutputLabel : public CGOStdPrimitivePinLabel {
 public:
  using CGOStdPrimitivePinLabel::CGOStdPrimitivePinLabel;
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

 private:
  int m_firstRow;
  int m_count;
};

class CGOStdPrimitiveInputGroupLabel : public CGOStdPrimitiveGroupLabel {
 public:
  using CGOStdPrimitiveGroupLabel::CGOStdPrimitiveGroupLabel;
  int GetId() const override { return GOID_StdPrimitiveInputGroupLabel; }
};

class CGOStdPrimitiveOutputGroupLabel : public CGOStdPrimitiveGroupLabel {
 public:
  using CGOStdPrimitiveGroupLabel::CGOStdPrimitiveGroupLabel;
  int GetId() const override { return GOID_StdPrimitiveOutputGroupLabel; }
};

// A part of a kind with a rectangle (edit boxes and code editors).
class CGOKindPart : public CGOPrimitivePart {
 public:
  CGOKindPart(int kind, const Gdiplus::RectF& rect) : CGOPrimitivePart(rect), m_kind(kind) {}
  int GetKind() const { return m_kind; }

 private:
  int m_kind;
};

class CGOEditPrimitiveBackground : public CGOKindPart {
 public:
  using CGOKindPart::CGOKindPart;
  int GetId() const override { return GOID_EditPrimitiveBackground; }
};

class CGOEditPrimitiveEditArea : public CGOKindPart {
 public:
  using CGOKindPart::CGOKindPart;
  int GetId() const override { return GOID_EditPrimitiveEditArea; }
};

class CGOEditPrimitiveDragArea : public CGOPrimitivePart {
 public:
  explicit CGOEditPrimitiveDragArea(const Gdiplus::RectF& rect) : CGOPrimitivePart(rect) {}
  int GetId() const override { return GOID_EditPrimitiveDragArea; }
};

// A background of a kind that shows a short text (glyph or name).
class CGOTextKindPart : public CGOKindPart {
 public:
  CGOTextKindPart(int kind, const CString& text, const Gdiplus::RectF& rect) : CGOKindPart(kind, rect), m_text(text) {}
  const CString& GetText() const { return m_text; }

 private:
  CString m_text;
};

class CGOInlinePrimitiveBackground : public CGOTextKindPart {
 public:
  using CGOTextKindPart::CGOTextKindPart;
  int GetId() const override { return GOID_InlinePrimitiveBackground; }
};

class CGORoundPrimitiveBackground : public CGOTextKindPart {
 public:
  using CGOTextKindPart::CGOTextKindPart;
  int GetId() const override { return GOID_RoundPrimitiveBackground; }
};

class CGOInOutPrimitiveBackground : public CGOTextKindPart {
 public:
  using CGOTextKindPart::CGOTextKindPart;
  int GetId() const override { return GOID_InOutPrimitiveBackground; }
};

class CGOTriggerPrimitiveButton : public CGOPrimitivePart {
 public:
  explicit CGOTriggerPrimitiveButton(const Gdiplus::RectF& rect) : CGOPrimitivePart(rect) {}
  int GetId() const override { return GOID_TriggerPrimitiveButton; }
};
