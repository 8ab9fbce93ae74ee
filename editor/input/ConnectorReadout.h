#pragma once
// The value readout shown beside a hovered connector or link: a rounded box in the connector's
// type colour holding the value as the type shows it (text, colour channels, picture, scope of a
// stream, boolean state), an event count where it means something, the type's symbol, and an
// arrow to the connector or link. It only reads what the engine holds; nothing is triggered.
#include "platform/base/Geometry.h"
#include "platform/mfc/CString.h"

class CConnectorBase;
namespace Gdiplus {
class Graphics;
}

enum class EReadoutKind { None, ValueText, Colour, Bitmap, FloatScope, DoubleScope, BooleanStream };

// The readout of a connector data type (None: only the hover ring).
EReadoutKind ReadoutKindOf(int dataType);

// A stream's latest sample as the scope rows show it: mantissa and exponent (without its "e").
struct SScopeValueText {
  CString mantissa;
  CString exponent;
};
SScopeValueText ScopeValueText(double value);

// One row of the colour readout: "A:", "128", "(0x80)".
struct SColourChannelText {
  CString label;
  CString value;
  CString hex;
};
// Alpha, red, green, blue of an ARGB value.
void ColourChannelTexts(uint32_t argb, SColourChannelText rows[4]);

// The size (pixels) a picture of w x h pixels is shown at, at grid size g: fitted into 15 x 7
// grid units, never above its pixel size at grid size 8.
Gdiplus::SizeF ReadoutPictureSize(int width, int height, float gridSize);

// The lowest and highest finite sample of the first `lanes` lanes of 256 (0 and 0 without one).
void ScopeRange(const double* samples, int lanes, double* lo, double* hi);

class CValueReadout {
 public:
  // box and anchor in client pixels; forLink: the arrow curves to a link's marker.
  CValueReadout(Gdiplus::Graphics* g, float gridSize, CConnectorBase* connector, float opacity,
                const Gdiplus::PointF& anchor, const Gdiplus::RectF& box, bool forLink);
  // Draws the readout; false when the connector's type has none.
  bool Draw();
  // After Draw: the box as shrunk to its content, and the content's rectangle.
  const Gdiplus::RectF& GetBox() const { return m_box; }
  const Gdiplus::RectF& GetContent() const { return m_content; }

 private:
  void DrawValueText();
  void DrawColour();
  void DrawBitmap();
  void DrawScope(bool doubles);
  void DrawBooleanStream();
  void DrawNotProcessed(float width);
  // The box shrunk around content of the size given, which it places; the count row below it.
  void DrawFrame(bool showCount, Gdiplus::SizeF content);
  void DrawArrow();
  uint32_t Faded(uint32_t argb) const;
  bool BoxRightOfAnchor() const { return m_box.X >= m_anchor.X; }

  Gdiplus::Graphics* m_g;
  float m_gs;
  CConnectorBase* m_connector;
  float m_opacity;
  Gdiplus::PointF m_anchor;
  Gdiplus::RectF m_box;
  Gdiplus::RectF m_content;
  bool m_forLink;
};
