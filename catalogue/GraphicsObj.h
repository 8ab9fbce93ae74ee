#pragma once
// Base of every drawn object: connector type symbols, the drawn parts of primitive symbols and
// the editor's toolbox items. Positions and sizes are in grid units.
#include "platform/base/Geometry.h"

namespace Gdiplus {
class Graphics;
}

// Kinds of drawn object, answered by CGraphicsObj::GetId.
enum GraphicsObjId : int {
  GOID_None = 0,
  GOID_ConnectorSymbol = 1000,
  GOID_StdPrimitiveBackground = 2001,
  GOID_StdPrimitiveInputGroupLabel = 2003,
  GOID_StdPrimitiveOutputGroupLabel = 2004,
  GOID_StdPrimitiveInputLabel = 2006,
  GOID_StdPrimitiveOutputLabel = 2007,
  GOID_StdPrimitiveTitle = 2008,
};

class CGraphicsObj {
 public:
  CGraphicsObj() = default;
  explicit CGraphicsObj(const Gdiplus::RectF& rect) : m_rect(rect) {}
  CGraphicsObj(const CGraphicsObj&) = delete;
  CGraphicsObj& operator=(const CGraphicsObj&) = delete;
  virtual ~CGraphicsObj() = default;

  virtual int GetId() const { return GOID_None; }
  // Stores the flag; true when it changed.
  virtual bool SetVisible(bool visible);
  virtual bool IsVisible() const { return m_visible; }
  // Stores the rectangle; false (and nothing changes) when it equals the stored one.
  virtual bool SetRect(const Gdiplus::RectF& rect);
  virtual Gdiplus::RectF GetRect() const { return m_rect; }
  // Size of the object; objects that show text measure it on the given graphics.
  virtual Gdiplus::SizeF GetSize(Gdiplus::Graphics* g, int arg1 = 0, int arg2 = 0);
  // Draws at origin (grid units) with scale pixels per grid unit.
  virtual void Draw(Gdiplus::Graphics* g, float scale, Gdiplus::PointF origin) = 0;
  // This object when it is visible and p lies inside its rectangle (right and bottom edges excluded).
  virtual CGraphicsObj* HitTest(Gdiplus::PointF p);

 protected:
  bool m_visible = true;
  Gdiplus::RectF m_rect;
};
