// The value readout: its box, the content of each kind and the arrow. Sizes are grid units times
// the grid size; fonts, pens and brushes live for one drawing.
#include "editor/input/ConnectorReadout.h"

#include <algorithm>
#include <cinttypes>
#include <cstdarg>
#include <cmath>
#include <cstdio>
#include <memory>

#include "catalogue/ConnectorDataType.h"
#include "catalogue/ConnectorSymbol.h"
#include "engine/component/ConnectorBase.h"
#include "platform/gdiplus/classes/Brush.h"
#include "platform/gdiplus/classes/Gdiplus.h"
#include "platform/gdiplus/classes/Pen.h"
#include "theme/drawing/DrawingMath.h"
#include "theme/drawing/DrawingScopes.h"
#include "theme/drawing/DrawingShapes.h"
#include "theme/drawing/DrawingText.h"
#include "theme/themes/Theme.h"
#include "theme/themes/ThemeFont.h"

using Gdiplus::PointF;
using Gdiplus::RectF;
using Gdiplus::SizeF;

namespace {

// Paints one value beside its anchor in two stages. Draw picks a kind from the connector's data
// type, and that kind's method works out how large its content is and hands the size to DrawFrame.
// DrawFrame shrinks m_box around it, paints the box and sets m_content, so the value can be
// painted only after that call. DrawArrow comes last because it starts at the side of the shrunken
// box. The free functions hold the arithmetic and text splitting and touch no drawing state.
constexpr int kReadoutColourBorder = 775, kReadoutColourLabel = 776, kReadoutColourValue = 777,
              kReadoutColourHex = 778, kReadoutBitmapSize = 779, kReadoutBitmapNone = 780,
              kReadoutScopeBackground = 781, kReadoutScopeBorder = 782, kReadoutScopeTrace1 = 783,
              kReadoutExponent = 787, kReadoutNoExponent = 788, kReadoutNotProcessed = 789,
              kReadoutBoolValue = 790;
constexpr int kReadoutValueFont = 38, kReadoutCountFont = 39;
constexpr float kReadoutFontSize = 1.375f;
// Stream samples lie lane after lane: frame j of a lane is at lane * 256 + j.
constexpr int kScopeFrames = 256, kScopeLanes = 4;
constexpr Gdiplus::ARGB kCheckerGrey = 0xFFD3D3D3, kCheckerWhite = 0xFFFFFFFF;

uint32_t ReadoutTheme(int id) { return GetSchematicThemeValue(id).m_argb; }

// Arguments go straight to a printf-style formatter, so their types must match the format; the
// 64-bit event counts use PRIu64 for that reason.
template <typename... Args>
CString ReadoutFormat(const char* format, Args... args) {
  CString text;
  text.Format(format, args...);
  return text;
}

SizeF SizeOf(const RectF& r) { return SizeF(r.Width, r.Height); }

}  // namespace

// The plain-value group is tested before the switch, so a type in it reads as text even if a case
// below names it. A negative type skips the test, since the cast would turn it into a huge
// unsigned number, and ends as None.
EReadoutKind ReadoutKindOf(int dataType) {
  if (dataType >= 0 && ConnectorTypeInGroup(static_cast<unsigned>(dataType), CTG_PlainValues2))
    return EReadoutKind::ValueText;
  switch (dataType) {
    case CT_Colour:
      return EReadoutKind::Colour;
    case CT_Bitmap:
      return EReadoutKind::Bitmap;
    case CT_Mono:
    case CT_Mono4:
      return EReadoutKind::FloatScope;
    case CT_MonoDouble:
    case CT_Mono4Double:
      return EReadoutKind::DoubleScope;
    case CT_MonoBoolean:
      return EReadoutKind::BooleanStream;
    default:
      return EReadoutKind::None;
  }
}

