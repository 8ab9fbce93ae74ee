#include "plugin/classes/DrawingLayer.h"

#include <memory>

#include "catalogue/ConnectorSymbol.h"
#include "catalogue/TextMeasurer.h"
#include "engine/moduletypes/WirelessDrawing.h"
#include "platform/gdiplus/classes/Font.h"
#include "platform/gdiplus/classes/Graphics.h"
#include "platform/gdiplus/classes/Image.h"
#include "platform/gdiplus/classes/StringFormat.h"
#include "platform/mfc/CString.h"
#include "plugin/base/Folders.h"
#include "theme/themes/GdiplusStart.h"
#include "theme/themes/Theme.h"
#include "theme/themes/ThemeFont.h"
#include "theme/themes/ThemeFontCache.h"

namespace {

// Measures symbol texts with the theme font of their role on a small bitmap, as the symbol table
// is built once per process.
class CThemeTextMeasurer : public ITextMeasurer {
 public:
  Gdiplus::Graphics* CreateMeasureGraphics() override {
    auto bitmap = std::make_unique<Gdiplus::Bitmap>(10, 10);
    auto* g = new Gdiplus::Graphics(bitmap.get());
    if (!bitmap->Native() || !g->Native()) {
      delete g;
      return nullptr;
    }
    m_bitmap = std::move(bitmap);
    return g;
  }
  void DeleteMeasureGraphics(Gdiplus::Graphics* g) override {
    delete g;
    m_bitmap.reset();
  }
  Gdiplus::SizeF MeasureText(Gdiplus::Graphics* g, const CString& text, int fontRole, float fontPixels,
                             float maxWidth) override {
    // The shared font of the role: the table measures thousands of texts in a few fonts.
    const std::shared_ptr<Gdiplus::Font> font = GetThemeFont(fontRole, fontPixels);
    if (!g || !font || !font->IsAvailable()) return Gdiplus::SizeF(0, 0);
    Gdiplus::RectF bounds;
    const Gdiplus::RectF layout(0, 0, maxWidth, 1000.0f);
    if (g->MeasureString(Cp1252ToUtf8(text.str()), font.get(), layout, nullptr, &bounds) != Gdiplus::Ok)
      return Gdiplus::SizeF(0, 0);
    return Gdiplus::SizeF(bounds.Width, bounds.Height);
  }

 private:
  std::unique_ptr<Gdiplus::Bitmap> m_bitmap;
};

}  // namespace

void StartDrawingLayer() {
  SetThemeAppDataFolder(GetAppDataFolder());
  // Fontconfig and GDI+ start with the first drawing (an editor opening, a text measured), not
  // while a host scans the plug-in.
  StartGdiplusOnFirstDrawing();
  SetConnectorThemeColourLookup(&GetSchematicThemeColour);
  SetWirelessThemeLookup(&GetSchematicThemeColour);
  static CThemeTextMeasurer measurer;
  if (!GetTextMeasurer()) SetTextMeasurer(&measurer);
}
