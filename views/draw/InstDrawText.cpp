/*
 * Draws one string into the pixel box of an area. DrawView pulls area and colour first and stops
 * without them, then settles the font and the format, replacing either with a default if none is
 * pulled, and makes a single DrawString call.
 */
#include "views/draw/InstDrawText.h"

#include <memory>
#include <string>

#include "engine/component/ConnectorIn.h"
#include "platform/base/StringTable.h"
#include "platform/gdiplus/classes/Gdiplus.h"
#include "theme/drawing/DrawingText.h"
#include "views/base/ViewDrawing.h"

namespace {
constexpr const char* kDefaultTextFace = "Arial Black";
}  // namespace

CInstDrawText::CInstDrawText(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstViewBase(viewchain::U16(typeId), synth, parent, viewchain::U16(x), viewchain::U16(y)) {}

void CInstDrawText::DrawView(const ViewDrawContext& c) {
  namespace In = DrawTextPins::In;
  const AreaValue* area = GetInput(In::kArea)->R2L_GetArea(c.stamp);
  if (!area) return;
  const Gdiplus::RectF box = viewchain::PixelBox(*area, c);
  const ARGBValue* colour = GetInput(In::kColour)->GetColor(c.stamp);
  if (!colour) return;
  const Gdiplus::SolidBrush brush(viewdraw::ColorOf(*colour));
  const CString text = GetInput(In::kText)->GetString(c.stamp);

  std::unique_ptr<Gdiplus::Font> font;
  if (const Gdiplus::Font* pulled = GetInput(In::kFont)->R2L_GetFont(NewTriggerId(), 1.0f)) {
    Gdiplus::FontFamily family;
    // A GDI+ font has a fixed size, so a new one is built at the paint scale: size 1.5 at scale 10
    // becomes 15. If the family cannot be read, font stays empty and no text is drawn; the default
    // face is for a missing font.
    if (pulled->GetFamily(&family) == Gdiplus::Ok)
      font = std::make_unique<Gdiplus::Font>(&family, pulled->GetSize() * c.scale, pulled->GetStyle(), pulled->GetUnit());
  } else {
    font.reset(CreateFontFromName(kDefaultTextFace, c.scale, Gdiplus::FontStyleRegular));
  }
  if (!font) return;

  // Declared outside the branch because format may point into it until DrawString is done.
  std::unique_ptr<Gdiplus::StringFormat> centred;
  const Gdiplus::StringFormat* format = GetInput(In::kFormat)->R2L_GetStringFormat(NewTriggerId());
  if (!format) {
    centred = std::make_unique<Gdiplus::StringFormat>();
    centred->SetAlignment(Gdiplus::StringAlignmentCenter);
    centred->SetLineAlignment(Gdiplus::StringAlignmentCenter);
    format = centred.get();
  }
  const std::u16string wide = AnsiToWide(text);
  c.graphics->DrawString(wide.c_str(), static_cast<Gdiplus::INT>(wide.size()), font.get(), box,
                         format, &brush);
}