// Values from a hundredth up to ten thousand read plainly; the rest in scientific form, whose
// exponent is split off. Infinities and NaN have no exponent and read as printf gives them.
SScopeValueText ScopeValueText(double value) {
  const double a = std::fabs(value);
  // 0.5 gives "0.50000" with the exponent "+000", which DrawScope recognises by its zeros and
  // paints in a different colour. NaN fails both comparisons and falls through to the scientific
  // form.
  if (a >= 0.01 && a < 10000.0) return {ReadoutFormat("%.05f", value), CString("+000")};
  const CString text = ReadoutFormat("%.05e", value);
  const int e = text.Find('e');
  // Without an "e" there is nothing to split, so the whole text becomes the mantissa, and the
  // empty exponent tells DrawScope to leave that column blank.
  if (e < 0) return {text, CString()};
  return {text.Left(e), text.Mid(e + 1)};
}

void ColourChannelTexts(uint32_t argb, SColourChannelText rows[4]) {
  static const char* const kLabels[4] = {"A", "R", "G", "B"};
  for (int k = 0; k < 4; ++k) {
    // The highest byte comes first: 0x80FF0010 gives A 128 (0x80), R 255 (0xFF), G 0 (0x00) and B
    // 16 (0x10).
    const int byte = static_cast<int>((argb >> (8 * (3 - k))) & 0xFFu);
    rows[k] = {ReadoutFormat("%s:", kLabels[k]), ReadoutFormat("%d", byte), ReadoutFormat("(0x%02X)", byte)};
  }
}

SizeF ReadoutPictureSize(int width, int height, float g) {
  // Zero or negative sizes return before the divisions below.
  if (width <= 0 || height <= 0) return SizeF(0, 0);
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  // The 15 x 7 area relatively wider than the picture: its height decides.
  float scale = 15.0f / 7.0f > w / h ? 7.0f * g / h : 15.0f * g / w;
  // At grid size 8 this limits the scale to 1. A 300 x 100 picture is limited by width, 15 * 8 /
  // 300 = 0.4, and shows at 120 x 40; a 32 x 32 one would reach 1.75 but stays 32 x 32. At grid
  // size 16 the limit is 2.
  scale = std::min(scale, g / 8.0f);
  return SizeF(w * scale, h * scale);
}

void ScopeRange(const double* samples, int lanes, double* lo, double* hi) {
  bool any = false;
  *lo = *hi = 0.0;
  for (int i = 0; i < lanes * kScopeFrames; ++i) {
    const double v = samples[i];
    // One infinite sample would otherwise stretch the range until the finite part of the trace was
    // flat.
    if (!std::isfinite(v)) continue;
    // The first finite sample sets both ends, so the starting zeros don't pull the range towards 0
    // when all samples lie above or below it.
    if (!any || v < *lo) *lo = v;
    if (!any || v > *hi) *hi = v;
    any = true;
  }
}

// --- The readout ------------------------------------------------------------------------------

CValueReadout::CValueReadout(Gdiplus::Graphics* g, float gridSize, CConnectorBase* connector, float opacity,
                             const PointF& anchor, const RectF& box, bool forLink)
    : m_g(g), m_gs(gridSize), m_connector(connector), m_opacity(opacity), m_anchor(anchor), m_box(box),
      m_forLink(forLink) {}

uint32_t CValueReadout::Faded(uint32_t argb) const {
  // Scales the alpha the colour already has and keeps its RGB: 0xFF at opacity 0.5 becomes 127.
  // The clamp keeps the product within a byte before it is shifted back.
  const float a = static_cast<float>(argb >> 24) * std::clamp(m_opacity, 0.0f, 1.0f);
  return (static_cast<uint32_t>(a) << 24) | (argb & 0x00FFFFFFu);
}

