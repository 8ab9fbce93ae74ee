/*
 * Paints the script component's body: the code, the message pane with its splitter and scroll bar,
 * the buttons and the connector grips. Draw clears the measured content height and fits the frame
 * before the base class draws; DrawBody and DrawConnectors each make a short-lived painter holding
 * the position, scale and halted state. Painting the pane also measures it: the content height
 * goes back into the component's mouse state, where the geometry and the scroll handling read it.
 * Positions are in grid units and become pixels through the scale.
 */
#include "ruby/body/RubyBodyPainter.h"

#include <cmath>
#include <map>
#include <memory>

#include "catalogue/PrimitiveParts.h"
#include "catalogue/PrimitiveSymbol.h"
#include "ruby/component/InstRubyEdit.h"
#include "theme/drawing/DrawingScopes.h"
#include "theme/drawing/DrawingShapes.h"
#include "theme/drawing/DrawingText.h"
#include "theme/themes/Theme.h"
#include "theme/themes/ThemeFont.h"

namespace {

// Theme entries of the body, Enabled and Disabled.
struct SBodyColourPair {
  int enabled;
  int disabled;
};
// A single entry, not a pair: the code background is the same whether the component runs or is
// halted.
constexpr int kBodyCodeBackground = 424;
// In each pair of this table the disabled entry lies 27 above the enabled one, as with 208 and
// 235.
constexpr SBodyColourPair kBodyPaneBackground{208, 235};
constexpr SBodyColourPair kBodySplitter{213, 240};
constexpr SBodyColourPair kBodySplitterActive{215, 242};
constexpr SBodyColourPair kBodySplitterHandle{214, 241};
constexpr SBodyColourPair kBodySplitterHandleActive{216, 243};
constexpr SBodyColourPair kBodyStatusText{217, 244};
constexpr SBodyColourPair kBodyErrorText{218, 245};
constexpr SBodyColourPair kBodyOutputText{219, 246};
constexpr SBodyColourPair kBodySeparator{220, 247};
constexpr SBodyColourPair kBodyWatchName{221, 248};
constexpr SBodyColourPair kBodyWatchEquals{222, 249};
constexpr SBodyColourPair kBodyWatchValue{223, 250};
constexpr SBodyColourPair kBodyOnOffBackground{224, 251};
constexpr SBodyColourPair kBodyOnOffText{225, 252};
constexpr SBodyColourPair kBodyGripBackground{226, 253};
constexpr SBodyColourPair kBodyGripBorder{227, 254};
constexpr SBodyColourPair kBodyGripForeground{228, 255};
constexpr SBodyColourPair kBodyGripActiveBackground{229, 256};
constexpr SBodyColourPair kBodyGripActiveBorder{230, 257};
constexpr SBodyColourPair kBodyGripActiveForeground{231, 258};
constexpr SBodyColourPair kBodySnippetBackground{232, 259};
constexpr SBodyColourPair kBodySnippetIcon{233, 260};
constexpr SBodyColourPair kBodyScrollbar{209, 236};
constexpr SBodyColourPair kBodyScrollbarActive{210, 237};
// The scroll arrows also have one entry each and do not change when the component is halted.
constexpr int kBodyScrollUp = 261;
constexpr int kBodyScrollDown = 262;

// Text roles of the body's texts.
constexpr int kBodyRoleOnOff = 41;
constexpr int kBodyRoleError = 42;
constexpr int kBodyRoleOutput = 43;
constexpr int kBodyRoleStatus = 44;
constexpr int kBodyRoleWatchName = 45;
constexpr int kBodyRoleWatchEquals = 46;
constexpr int kBodyRoleWatchValue = 47;

// Pane texts are 1.3 grid units high; a watch name wider than 10 units puts its value below it.
constexpr float kBodyPaneTextSize = 1.3f;
constexpr float kBodyWideWatchName = 10.0f;

// Styles of the body's frame part: running and halted.
constexpr int kBodyFrameStyleRunning = 4;
constexpr int kBodyFrameStyleHalted = 5;

// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
int PainterNearest(float v) { return static_cast<int>(std::lround(v)); }

}  // namespace

Gdiplus::ARGB RubyThemeColour(int id) { return GetSchematicThemeValue(id).m_argb; }

