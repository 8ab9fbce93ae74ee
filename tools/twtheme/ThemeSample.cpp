/*
 * Paints a fixed sample of the theme's drawing helpers and controls into a PNG without a screen.
 * The window's handler draws the helpers in OnPaint, while the controls are created as children of
 * the same window. PaintThemeSample starts the UI loop on a manual clock, builds the window,
 * advances the clock so the tooltip can appear, and takes a snapshot. The tooltip's own snapshot
 * is drawn over that picture before it is saved. Once started, the loop is stopped whether or not
 * the picture was made.
 */
#include "tools/twtheme/ThemeSample.h"

#include <cstdio>
#include <memory>

#include "platform/gdiplus/classes/Graphics.h"
#include "platform/ui/backends/HeadlessInput.h"
#include "platform/ui/window/UiLoop.h"
#include "platform/ui/window/Window.h"
#include "theme/drawing/DrawingImages.h"
#include "theme/drawing/DrawingScopes.h"
#include "theme/drawing/DrawingShapes.h"
#include "theme/drawing/DrawingText.h"
#include "theme/controls/EditStyled.h"
#include "theme/controls/SectionHeader.h"
#include "theme/controls/StaticLink.h"
#include "theme/themes/Theme.h"
#include "theme/themes/ThemeFont.h"
#include "theme/drawing/ThemeLabel.h"
#include "theme/controls/ToolTip.h"

using namespace Gdiplus;

namespace {

constexpr int kWidth = 480, kHeight = 320;
constexpr int kColorBackground = 1;
constexpr int kTooltipText = 611;

// A small picture to fade: four coloured quarters.
std::unique_ptr<Bitmap> MakePicture() {
  auto picture = std::make_unique<Bitmap>(48, 48);
  Graphics g(picture.get());
  const ARGB colours[4] = {0xFFDC0000, 0xFF00A000, 0xFF0080D2, 0xFFD2B400};
  for (int i = 0; i < 4; ++i) {
    SolidBrush brush{Color(colours[i])};
    // i % 2 picks the column and i / 2 the row, so i = 2 lands at (0, 24), the lower left quarter.
    g.FillRectangle(&brush, RectF(static_cast<REAL>(i % 2 * 24), static_cast<REAL>(i / 2 * 24), 24, 24));
  }
  return picture;
}

// The sample window: the drawing helpers painted by its handler, the controls as its children.
class SampleWindow : public IWindowHandler {
 public:
  void OnPaint(Window&, Graphics& graphics, const CRect&) override {
    Graphics& g = graphics;
    g.Clear(Color(GetSchematicThemeValue(kColorBackground).m_argb));
    CGraphicsQualityScope quality(&g, true);

    DrawThemeLabel(&g, "Label at 8", PointF(1, 1), 8, 8);
    DrawThemeLabel(&g, "Label at 16", PointF(0.5f, 2.5f), 8, 16);

    SolidBrush fill{Color(0xFFF0F0F0)};
    Pen outline(Color(0xFF404040), 1.0f);
    FillRoundRect(&g, &fill, RectF(16, 96, 96, 48), 16);
    DrawRoundRect(&g, &outline, RectF(16, 96, 96, 48), 16);
    FillRoundTopRect(&g, &fill, RectF(128, 96, 96, 48), 16);
    DrawRoundTopRect(&g, &outline, RectF(128, 96, 96, 48), 16);

    SolidBrush arrow{Color(0xFF3269C3)};
    const int directions[4] = {ArrowLeft, ArrowUp, ArrowRight, ArrowDown};
    // The arrows are 40 wide and start 52 apart, so the last one spans x 412 to 452 and stays
    // inside the 480 pixel window.
    for (int i = 0; i < 4; ++i)
      FillArrow(&g, &arrow, RectF(256.0f + i * 52.0f, 96, 40, 40), directions[i], 0.65f, 0.35f);

    std::unique_ptr<Font> font(CreateThemeFont(35, 13.0f));
    Pen guide(Color(0x80808080), 1.0f);
    // align is both the alignment passed to DrawTextInRect and the index of its name. The rows
    // start at y 168, 196 and 224, and the last ends at 248, above the section header at 256. The
    // outline drawn around each box shows the edges the text is aligned to.
    for (int align = 0; align < 3; ++align) {
      const RectF box(16, 168.0f + align * 28.0f, 200, 24);
      g.DrawRectangle(&guide, box);
      static const char* const names[3] = {"Near", "Centre", "Far"};
      DrawTextInRect(&g, box, names[align], font.get(), GetUiThemeValue(kTooltipText).m_argb, align, 1, false);
    }

    std::unique_ptr<Bitmap> picture = MakePicture();
    // The three copies differ only in position and the last two arguments. Each is 48 wide and
    // they start 64 apart, which leaves 16 pixels between them.
    DrawImageFaded(&g, picture.get(), 256, 168, 1.0f, 0.0f);
    DrawImageFaded(&g, picture.get(), 320, 168, 0.6f, 0.5f);
    DrawImageFaded(&g, picture.get(), 384, 168, 1.0f, 1.0f);
  }
};

// Runs the window layer's timers up to now + ms on the virtual clock.
void Wait(uint64_t ms) { UiLoop::Instance().AdvanceBy(ms); }

}  // namespace