bool CValueReadout::Draw() {
  if (!m_g || !m_connector) return false;
  const EReadoutKind kind = ReadoutKindOf(m_connector->GetDataType());
  // Types without a readout leave before anything is painted, with m_box still as passed in.
  if (kind == EReadoutKind::None) return false;
  CGraphicsQualityScope quality(m_g, false);
  switch (kind) {
    case EReadoutKind::ValueText:
      DrawValueText();
      break;
    case EReadoutKind::Colour:
      DrawColour();
      break;
    case EReadoutKind::Bitmap:
      DrawBitmap();
      break;
    case EReadoutKind::FloatScope:
      DrawScope(false);
      break;
    case EReadoutKind::DoubleScope:
      DrawScope(true);
      break;
    default:
      DrawBooleanStream();
      break;
  }
  // Uses the box as DrawFrame left it, so it must follow the switch.
  DrawArrow();
  return true;
}

// On entry m_box is the largest area allowed; on return it is the painted box. Call it once per
// drawing, and take measurements that depend on the full width before it.
void CValueReadout::DrawFrame(bool showCount, SizeF content) {
  const float g = m_gs, pad = 0.33f * g, symbolColumn = 2.75f * g;
  CString countText;
  SizeF countRow(0, 0);
  std::unique_ptr<Gdiplus::Font> countFont;
  if (showCount) {
    countText = ReadoutFormat("%" PRIu64, m_connector->GetEventCount());
    countFont.reset(CreateThemeFont(kReadoutCountFont, kReadoutFontSize * g));
    const SizeF measured = SizeOf(MeasureText(m_g, countText, countFont.get(), m_box.Width - symbolColumn - 2 * pad - g));
    // The extra grid unit of width is room for the event glyph left of the number.
    countRow = SizeF(measured.Width + g, measured.Height);
  }
  const bool right = BoxRightOfAnchor();
  // At grid size 8, content 14 units wide without a count needs 112 + 5.28 + 22 = 139.28 pixels.
  // The size is then cut to the area passed in, so large content shrinks instead of spilling out.
  float width = std::max(countRow.Width, content.Width) + 2 * pad + symbolColumn;
  float height = std::max(content.Height + countRow.Height + (showCount ? 4 * pad : 2 * pad), 3 * g);
  width = std::min(width, m_box.Width);
  height = std::min(height, m_box.Height);
  // Against the side of the anchor, centred vertically.
  m_box = AlignRectInRect(RectF(0, 0, width, height), m_box, right ? 0 : 2, 1);
  RectF inner(m_box.X + pad, m_box.Y + pad, m_box.Width - 2 * pad - symbolColumn, m_box.Height - 2 * pad);
  // The symbol column lies on the anchor's side, so with the box right of the anchor the content
  // moves over to make room for it.
  if (right) inner.X += symbolColumn;
  content.Width = std::min(content.Width, inner.Width);
  // The count row and its padding keep their height; when space runs out, the content gives way.
  content.Height = std::min(content.Height, inner.Height - (showCount ? 2 * pad + countRow.Height : 0.0f));

  const uint32_t body = Faded(m_connector->GetTypeColour(0.75f));
  Gdiplus::SolidBrush fill(body);
  FillRoundRect(m_g, &fill, m_box, g);
  if (!showCount) {
    // Without a count the content is centred in the box; with one it goes to the top and the count
    // row to the bottom.
    m_content = AlignRectInRect(RectF(0, 0, content.Width, content.Height), inner, 1, 1);
  } else {
    m_content = AlignRectInRect(RectF(0, 0, content.Width, content.Height), inner, 1, 0);
    const RectF row = AlignRectInRect(RectF(0, 0, countRow.Width, countRow.Height), inner, 1, 2);
    {
      // The band behind the count row, in the type's secondary colour.
      const uint32_t secondary = m_connector->GetTypeSecondaryColour(1.0f);
      const uint32_t bandAlpha = static_cast<uint32_t>(std::clamp(m_opacity, 0.0f, 1.0f) * 30.0f);
      Gdiplus::SolidBrush band((bandAlpha << 24) | (secondary & 0x00FFFFFFu));
      const float top = row.Y - pad;
      // The whole rounded box is filled again but clipped to its lower part, so the band follows
      // the rounded bottom corners. The enclosing block ends the clip before the glyph and the
      // number are drawn.
      CClipScope clip(m_g, RectF(m_box.X - g, top, m_box.Width + 2 * g, m_box.Y + m_box.Height - top),
                      Gdiplus::CombineModeIntersect);
      FillRoundRect(m_g, &band, m_box, g);
    }
    const uint32_t ink = Faded(m_connector->GetTypeSecondaryColour(0.75f));
    // The event glyph: a short stroke with a stem from its middle.
    Gdiplus::Pen pen(ink, 0.25f * g);
    const float cy = row.Y + row.Height / 2 + 0.25f * g;
    m_g->DrawLine(&pen, PointF(row.X, cy), PointF(row.X + 0.75f * g, cy));
    m_g->DrawLine(&pen, PointF(row.X + 0.375f * g, cy), PointF(row.X + 0.375f * g, cy - 0.75f * g));
    const RectF text(row.X + g, row.Y + g / 12.0f, row.Width, row.Height);
    DrawTextInRect(m_g, text, countText, countFont.get(), ink, 0, 1, false);
  }
  // The type's symbol on the anchor's side.
  if (CGOConnectorSymbol* symbol = m_connector->GetSymbol(); symbol && symbol->IsVisible() && g > 0) {
    // 1.375 is half the 2.75-unit symbol column, which centres the symbol in it.
    const float x = right ? m_box.X + 1.375f * g : m_box.X + m_box.Width - 1.375f * g;
    // The symbol takes its position in grid units, hence the division and the check for a positive
    // grid size above.
    symbol->Draw(m_g, g, PointF(x / g, (m_box.Y + m_box.Height / 2) / g));
  }
}