// The halted state is read once here, so everything this painter draws uses one colour set. The
// component and graphics pointers are borrowed and must outlive the painter.
CRubyBodyPainter::CRubyBodyPainter(CInstRubyEdit* component, Gdiplus::Graphics* g, Gdiplus::PointF position,
                                   float scale)
    : m_c(component), m_g(g), m_p(position), m_s(scale), m_halted(component->IsHalted()) {}

Gdiplus::RectF CRubyBodyPainter::Pixels(const Gdiplus::RectF& zone) const {
  return PlaceRubyZone(zone, m_p, m_s, Gdiplus::PointF());
}

void CRubyBodyPainter::FillCrisp(const Gdiplus::RectF& rect, Gdiplus::ARGB colour) {
  // The scope object lasts until the function returns, so it covers this fill and not the caller's
  // later drawing.
  CCrispGraphicsScope crisp(m_g, true);
  const Gdiplus::SolidBrush brush{Gdiplus::Color(colour)};
  m_g->FillRectangle(&brush, rect);
}

// Reads m_halted, so it works only inside the painter's own methods; it is undefined again after
// the last of them.
#define TW_RUBY_COLOUR(pair) RubyThemeColour(m_halted ? (pair).disabled : (pair).enabled)

void CRubyBodyPainter::DrawCode() {
  const Gdiplus::RectF area = Pixels(m_c->GetBodyGeometry().CodeArea());
  FillCrisp(area, RubyThemeColour(kBodyCodeBackground));
  const int x = PainterNearest(area.X), y = PainterNearest(area.Y), w = PainterNearest(area.Width), h = PainterNearest(area.Height);
  CRubyEditorOwner& owner = m_c->EditorOwner();
  owner.SyncViewEditor();
  // The text rectangle is one pixel inside the rounded area on each side: x 80 and width 160 give
  // 81 to 239, which leaves a rim of background.
  owner.ViewEditor().DrawWithoutWindow(*m_g, CRect(x + 1, y + 1, x + w - 1, y + h - 1), m_s);
}

void CRubyBodyPainter::DrawScrollArrows() {
  const SRubyBodyGeometry geo = m_c->GetBodyGeometry();
  CMultiLineEditor& view = m_c->EditorOwner().ViewEditor();
  const float a = 0.8f * m_s;
  // At position 5, width 10 and scale 8 the arrow's left edge is 14.7 * 8 = 117.6 pixels, and its
  // side is 6.4.
  const float l = (m_p.X + geo.width - 0.3f) * m_s;
  // Each arrow appears only when there are rows hidden in its direction, so code that fits shows
  // neither.
  if (view.GetTopRow() > 0) {
    const float t = (m_p.Y + 0.5f) * m_s;
    const Gdiplus::PointF up[3] = {{l, t + a}, {l + a, t + a}, {l + 0.4f * m_s, t}};
    const Gdiplus::SolidBrush brush{Gdiplus::Color(RubyThemeColour(kBodyScrollUp))};
    m_g->FillPolygon(&brush, up, 3);
  }
  if (view.HasLinesBelow()) {
    // Measured up from the pane's top edge: 1.3 units less the arrow's height of 0.8 leaves a gap
    // of 0.5 below the tip, the same as above the upper arrow.
    const float u = (m_p.Y + geo.height - geo.PaneHeight() - 1.3f) * m_s;
    const Gdiplus::PointF down[3] = {{l, u}, {l + a, u}, {l + 0.4f * m_s, u + a}};
    const Gdiplus::SolidBrush brush{Gdiplus::Color(RubyThemeColour(kBodyScrollDown))};
    m_g->FillPolygon(&brush, down, 3);
  }
}

void CRubyBodyPainter::FillPane() { FillCrisp(Pixels(m_c->GetBodyGeometry().Pane()), TW_RUBY_COLOUR(kBodyPaneBackground)); }

