/*
 * Answers a pull for the area output by measuring the text, on demand, with inputs pulled under
 * the same trigger id, and keeps the result in a member whose address it hands out. A trigger from
 * the left measures nothing; it is only passed on to the output. Pull and pass each remember their
 * own last id, so forwarding a trigger does not use up the measurement for that id.
 */
#include "views/values/InstTextMeasure.h"

#include <memory>

#include "engine/core/EngineServices.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "platform/base/StringTable.h"
#include "platform/gdiplus/classes/Gdiplus.h"
#include "theme/drawing/DrawingText.h"

CInstMeasureText::CInstMeasureText(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)) {}

void CInstMeasureText::Measure(TriggerId id) {
  IEngineServices* engine = GetEngine();
  if (!engine || !engine->HasSchematicWindow()) return;
  // Cleared after the window check but before the input checks: without a window the previous area
  // stays, while a missing box or an empty text gives a zero area.
  m_measured = AreaValue(0.0f, 0.0f, 0.0f, 0.0f);
  using namespace MeasureTextPins::In;
  CConnectorIn* textIn = GetInput(kText);
  CConnectorIn* boxIn = GetInput(kBox);
  const CString text = textIn ? textIn->GetString(id) : CString();
  const AreaValue* box = boxIn ? boxIn->R2L_GetArea(id) : nullptr;
  if (!box || text.IsEmpty()) return;
  // Copied so that pulling the font and format below cannot alter the layout through the pointer.
  const AreaValue layout = *box;

  // Measuring needs no window pixels: a small screen-resolution bitmap stands in for the
  // window's device context.
  Gdiplus::Bitmap surface(1, 1, Gdiplus::PixelFormat32bppARGB);
  Gdiplus::Graphics g(&surface);
  CConnectorIn* fontIn = GetInput(kFont);
  CConnectorIn* formatIn = GetInput(kFormat);
  const Gdiplus::Font* font = fontIn ? fontIn->R2L_GetFont(id, 1.0f) : nullptr;
  const Gdiplus::StringFormat* format = formatIn ? formatIn->R2L_GetStringFormat(id) : nullptr;
  std::unique_ptr<Gdiplus::Font> ownFont;
  // The fallback is one pixel high and owned here; a font from the input is only borrowed.
  if (!font) {
    ownFont = std::make_unique<Gdiplus::Font>(std::string("Arial Black"), 1.0f, Gdiplus::FontStyleRegular,
                                              Gdiplus::UnitPixel);
    font = ownFont.get();
  }
  std::unique_ptr<Gdiplus::StringFormat> ownFormat;
  if (!format) {
    ownFormat = std::make_unique<Gdiplus::StringFormat>(0, 0);
    // Alignment moves the result as well: a text 40 wide in a box 100 wide starts about 30 from
    // its left edge.
    ownFormat->SetAlignment(Gdiplus::StringAlignmentCenter);
    ownFormat->SetLineAlignment(Gdiplus::StringAlignmentCenter);
    format = ownFormat.get();
  }
  const std::u16string wide = AnsiToWide(text);
  Gdiplus::RectF bounds;
  g.MeasureString(reinterpret_cast<const Gdiplus::WCHAR*>(wide.c_str()), static_cast<int>(wide.size()), font, layout,
                  format, &bounds);
  m_measured = bounds;
}

AreaValue* CInstMeasureText::R2L_GetArea(TriggerId id, int) {
  if (UpdateIfChanged(id, m_lastRequest)) Measure(id);
  return &m_measured;
}

void CInstMeasureText::L2R_TriggerId(TriggerId id, int) {
  if (UpdateIfChanged(id, m_lastPass))
    if (CConnectorOut* out = GetOutputAt(MeasureTextPins::Out::kArea)) out->Trigger(id);
}