void CValueReadout::DrawValueText() {
  const float g = m_gs;
  const bool trigger = m_connector->GetDataType() == CT_Trigger;
  // For a trigger the event count is itself the value, so it is shown as the content and the
  // separate count row is left out.
  const CString text = trigger ? ReadoutFormat("%" PRIu64, m_connector->GetEventCount()) : m_connector->ValueToText();
  std::unique_ptr<Gdiplus::Font> font(CreateThemeFont(trigger ? kReadoutCountFont : kReadoutValueFont, kReadoutFontSize * g));
  // Measured before DrawFrame narrows m_box. The 4 units held back cover the symbol column and
  // padding, 3.41 units together, so text measured to this width fits the frame.
  const RectF measured = MeasureText(m_g, text, font.get(), m_box.Width - 4 * g);
  // A sample text sets the least size, so short or empty values still get a box of readable size.
  const RectF least = MeasureText(m_g, "WgW", font.get(), m_box.Width - 4 * g);
  DrawFrame(!trigger, SizeF(std::max(measured.Width, least.Width), std::max(measured.Height, least.Height)));
  DrawTextInRect(m_g, m_content, text, font.get(), Faded(m_connector->GetTypeSecondaryColour(1.0f)), 0, 0, false);
}

void CValueReadout::DrawColour() {
  const float g = m_gs;
  const ARGBValue* value = m_connector->GetColor(m_connector->NewOwnerTriggerId());
  // Without a colour value, opaque black is shown.
  const uint32_t colour = value ? *value : 0xFF000000u;
  DrawFrame(true, SizeF(14 * g, 6 * g));
  const RectF swatch(m_content.X, m_content.Y, 4 * g, 6 * g);
  // The checkerboard shows through the fill painted over it wherever the colour's alpha is below
  // full.
  Gdiplus::HatchBrush checker(Gdiplus::HatchStyleLargeCheckerBoard, Faded(kCheckerGrey), Faded(kCheckerWhite));
  m_g->FillRectangle(&checker, swatch);
  Gdiplus::SolidBrush fill(Faded(colour));
  m_g->FillRectangle(&fill, swatch);
  Gdiplus::Pen border(Faded(ReadoutTheme(kReadoutColourBorder)), 0.125f * g);
  m_g->DrawRectangle(&border, swatch);
  std::unique_ptr<Gdiplus::Font> font(CreateThemeFont(kReadoutValueFont, kReadoutFontSize * g));
  SColourChannelText rows[4];
  ColourChannelTexts(colour, rows);
  for (int k = 0; k < 4; ++k) {
    // Four rows of 1.5 units fill the 6-unit height of the swatch. Labels start at their x, while
    // values and hex texts end at theirs, which lines the digits up on the right.
    const float y = m_content.Y + 1.5f * g * static_cast<float>(k);
    DrawTextAt(m_g, PointF(m_content.X + 5 * g, y), rows[k].label, font.get(), Faded(ReadoutTheme(kReadoutColourLabel)), 0, 0);
    DrawTextAt(m_g, PointF(m_content.X + 9.5f * g, y), rows[k].value, font.get(), Faded(ReadoutTheme(kReadoutColourValue)), 2, 0);
    DrawTextAt(m_g, PointF(m_content.X + 14.125f * g, y), rows[k].hex, font.get(), Faded(ReadoutTheme(kReadoutColourHex)), 2, 0);
  }
}