void CRubyBodyPainter::DrawSplitter() {
  const SRubyBodyGeometry geo = m_c->GetBodyGeometry();
  const bool active = m_c->GetBodyMouseState().splitterDrag;
  FillCrisp(Pixels(geo.Splitter()), active ? TW_RUBY_COLOUR(kBodySplitterActive) : TW_RUBY_COLOUR(kBodySplitter));
  CCrispGraphicsScope crisp(m_g, true);
  const Gdiplus::SolidBrush handle{
      Gdiplus::Color(active ? TW_RUBY_COLOUR(kBodySplitterHandleActive) : TW_RUBY_COLOUR(kBodySplitterHandle))};
  // Seven dots of 0.125 at steps of 0.25 span 6 * 0.25 + 0.125 = 1.625 units. Taking off half of
  // that, 0.8125, centres the row on 1 + width / 2; at width 10 it starts at 5.1875.
  const float left = 1.0f + geo.width / 2.0f - 0.8125f, top = geo.height - geo.PaneHeight() + 0.1875f;
  for (int k = 0; k < 7; ++k)
    m_g->FillRectangle(&handle, Pixels(Gdiplus::RectF(left + 0.25f * static_cast<float>(k), top, 0.125f, 0.125f)));
}

void CRubyBodyPainter::DrawConnectorGrip(bool outputs) {
  const SRubyBodyGeometry geo = m_c->GetBodyGeometry();
  const Gdiplus::RectF rect = Pixels(outputs ? geo.OutputGrip() : geo.InputGrip());
  const SRubyBodyMouseState& mouse = m_c->GetBodyMouseState();
  const bool active = outputs ? mouse.outputGripDrag : mouse.inputGripDrag;
  const Gdiplus::ARGB background = active ? TW_RUBY_COLOUR(kBodyGripActiveBackground) : TW_RUBY_COLOUR(kBodyGripBackground);
  const Gdiplus::ARGB border = active ? TW_RUBY_COLOUR(kBodyGripActiveBorder) : TW_RUBY_COLOUR(kBodyGripBorder);
  const Gdiplus::ARGB foreground = active ? TW_RUBY_COLOUR(kBodyGripActiveForeground) : TW_RUBY_COLOUR(kBodyGripForeground);
  // An eighth of a grid unit, which is one pixel at scale 8. The border, the dots and their
  // spacing are multiples of it, so the grip keeps its proportions at other scales.
  const float p = m_s / 8.0f;
  const Gdiplus::RectF box(rect.X, rect.Y, rect.Width - p, rect.Height - 2.0f * p);
  const Gdiplus::SolidBrush fill{Gdiplus::Color(background)};
  m_g->FillRectangle(&fill, box);
  const Gdiplus::Pen pen(Gdiplus::Color(border), p);
  m_g->DrawRectangle(&pen, box);
  const Gdiplus::SolidBrush dots{Gdiplus::Color(foreground)};
  // Two rows of three square dots, each one p wide with a gap of one p between them.
  for (float dy : {1.5f, 3.5f})
    for (float dx : {1.5f, 3.5f, 5.5f})
      m_g->FillRectangle(&dots, Gdiplus::RectF(rect.X + dx * p, rect.Y + dy * p, p, p));
}

void CRubyBodyPainter::DrawOnOffButton() {
  const SRubyBodyGeometry geo = m_c->GetBodyGeometry();
  const float b = geo.ButtonHeight();
  // Leaves out the button when there is no height for it; the negated test also catches NaN.
  if (!(b > 0.0f)) return;
  // The shape reaches one pixel past the zone on each side, hence the -1 here and the +2 in the
  // sizes below.
  const float x = (m_p.X + geo.width - 2.0f) * m_s - 1.0f, y = (m_p.Y + geo.height - b) * m_s - 1.0f;
  const float w = 3.0f * m_s + 2.0f, h = b * m_s + 2.0f, d = b * m_s + 2.0f;
  Gdiplus::GraphicsPath path;
  path.AddLine(x, y + h, x + w, y + h);
  path.AddLine(x + w, y + h, x + w, y);
  path.AddLine(x + w, y, x + d / 2.0f, y);
  // Only the top left corner is round. The arc starts at the top of its circle, 270 degrees, and
  // turns back 90 degrees to the left side; closing the figure then draws the straight left edge
  // down to the start.
  path.AddArc(x, y, d, d, 270.0f, -90.0f);
  path.CloseFigure();
  const Gdiplus::SolidBrush brush{Gdiplus::Color(TW_RUBY_COLOUR(kBodyOnOffBackground))};
  m_g->FillPath(&brush, &path);
  CGraphicsQualityScope quality(m_g, true);
  // The text follows the button's height up to 1.1 units: a button 0.5 high gets size 0.5, one 2
  // high still gets 1.1.
  std::unique_ptr<Gdiplus::Font> font(CreateThemeFont(kBodyRoleOnOff, std::min(b, 1.1f) * m_s));
  const Gdiplus::RectF box((m_p.X + geo.width - 2.0f + 0.125f) * m_s, (m_p.Y + geo.height - b) * m_s, 3.0f * m_s,
                           b * m_s);
  DrawTextInRect(m_g, box, m_halted ? "OFF" : "ON", font.get(), TW_RUBY_COLOUR(kBodyOnOffText), 1, 1, false);
}

