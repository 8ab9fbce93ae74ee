/*
 * Changes pin labels and draws number columns on a component's symbol. Both label functions find
 * their target through PinLabel, which matches a pin's height to a label row, and they do nothing
 * if the symbol, pin or label is absent. The column is drawn directly and keeps no state.
 */
#include "io/daq/DaqDrawing.h"

#include <memory>

#include "catalogue/PrimitiveParts.h"
#include "catalogue/PrimitiveSymbol.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "engine/component/Inst.h"
#include "theme/drawing/DrawingText.h"
#include "theme/themes/Theme.h"
#include "theme/themes/ThemeFont.h"

namespace {
constexpr int kNumberFontRole = 11;
constexpr int kNumberColour = 148;

// The label beside a pin: a pin at y = 2n + 1 has its label in row n - 1.
CGOStdPrimitivePinLabel* PinLabel(CInst* inst, bool input, int index) {
  CPrimitiveSymbol* symbol = inst->GetSymbol();
  CConnectorBase* pin = input ? static_cast<CConnectorBase*>(inst->GetInput(index))
                              : static_cast<CConnectorBase*>(inst->GetOutputAt(static_cast<int16_t>(index)));
  if (!symbol || !pin) return nullptr;
  // A pin at y = 5 gives (5 - 1) / 2 - 1 = row 1.
  const int row = (pin->GetPinY() - 1) / 2 - 1;
  const int id = input ? GOID_StdPrimitiveInputLabel : GOID_StdPrimitiveOutputLabel;
  for (CGraphicsObj* obj : symbol->m_parts) {
    // The parts list mixes several kinds of object, so the id has to match before the cast to a
    // label.
    if (obj->GetId() != id) continue;
    auto* label = static_cast<CGOStdPrimitivePinLabel*>(obj);
    if (label->GetRow() == row) return label;
  }
  return nullptr;
}
}  // namespace

void MarkPinLabel(CInst* inst, bool input, int index, bool alternate) {
  if (CGOStdPrimitivePinLabel* label = PinLabel(inst, input, index)) label->SetDisabled(alternate);
}

void NamePinLabel(CInst* inst, int output, const CString* text) {
  CGOStdPrimitivePinLabel* label = PinLabel(inst, false, output);
  CPrimitiveSymbol* symbol = inst->GetSymbol();
  if (!label || !symbol) return;
  if (text) {
    label->SetText(*text);
  } else if (output >= 0 && output < static_cast<int>(symbol->m_outputs.size())) {
    label->SetText(symbol->m_outputs[output]->m_label);
  }
}

void DrawNumberColumn(CInst* inst, Gdiplus::Graphics* g, Gdiplus::PointF origin, float scale, float firstY,
                      const std::vector<const char*>& texts) {
  CPrimitiveSymbol* symbol = inst->GetSymbol();
  if (!symbol || !g) return;
  const Gdiplus::RectF& b = symbol->m_bounds;
  std::unique_ptr<Gdiplus::Font> font(CreateThemeFont(kNumberFontRole, 1.1f * scale));
  const uint32_t colour = GetSchematicThemeColour(kNumberColour);
  for (size_t k = 0; k < texts.size(); ++k) {
    // Positions are summed in grid units and scaled last. With firstY 3, the third text starts 7
    // units below the component's position.
    const Gdiplus::RectF box((origin.X + b.X + 1.0f) * scale, (origin.Y + firstY + 2.0f * k) * scale,
                             (b.Width - 2.0f) * scale, 2.0f * scale);
    DrawTextInRect(g, box, CString(texts[k]), font.get(), colour, 1, 1, false);
  }
}