void CValueReadout::DrawBitmap() {
  const float g = m_gs;
  Gdiplus::Bitmap* bitmap = m_connector->GetBitmap(m_connector->NewOwnerTriggerId());
  const int w = bitmap ? static_cast<int>(bitmap->GetWidth()) : 0, h = bitmap ? static_cast<int>(bitmap->GetHeight()) : 0;
  std::unique_ptr<Gdiplus::Font> font(CreateThemeFont(kReadoutValueFont, kReadoutFontSize * g));
  // Covers both a null bitmap and an empty one, before the size is used for scaling.
  if (w <= 0 || h <= 0) {
    DrawFrame(true, SizeF(7 * g, 2 * g));
    DrawTextInRect(m_g, RectF(m_content.X, m_content.Y + 0.25f * g, m_content.Width, m_content.Height), "No Bitmap",
                   font.get(), Faded(ReadoutTheme(kReadoutBitmapNone)), 1, 1, false);
    return;
  }
  const SizeF shown = ReadoutPictureSize(w, h, g);
  // The 2 units of extra height hold a quarter-unit gap above the picture and the line with its
  // pixel size below.
  DrawFrame(true, SizeF(shown.Width + g, shown.Height + 2 * g));
  const RectF picture(m_content.X + (m_content.Width - shown.Width) / 2, m_content.Y + 0.25f * g, shown.Width,
                      shown.Height);
  Gdiplus::HatchBrush checker(Gdiplus::HatchStyleLargeCheckerBoard, Faded(kCheckerGrey), Faded(kCheckerWhite));
  m_g->FillRectangle(&checker, picture);
  m_g->DrawImage(bitmap, picture, 0, 0, static_cast<float>(w), static_cast<float>(h), Gdiplus::UnitPixel);
  {
    // Applies to the outline alone; the block ends it before the text is drawn.
    CCrispGraphicsScope crisp(m_g, false);
    Gdiplus::Pen outline(Faded(0xFF000000u), 0.125f * g);
    m_g->DrawRectangle(&outline, picture);
  }
  const RectF below(m_content.X, picture.Y + picture.Height, m_content.Width,
                    m_content.Y + m_content.Height - (picture.Y + picture.Height));
  DrawTextInRect(m_g, below, ReadoutFormat("%d x %d px", w, h), font.get(), Faded(ReadoutTheme(kReadoutBitmapSize)), 1,
                 1, false);
}