void CRubyBodyPainter::DrawSnippetButton() {
  const SRubyBodyGeometry geo = m_c->GetBodyGeometry();
  const float left = (m_p.X + geo.width - 2.1f) * m_s, top = m_p.Y * m_s, side = 1.6f * m_s;
  const Gdiplus::RectF rect(left - 1.0f, top - 1.0f, side + 2.0f, side + 2.0f);
  const Gdiplus::SolidBrush fill{Gdiplus::Color(TW_RUBY_COLOUR(kBodySnippetBackground))};
  // Rounded below only: the upper half is filled square over the rounded shape.
  FillRoundRect(m_g, &fill, rect, rect.Width);
  m_g->FillRectangle(&fill, Gdiplus::RectF(rect.X, rect.Y, rect.Width, rect.Height / 2.0f));
  const float cx = left + side / 2.0f, cy = top + side / 2.0f, arm = 0.4f * m_s, t = m_s / 8.0f;
  // The twelve corners run clockwise from the top left of the upper arm. At scale 8 the arms reach
  // 3.2 pixels from the centre and are 2 pixels thick.
  const Gdiplus::PointF plus[12] = {{cx - t, cy - arm}, {cx + t, cy - arm}, {cx + t, cy - t}, {cx + arm, cy - t},
                                    {cx + arm, cy + t}, {cx + t, cy + t},   {cx + t, cy + arm}, {cx - t, cy + arm},
                                    {cx - t, cy + t},   {cx - arm, cy + t}, {cx - arm, cy - t}, {cx - t, cy - t}};
  Gdiplus::GraphicsPath path;
  path.AddLines(plus, 12);
  path.CloseFigure();
  const Gdiplus::Pen pen(Gdiplus::Color(TW_RUBY_COLOUR(kBodySnippetIcon)), 1.0f);
  m_g->DrawPath(&pen, &path);
}