int PaintThemeSample(const char* pngPath) {
  // A headless window on the UI loop's virtual clock: nothing reaches a screen.
  if (!UiLoop::Instance().StartManual(0)) {
    std::fprintf(stderr, "twtheme: the UI loop is busy\n");
    return 1;
  }
  // The handler is declared before the window is created and outlives it, since the window paints
  // through it until Destroy.
  SampleWindow handler;
  WindowCreateParams params;
  params.title = "twtheme sample";
  params.rect = CRect(0, 0, kWidth, kHeight);
  Window* window = Window::Create(params, &handler);
  // The result stays at failure until the PNG is saved, so a window that could not be created also
  // returns 1.
  int result = 1;
  if (window) {
    // The controls are locals of this block, so they still exist when the window is destroyed at
    // its end.
    CSectionHeader header;
    header.Create("Section header", CRect(16, 256, 216, 272), window, 1);
    CEditStyled edit;
    edit.Create(ES_LEFT | ES_AUTOHSCROLL, CRect(16, 275, 216, 293), window, 2);
    edit.SetBackColor(0xFFFFFFFF);
    edit.m_textColor = 0xFF202020;
    edit.SetStyledFont("Arial", 0, 0);
    edit.SetText("Styled edit with text");
    CStaticLink link;
    link.Create("https://tarnwick.example/", SS_LEFT, CRect(16, 298, 216, 316), window, 3);

    // The tooltip shows as it would for a user: the mouse rests in its area for the show delay.
    CToolTip tip(window);
    tip.CreateForOwner();
    // The point (232, 222) lies inside the area given to Show, 216 to 248 both ways. The mouse has
    // to be there before the clock is advanced.
    HeadlessInput::MouseMove(window, CPoint(232, 222));
    tip.Show("Tooltip title\nThe first body line\nAnd a second one", CRect(216, 216, 248, 248));
    // This moves the virtual clock by 1000 ms and runs the timers due by then, so no real time is
    // spent waiting.
    Wait(1000);

    std::unique_ptr<Bitmap> picture = window->Snapshot();
    // The tooltip is a pop-up of its own: its picture goes where it shows over the window.
    if (picture && tip.GetPopup() && tip.GetPopup()->IsShown()) {
      std::unique_ptr<Bitmap> popup = tip.GetPopup()->Snapshot();
      const CRect at = tip.GetPopup()->GetWindowRect();
      const CPoint origin = window->ClientToScreen(CPoint(0, 0));
      // Both positions are in screen coordinates, and subtracting the client origin gives the
      // place in the picture. With the origin at (100, 50), a pop-up at (332, 290) is drawn at
      // (232, 240). This Graphics ends with the block, before the picture is saved.
      Graphics g(picture.get());
      if (popup) g.DrawImage(popup.get(), static_cast<REAL>(at.left - origin.x), static_cast<REAL>(at.top - origin.y));
    }
    // A missing snapshot and a failed save end in the same message and status.
    if (picture && picture->SavePng(pngPath) == Ok) {
      result = 0;
    } else {
      std::fprintf(stderr, "twtheme: cannot write %s\n", pngPath);
    }
    window->Destroy();
    WindowSystem::Instance().PaintAll();
  }
  UiLoop::Instance().Stop();
  return result;
}
