#pragma once
// The data-acquisition test rig: the I/O rig with one source probe per input, whose value each
// Set replaces (a second link on an input would not be read).
#include <map>
#include <utility>

#include "catalogue/PrimitiveParts.h"
#include "catalogue/PrimitiveSymbol.h"
#include "tests/io/IoTestKit.h"
#include "tests/support/DrawingTestSupport.h"
#include "theme/themes/Theme.h"

class DaqTest : public IoTest {
 public:
  // The label beside a pin (null when the symbol has none there).
  static CGOStdPrimitivePinLabel* PinLabel(CInst* inst, bool input, int index) {
    CConnectorBase* pin = input ? static_cast<CConnectorBase*>(inst->GetInput(index))
                                : static_cast<CConnectorBase*>(inst->GetOutputAt(static_cast<int16_t>(index)));
    const int row = (pin->GetPinY() - 1) / 2 - 1;
    const int id = input ? GOID_StdPrimitiveInputLabel : GOID_StdPrimitiveOutputLabel;
    for (CGraphicsObj* obj : inst->GetSymbol()->m_parts) {
      auto* label = static_cast<CGOStdPrimitivePinLabel*>(obj);
      if (obj->GetId() == id && label->GetRow() == row) return label;
    }
    return nullptr;
  }
  // Draws the component's body alone (its symbol measured with the test fonts first) at (1, 1)
  // and answers the grid rows [first, last) that hold ink; every inked pixel must be in the theme
  // colour of the numbers.
  static std::pair<float, float> InkedRows(CInst* inst) {
    twtest::UseTestFonts();
    const float scale = 8.0f;
    {
      Gdiplus::Bitmap scratch(10, 10, Gdiplus::PixelFormat32bppARGB);
      Gdiplus::Graphics sg(&scratch);
      LayoutStdPrimitiveSymbol(&sg, inst->GetSymbol());
    }
    const Gdiplus::RectF b = inst->GetSymbol()->m_bounds;
    EXPECT_GT(b.Width, 2.0f);
    const int width = static_cast<int>((b.X + b.Width + 2) * scale);
    const int height = static_cast<int>((b.Y + b.Height + 2) * scale);
    Gdiplus::Bitmap bitmap(width, height, Gdiplus::PixelFormat32bppARGB);
    Gdiplus::Graphics g(&bitmap);
    inst->DrawBody(&g, Gdiplus::PointF(1, 1), scale);
    int first = height, last = -1;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        Gdiplus::Color c;
        bitmap.GetPixel(x, y, &c);
        if (c.GetAlpha() == 0) continue;
        // Anti-aliased edges blend the colour with nothing: only its hue is compared.
        EXPECT_TRUE(twtest::ColorNear(c.GetValue() | 0xFF000000u, GetSchematicThemeColour(148) | 0xFF000000u, 16))
            << x << "," << y;
        first = std::min(first, y);
        last = std::max(last, y);
      }
    }
    return {first / scale - 1.0f, (last + 1) / scale - 1.0f};
  }
  static bool Alternate(CInst* inst, bool input, int index) {
    CGOStdPrimitivePinLabel* label = PinLabel(inst, input, index);
    return label && label->IsDisabled();
  }
  Probe* Source(CInst* inst, int i, int type) {
    Probe*& probe = m_sources[{inst, i}];
    if (!probe) probe = Feed(inst, i, type);
    return probe;
  }
  void SetText(CInst* inst, int i, const char* text) { Source(inst, i, CT_String)->text = text; }
  // Sets the value and triggers the input once: a new source's link does that, else a trigger.
  template <typename Setter>
  void Drive(CInst* inst, int i, int type, Setter set) {
    const bool known = m_sources.count({inst, i}) != 0;
    if (known) {
      set(*m_sources[{inst, i}]);
      Fire(inst, i);
      return;
    }
    m_sources[{inst, i}] = Feed(inst, i, type, set);
  }
  void DriveInt(CInst* inst, int i, int32_t v) { Drive(inst, i, CT_Int, [v](Probe& p) { p.number = v; }); }
  void DriveBool(CInst* inst, int i, bool v) { Drive(inst, i, CT_Boolean, [v](Probe& p) { p.flag = v; }); }
  void SetInt(CInst* inst, int i, int32_t v) { Source(inst, i, CT_Int)->number = v; }
  void SetFloat(CInst* inst, int i, float v) { Source(inst, i, CT_Float)->value = v; }
  void SetBool(CInst* inst, int i, bool v) { Source(inst, i, CT_Boolean)->flag = v; }

 private:
  std::map<std::pair<CInst*, int>, Probe*> m_sources;
};