void CValueReadout::DrawNotProcessed(float width) {
  const float g = m_gs;
  // The callers pass the same width, in grid units, as their normal content, so the box keeps its
  // width when a stream starts or stops being processed.
  DrawFrame(false, SizeF(width * g, 2 * g));
  std::unique_ptr<Gdiplus::Font> font(CreateThemeFont(kReadoutValueFont, kReadoutFontSize * g));
  DrawTextInRect(m_g, RectF(m_content.X, m_content.Y + 0.125f * g, m_content.Width, m_content.Height), "not processed",
                 font.get(), Faded(ReadoutTheme(kReadoutNotProcessed)), 1, 1, false);
}

void CValueReadout::DrawScope(bool doubles) {
  const float g = m_gs;
  // Room for four lanes whatever the type; later steps read just the lanes the type has.
  double samples[kScopeLanes * kScopeFrames];
  bool processed;
  if (doubles) {
    processed = m_connector->GetStreamHistoryDouble(samples, nullptr, nullptr);
  } else {
    float floats[kScopeLanes * kScopeFrames];
    processed = m_connector->GetStreamHistory(floats, nullptr, nullptr);
    // Widened to double so that one path below serves both precisions.
    for (int i = 0; i < kScopeLanes * kScopeFrames; ++i) samples[i] = floats[i];
  }
  if (!processed) {
    DrawNotProcessed(14);
    return;
  }
  const int type = m_connector->GetDataType();
  const int lanes = type == CT_Mono4 || type == CT_Mono4Double ? 4 : 1;
  double lo, hi;
  // One range for all lanes, so the traces of a four-lane stream share a scale and can be
  // compared.
  ScopeRange(samples, lanes, &lo, &hi);
  // Each lane has a 1.5-unit text row under the scope, plus half a unit of gap: 2 units for one
  // lane, 6.5 for four.
  const float rows = (lanes == 4 ? 6.0f : 1.5f) + 0.5f;
  DrawFrame(false, SizeF(14 * g, (8 + rows) * g));
  const float left = std::round(m_content.X), top = std::round(m_content.Y);
  const float right = std::round(m_content.X + m_content.Width);
  // The rows are taken off the height actually granted, so a cut falls on the scope. In a box 12
  // units high, four lanes leave 11.34 - 6.5 = 4.84 units of scope instead of 8.
  const float bottom = std::round(m_content.Y + m_content.Height - rows * g);
  const RectF scope(left, top, right - left, bottom - top);
  Gdiplus::SolidBrush background(Faded(ReadoutTheme(kReadoutScopeBackground)));
  m_g->FillRectangle(&background, scope);
  const float pw = 0.125f * g;
  {
    Gdiplus::Pen axis(Faded(ReadoutTheme(kReadoutScopeBorder)), pw);
    // The vertical axis stands on the scope's side nearer the anchor.
    const float x = m_anchor.X > m_box.X ? scope.X + scope.Width : scope.X;
    m_g->DrawLine(&axis, PointF(x, scope.Y), PointF(x, scope.Y + scope.Height - pw));
    m_g->DrawLine(&axis, PointF(scope.X, scope.Y + scope.Height), PointF(scope.X + scope.Width, scope.Y + scope.Height));
  }
  std::unique_ptr<Gdiplus::Font> font(CreateThemeFont(kReadoutValueFont, kReadoutFontSize * g));
  for (int lane = 0; lane < lanes; ++lane) {
    // Lane colours are consecutive theme ids counted from the first, so those four ids must stay
    // together.
    const uint32_t trace = Faded(ReadoutTheme(kReadoutScopeTrace1 + lane));
    PointF points[kScopeFrames];
    for (int j = 0; j < kScopeFrames; ++j) {
      const double v = samples[lane * kScopeFrames + j];
      // Out-of-range samples sit on the edge they passed; NaN and a flat range at mid height.
      float level = 0.5f;
      // NaN is tested first because clamping would pass it on into the coordinates, and hi > lo
      // guards the division. In a range of -1 to 1, a sample of 0.5 gives level 0.75, a quarter of
      // the way down.
      if (!std::isnan(v) && hi > lo) level = static_cast<float>((std::clamp(v, lo, hi) - lo) / (hi - lo));
      points[j] = PointF(scope.X + pw + static_cast<float>(j) * (scope.Width - pw) / kScopeFrames,
                         scope.Y + 0.25f * g + (1.0f - level) * (scope.Height - 0.5f * g));
    }
    Gdiplus::Pen pen(trace, pw);
    m_g->DrawLines(&pen, points, kScopeFrames);
    const float rowHeight = 1.5f * g - 0.5f;
    const RectF row(m_content.X, scope.Y + scope.Height + 0.5f * g + static_cast<float>(lane) * rowHeight,
                    m_content.Width, rowHeight);
    // The last frame of the lane is the value written out.
    const SScopeValueText value = ScopeValueText(samples[lane * kScopeFrames + kScopeFrames - 1]);
    if (!value.exponent.IsEmpty()) {
      const bool plain = value.exponent.Right(3) == "000";
      DrawTextInRect(m_g, RectF(row.X + row.Width - 4.5f * g, row.Y, 4.5f * g, row.Height), "e" + value.exponent,
                     font.get(), Faded(ReadoutTheme(plain ? kReadoutNoExponent : kReadoutExponent)), 0, 1, false);
    }
    // The mantissa ends at a fixed distance from the right edge, so the numbers of several lanes
    // line up whatever their exponents.
    DrawTextInRect(m_g, RectF(row.X, row.Y, row.Width - 4.1f * g, row.Height), value.mantissa, font.get(), trace, 2, 1,
                   false);
  }
}

