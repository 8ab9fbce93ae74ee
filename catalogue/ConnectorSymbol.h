#pragma once
// The drawn symbol of a connector data type and the table of all of them. Connectors point to
// the symbol of their type; symbols are shared, built on first use and freed at exit.
#include <cstdint>

#include "catalogue/ConnectorDataType.h"
#include "catalogue/GraphicsObj.h"
#include "platform/mfc/CString.h"

namespace Gdiplus {
class GraphicsPath;
}

// How a connector symbol is drawn.
enum ConnectorShapeKind : int {
  CSK_Plain = 0,
  CSK_Array = 1,
  CSK_DoubleStream = 2,
  CSK_Mem = 3,
  CSK_MemArray = 4,
  CSK_None = 5,  // nothing is drawn
};

// The small picture drawn inside a connector symbol.
enum ConnectorGlyph : int {
  CG_None, CG_S, CG_F, CG_I, CG_M, CG_Wave, CG_Dot, CG_V, CG_A, CG_T, CG_Mouse, CG_C, CG_Nib, CG_Pulse,
  CG_Square, CG_SmallF, CG_Pilcrow, CG_B, CG_P, CG_FourDots, CG_BigDot, CG_FrontFill, CG_TwoDots, CG_Bars,
};

// Indices into CGOConnectorSymbol's theme colour ids.
enum ConnectorColourSlot : int {
  CCS_Background = 0,
  CCS_Border = 1,
  CCS_Shadow = 2,
  CCS_Icon = 3,
  CCS_Link = 4,
  CCS_LinkHighlight = 5,
  CCS_LinkContrast = 6,
  CCS_Count = 7,
};

class CGOConnectorSymbol : public CGraphicsObj {
 public:
  // Rectangle (-1, -1, 2, 2) around the pin; shape and theme colours from the type table.
  CGOConnectorSymbol(int type, const CString& name);

  int GetId() const override { return GOID_ConnectorSymbol; }
  void Draw(Gdiplus::Graphics* g, float scale, Gdiplus::PointF pin) override;
  // Shadow pass: the shape filled in the shadow colour, moved by the theme's shadow offset;
  // nothing when both offsets are 0.
  void DrawShadow(Gdiplus::Graphics* g, float scale, Gdiplus::PointF pin);
  // Adds the shape (pixels) around the pin (grid units) to the path; the shadow variant is grown
  // by 0.15 and moved by the shadow offset. False when nothing was added (shape none, or a
  // shadow with both offsets 0).
  bool BuildShapePath(Gdiplus::GraphicsPath* path, int shape, float scale, Gdiplus::PointF pin, bool shadow) const;

  int GetType() const { return m_type; }
  CString GetName() const { return m_name; }
  int GetShape() const { return m_shape; }
  int GetGlyph() const { return m_glyph; }
  // Link colour between the link entry (t <= 0) and the link highlight entry (t >= 1).
  uint32_t GetLinkColour(float t) const;
  // Link colour between the link entry (t <= 0) and the link contrast entry (t >= 1).
  uint32_t GetLinkContrastColour(float t) const;
  // Theme colour id (0 = none) of one of the seven colour slots.
  int GetColourId(int slot) const { return slot >= 0 && slot < CCS_Count ? m_colourIds[slot] : 0; }

 private:
  int m_type;
  CString m_name;
  int m_shape = CSK_None;
  int m_glyph = CG_None;
  int m_colourIds[CCS_Count] = {};
};

// ARGB colour of a schematic theme entry. The theme layer installs the lookup; without one, and
// for colour id 0, colours are 0.
using ThemeColourLookup = uint32_t (*)(int themeId);
void SetConnectorThemeColourLookup(ThemeColourLookup lookup);

// The symbol of a type; null above 51 and for ids without a type. Builds the table on first use.
CGOConnectorSymbol* GetConnectorSymbol(unsigned id);
// The type's name; "" above 51 or for ids without a type.
CString GetConnectorTypeName(unsigned id);