// Stacks the texts downwards from y = 0 and then derives the scroll bar from the height reached.
// An error hides the output text, while the watch table follows either of them.
void CRubyBodyPainter::DrawMessagePane() {
  const SRubyBodyGeometry geo = m_c->GetBodyGeometry();
  const Gdiplus::RectF rect = Pixels(geo.Pane());
  const CString error = m_c->GetErrorText();
  const CString watchText = m_c->GetWatchText();
  const std::map<CString, CString> watch = m_c->GetWatchTable();
  // A reference to the component's own state, not a copy: the content height and scroll reset
  // written below must outlast this painter.
  SRubyBodyMouseState& mouse = m_c->m_body;
  const float size = kBodyPaneTextSize * m_s;
  // With nothing to report, one centred status line is drawn and the function returns without
  // measuring, so the content height stays at the 0 that Draw set and no scroll bar appears.
  if (error.IsEmpty() && watchText.IsEmpty() && watch.empty()) {
    std::unique_ptr<Gdiplus::Font> font(CreateThemeFont(kBodyRoleStatus, size));
    DrawTextInRect(m_g, rect, m_halted ? "Ruby Interpreter OFF" : "No Errors Found", font.get(),
                   TW_RUBY_COLOUR(kBodyStatusText), 1, 1, true);
    return;
  }
  const float pad = 0.25f * m_s;
  const float left = rect.X + pad, top = rect.Y + pad, width = rect.Width - 2.0f * pad;
  // The scroll offset is kept in grid units and turned into pixels only here, so it stays valid
  // when the zoom changes.
  const float shift = mouse.scroll * m_s;
  float y = 0.0f;
  {
    CGraphicsQualityScope quality(m_g, true);
    // Keeps scrolled text from spilling over the code or the splitter. The clip ends with this
    // block, before the scroll bar is drawn.
    CClipScope clip(m_g, rect, Gdiplus::CombineModeIntersect);
    // Draws a text at an x offset and the running y, in a box of its measured height.
    auto text = [&](const CString& s, const Gdiplus::Font* font, Gdiplus::ARGB colour, float dx, float w,
                    float boxHeight) {
      const Gdiplus::RectF measured = MeasureText(m_g, s, font, w);
      // A negative boxHeight asks for the measured height. The measured box is returned and y is
      // left alone, so the caller decides whether the next text goes beside or below.
      const float h = boxHeight >= 0.0f ? boxHeight : measured.Height;
      DrawTextInRect(m_g, Gdiplus::RectF(left + dx, top + y - shift, w, h), s, font, colour, 0, 0, true);
      return measured;
    };
    bool drewText = false;
    if (!error.IsEmpty()) {
      std::unique_ptr<Gdiplus::Font> font(CreateThemeFont(kBodyRoleError, size));
      y += text(error, font.get(), TW_RUBY_COLOUR(kBodyErrorText), 0.0f, width, -1.0f).Height;
      drewText = true;
    } else if (!watchText.IsEmpty()) {
      std::unique_ptr<Gdiplus::Font> font(CreateThemeFont(kBodyRoleOutput, size));
      y += text(watchText, font.get(), TW_RUBY_COLOUR(kBodyOutputText), 0.0f, width, -1.0f).Height;
      drewText = true;
    }
    if (!watch.empty()) {
      if (drewText) {
        y += 0.1f * m_s;
        CCrispGraphicsScope crisp(m_g, true);
        const Gdiplus::Pen pen(Gdiplus::Color(TW_RUBY_COLOUR(kBodySeparator)), 0.125f * m_s);
        m_g->DrawLine(&pen, left, top + y - shift, left + width, top + y - shift);
        y += 0.1f * m_s;
      }
      std::unique_ptr<Gdiplus::Font> nameFont(CreateThemeFont(kBodyRoleWatchName, size));
      std::unique_ptr<Gdiplus::Font> equalsFont(CreateThemeFont(kBodyRoleWatchEquals, size));
      std::unique_ptr<Gdiplus::Font> valueFont(CreateThemeFont(kBodyRoleWatchValue, size));
      // The map is ordered by its keys, so the watches are listed by name and not in the order
      // they were set.
      for (const auto& [name, value] : watch) {
        const Gdiplus::RectF nameBox = text(name, nameFont.get(), TW_RUBY_COLOUR(kBodyWatchName), 0.0f, width, -1.0f);
        float k = nameBox.Width;
        // At scale 8 the limit is 80 pixels: a name 30 wide has its value beside it from x = 30,
        // while one 90 wide sends the value to the next row at x = 0.
        if (k > kBodyWideWatchName * m_s) {
          k = 0.0f;
          y += nameBox.Height;
        }
        const float e =
            text("= ", equalsFont.get(), TW_RUBY_COLOUR(kBodyWatchEquals), k, width - k, nameBox.Height).Width;
        // Only the value's height moves y on, so a value wrapped over several lines pushes the
        // next watch down by all of them.
        y += text(value, valueFont.get(), TW_RUBY_COLOUR(kBodyWatchValue), k + e, width - k - e, -1.0f).Height;
      }
    }
  }
  // Back to grid units, with both paddings and half a unit to spare: at scale 8 the padding is 2
  // pixels, so y = 60 gives (4 + 60) / 8 + 0.5 = 8.5.
  mouse.content = y > 0.0f ? (2.0f * pad + y) / m_s + 0.5f : 0.0f;
  const float p = geo.PaneHeight();
  // Being strictly greater also keeps the divisor content - p positive in the thumb's position.
  if (mouse.content > p) {
    const float track = rect.Height - 2.25f * m_s;
    // The thumb's share of the track is the visible share of the content. For a pane of 4 units
    // and 32 pixels at scale 8 with content 10, the track is 14 and the thumb 5.6; at the largest
    // scroll, 6, it is offset by 8.4 and so ends at the track's end.
    const float thumb = track * p / mouse.content;
    const Gdiplus::RectF bar(rect.X + rect.Width - 1.25f * m_s,
                             rect.Y + (track - thumb) * mouse.scroll / (mouse.content - p), m_s, thumb);
    const Gdiplus::SolidBrush brush{
        Gdiplus::Color(mouse.scrollDrag ? TW_RUBY_COLOUR(kBodyScrollbarActive) : TW_RUBY_COLOUR(kBodyScrollbar))};
    FillRoundRect(m_g, &brush, bar, std::min(bar.Width, bar.Height));
  }
  // If the texts have shrunk to less than the current offset, the next paint starts from the top
  // again.
  if (mouse.scroll > mouse.content) mouse.scroll = 0.0f;
}