void CValueReadout::DrawBooleanStream() {
  const float g = m_gs;
  float samples[kScopeLanes * kScopeFrames];
  if (!m_connector->GetStreamHistory(samples, nullptr, nullptr)) {
    DrawNotProcessed(11);
    return;
  }
  DrawFrame(false, SizeF(11 * g, 2 * g));
  std::unique_ptr<Gdiplus::Font> font(CreateThemeFont(kReadoutValueFont, kReadoutFontSize * g));
  // Reads the last frame of the first lane; a nonzero sample counts as true.
  DrawTextInRect(m_g, m_content, samples[kScopeFrames - 1] != 0.0f ? "True" : "False", font.get(),
                 Faded(ReadoutTheme(kReadoutBoolValue)), 1, 1, false);
}

// From the middle of the box's side facing the anchor: straight to just short of a connector's
// pin, or curving out and towards a link's marker.
void CValueReadout::DrawArrow() {
  const float g = m_gs;
  const bool right = BoxRightOfAnchor();
  const float dir = right ? -1.0f : 1.0f;  // from the box towards the anchor
  const PointF start(right ? m_box.X : m_box.X + m_box.Width, m_box.Y + m_box.Height / 2);
  Gdiplus::Pen pen(Faded(m_connector->GetTypeColour(0.75f)), 0.2f * g);
  Gdiplus::AdjustableArrowCap cap(3.0f, 3.0f, true);
  pen.SetCustomEndCap(&cap);
  if (!m_forLink) {
    // Stops 1.25 units short of the anchor on the box's side, so the arrowhead doesn't cover the
    // pin.
    m_g->DrawLine(&pen, start, PointF(m_anchor.X - dir * 1.25f * g, m_anchor.Y));
    return;
  }
  const PointF control(start.X + dir * 2.0f * g, start.Y);
  // The curve ends 70 percent of the way from the control point to the marker. With the control at
  // x 84 and the marker at 44, the tip is at 56.
  const PointF end(control.X + 0.7f * (m_anchor.X - control.X), control.Y + 0.7f * (m_anchor.Y - control.Y));
  m_g->DrawBezier(&pen, start, control, control, end);
}