#undef TW_RUBY_COLOUR

// --- The component's drawing operations -------------------------------------------------------------

float CInstRubyEdit::GetPaneHeight() const { return GetBodyGeometry().PaneHeight(); }

// A snapshot built on each call. Code that changes the pane height or the connectors must ask
// again, and the content height in it comes from the latest painting.
SRubyBodyGeometry CInstRubyEdit::GetBodyGeometry() const {
  SRubyBodyGeometry geo;
  geo.width = m_width;
  geo.height = m_height;
  geo.inputs = GetInputCount();
  geo.outputs = GetOutputCount();
  geo.paneField = m_paneHeight;
  geo.content = m_body.content;
  geo.scroll = m_body.scroll;
  return geo;
}

void CInstRubyEdit::Draw(Gdiplus::Graphics* g, Gdiplus::PointF origin, float scale, const Gdiplus::RectF* clip) {
  m_body.content = 0.0f;  // the pane sets it again
  if (CPrimitiveSymbol* symbol = GetSymbol())
    if (auto* frame = dynamic_cast<CGOKindPart*>(symbol->FindGraphicsObj(GOID_EditPrimitiveBackground))) {
      // The frame is 2 units wider and 0.8 higher than the body: a body of 10 by 6 gives 12 by
      // 6.8, starting 0.4 above it. It is set before the base class draws, so the new size and
      // style show in this same pass.
      frame->SetRect(Gdiplus::RectF(0.0f, -0.4f, m_width + 2.0f, m_height + 0.8f));
      frame->SetKind(m_halted ? kBodyFrameStyleHalted : kBodyFrameStyleRunning);
    }
  CInst::Draw(g, origin, scale, clip);
}

void CInstRubyEdit::DrawBody(Gdiplus::Graphics* g, Gdiplus::PointF origin, float scale) {
  if (!g) return;
  CRubyBodyPainter painter(this, g, origin, scale);
  // The order is the layering: the pane's fill must come before its texts, which it would
  // otherwise cover, and the ON/OFF button comes after them to stay on top.
  painter.DrawCode();
  const SRubyBodyGeometry geo = GetBodyGeometry();
  if (GetSynth() && geo.height > 2.0f) painter.DrawScrollArrows();
  if (geo.HasPane()) {
    painter.FillPane();
    painter.DrawSplitter();
    painter.DrawMessagePane();
    painter.DrawOnOffButton();
  }
  // The button is left out while the in-place editor is open, and on bodies of 2 units or less,
  // where a press would not reach it either.
  if (!m_editorOwner.IsInPlaceOpen() && geo.height > 2.0f) painter.DrawSnippetButton();
}

void CInstRubyEdit::DrawConnectors(Gdiplus::Graphics* g, Gdiplus::PointF origin, float scale, bool shadowPass) {
  CInst::DrawConnectors(g, origin, scale, shadowPass);
  // The grips come after the base class's connectors, so they lie over them, and they are left out
  // of the shadow pass and of bodies without a pane.
  if (!g || shadowPass || !GetBodyGeometry().HasPane()) return;
  CRubyBodyPainter painter(this, g, origin, scale);
  painter.DrawConnectorGrip(false);
  painter.DrawConnectorGrip(true);
}
