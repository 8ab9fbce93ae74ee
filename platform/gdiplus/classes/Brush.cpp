/*
 * Wraps native GDI+ brushes: a constructor creates the handle in m_native, methods pass it to the
 * flat API and hand back its status, and the destructor deletes it. A failed creation leaves the
 * object without a handle, so the shared transform methods test for that before they pick the flat
 * call by the native brush type. The path gradient does more: it remembers its outline, first
 * surround colour and focus scales, and when the two scales differ Native() renders them into a
 * texture brush and fills with that. The texture is cached until a setter that affects it drops
 * it, and the gradient in m_native stays the source of truth throughout.
 */
#include "platform/gdiplus/classes/Brush.h"

#include <cmath>
#include <vector>

#include "platform/gdiplus/classes/GraphicsPath.h"
#include "platform/gdiplus/classes/Image.h"
#include "platform/gdiplus/classes/Matrix.h"
#include "platform/gdiplus/classes/PathGradientFocus.h"

namespace Gdiplus {

namespace {
// The flat API takes packed ARGB values, so Color objects are unpacked into a temporary array. A
// count of zero or less gives an empty array and colors is not read.
std::vector<ARGB> ToArgb(const Color* colors, INT count) {
  std::vector<ARGB> out;
  for (INT i = 0; i < count; ++i) out.push_back(colors[i].GetValue());
  return out;
}
}  // namespace

// The handle is null when creation failed, and then there is nothing to delete.
Brush::~Brush() {
  if (m_native) CheckReleaseStatus(GdipDeleteBrush(m_native), "GdipDeleteBrush");
}

// The caller owns the result, which is null if the native clone fails. The copy is a plain Brush
// even when the source is, say, a TextureBrush; its transforms still work because the base methods
// go by the native type, not the C++ class.
Brush* Brush::Clone() const {
  GpBrush* clone = nullptr;
  if (TW_GDIP(GdipCloneBrush, m_native, &clone) != Ok) return nullptr;
  return new Brush(clone);
}

// Starts as solid, so if the call fails without writing a type, the transform methods answer
// NotImplemented.
BrushType Brush::GetType() const {
  BrushType t = BrushTypeSolidColor;
  TW_GDIP(GdipGetBrushType, m_native, &t);
  return t;
}

// The handle is tested first because GetType passes it on untested. The flat API has a separate
// function for each brush kind, hence the switch; the scale, translate, reset and get methods
// below follow the same pattern.
Status Brush::RotateTransform(REAL angle, MatrixOrder order) {
  if (!m_native) return SetStatus(InvalidParameter, "RotateTransform");
  switch (GetType()) {
    case BrushTypeLinearGradient: return TW_GDIP(GdipRotateLineTransform, m_native, angle, order);
    case BrushTypePathGradient: return TW_GDIP(GdipRotatePathGradientTransform, m_native, angle, order);
    case BrushTypeTextureFill: return TW_GDIP(GdipRotateTextureTransform, m_native, angle, order);
    default: return SetStatus(NotImplemented, "RotateTransform");
  }
}
Status Brush::ScaleTransform(REAL sx, REAL sy, MatrixOrder order) {
  if (!m_native) return SetStatus(InvalidParameter, "ScaleTransform");
  switch (GetType()) {
    case BrushTypeLinearGradient: return TW_GDIP(GdipScaleLineTransform, m_native, sx, sy, order);
    case BrushTypePathGradient: return TW_GDIP(GdipScalePathGradientTransform, m_native, sx, sy, order);
    case BrushTypeTextureFill: return TW_GDIP(GdipScaleTextureTransform, m_native, sx, sy, order);
    default: return SetStatus(NotImplemented, "ScaleTransform");
  }
}
Status Brush::TranslateTransform(REAL dx, REAL dy, MatrixOrder order) {
  if (!m_native) return SetStatus(InvalidParameter, "TranslateTransform");
  switch (GetType()) {
    case BrushTypeLinearGradient: return TW_GDIP(GdipTranslateLineTransform, m_native, dx, dy, order);
    case BrushTypePathGradient: return TW_GDIP(GdipTranslatePathGradientTransform, m_native, dx, dy, order);
    case BrushTypeTextureFill: return TW_GDIP(GdipTranslateTextureTransform, m_native, dx, dy, order);
    default: return SetStatus(NotImplemented, "TranslateTransform");
  }
}
Status Brush::ResetTransform() {
  if (!m_native) return SetStatus(InvalidParameter, "ResetTransform");
  switch (GetType()) {
    case BrushTypeLinearGradient: return TW_GDIP(GdipResetLineTransform, m_native);
    case BrushTypePathGradient: return TW_GDIP(GdipResetPathGradientTransform, m_native);
    case BrushTypeTextureFill: return TW_GDIP(GdipResetTextureTransform, m_native);
    default: return SetStatus(NotImplemented, "ResetTransform");
  }
}
// The result is written into the native matrix that the caller's Matrix already holds, so nothing
// new is allocated here.
Status Brush::GetTransform(Matrix* matrix) const {
  if (!m_native || !matrix) return SetStatus(InvalidParameter, "GetTransform");
  switch (GetType()) {
    case BrushTypeLinearGradient: return TW_GDIP(GdipGetLineTransform, m_native, matrix->Native());
    case BrushTypePathGradient: return TW_GDIP(GdipGetPathGradientTransform, m_native, matrix->Native());
    case BrushTypeTextureFill: return TW_GDIP(GdipGetTextureTransform, m_native, matrix->Native());
    default: return SetStatus(NotImplemented, "GetTransform");
  }
}
// Has no status to return: without a handle, or for a solid or hatch brush, the initial tile value
// comes back.
WrapMode Brush::GetWrapMode() const {
  WrapMode wrap = WrapModeTile;
  if (!m_native) return wrap;
  switch (GetType()) {
    case BrushTypeLinearGradient: TW_GDIP(GdipGetLineWrapMode, m_native, &wrap); break;
    case BrushTypePathGradient: TW_GDIP(GdipGetPathGradientWrapMode, m_native, &wrap); break;
    case BrushTypeTextureFill: TW_GDIP(GdipGetTextureWrapMode, m_native, &wrap); break;
    default: break;
  }
  return wrap;
}

// GDI+ must be started before any other flat call, so every public constructor here begins with
// this startup call.
SolidBrush::SolidBrush(const Color& color) {
  GdiplusStartupOnce();
  TW_GDIP(GdipCreateSolidFill, color.GetValue(), &m_native);
}
// The colour is written only on success; on failure the caller's value stays as it was.
Status SolidBrush::GetColor(Color* color) const {
  ARGB argb = 0;
  Status s = TW_GDIP(GdipGetSolidFillColor, m_native, &argb);
  if (s == Ok) color->SetValue(argb);
  return s;
}
Status SolidBrush::SetColor(const Color& color) { return TW_GDIP(GdipSetSolidFillColor, m_native, color.GetValue()); }

// The wrap mode is fixed to tile at creation in all three constructors; SetWrapMode changes it
// afterwards.
LinearGradientBrush::LinearGradientBrush(const PointF& p1, const PointF& p2, const Color& c1, const Color& c2) {
  GdiplusStartupOnce();
  TW_GDIP(GdipCreateLineBrush, &p1, &p2, c1.GetValue(), c2.GetValue(), WrapModeTile, &m_native);
}
LinearGradientBrush::LinearGradientBrush(const RectF& rect, const Color& c1, const Color& c2, LinearGradientMode mode) {
  GdiplusStartupOnce();
  TW_GDIP(GdipCreateLineBrushFromRect, &rect, c1.GetValue(), c2.GetValue(), mode, WrapModeTile, &m_native);
}
LinearGradientBrush::LinearGradientBrush(const RectF& rect, const Color& c1, const Color& c2, REAL angle, bool isAngleScalable) {
  GdiplusStartupOnce();
  TW_GDIP(GdipCreateLineBrushFromRectWithAngle, &rect, c1.GetValue(), c2.GetValue(), angle, isAngleScalable ? 1 : 0,
          WrapModeTile, &m_native);
}
// Both arrays must hold count entries, factors[i] belonging to positions[i].
Status LinearGradientBrush::SetBlend(const REAL* factors, const REAL* positions, INT count) {
  return TW_GDIP(GdipSetLineBlend, m_native, factors, positions, count);
}
// The converted array lives only until the call returns. Positions pass through unchanged and must
// match the colours one for one.
Status LinearGradientBrush::SetInterpolationColors(const Color* colors, const REAL* positions, INT count) {
  std::vector<ARGB> argb = ToArgb(colors, count);
  return TW_GDIP(GdipSetLinePresetBlend, m_native, argb.data(), positions, count);
}
Status LinearGradientBrush::SetGammaCorrection(bool use) { return TW_GDIP(GdipSetLineGammaCorrection, m_native, use ? 1 : 0); }
Status LinearGradientBrush::SetWrapMode(WrapMode wrap) { return TW_GDIP(GdipSetLineWrapMode, m_native, wrap); }
// The caller must provide room for two colours, start then end; neither is touched on failure.
Status LinearGradientBrush::GetLinearColors(Color* colors) const {
  ARGB argb[2] = {};
  Status s = TW_GDIP(GdipGetLineColors, m_native, argb);
  if (s == Ok) {
    colors[0].SetValue(argb[0]);
    colors[1].SetValue(argb[1]);
  }
  return s;
}
Status LinearGradientBrush::GetRectangle(RectF* rect) const { return TW_GDIP(GdipGetLineRect, m_native, rect); }
Status LinearGradientBrush::SetBlendTriangularShape(REAL focus, REAL scale) {
  return TW_GDIP(GdipSetLineLinearBlend, m_native, focus, scale);
}
Status LinearGradientBrush::SetBlendBellShape(REAL focus, REAL scale) {
  return TW_GDIP(GdipSetLineSigmaBlend, m_native, focus, scale);
}
// Zero also stands for a failed call, as in the other count getters here.
INT LinearGradientBrush::GetBlendCount() const {
  INT count = 0;
  TW_GDIP(GdipGetLineBlendCount, m_native, &count);
  return count;
}
INT LinearGradientBrush::GetInterpolationColorCount() const {
  INT count = 0;
  TW_GDIP(GdipGetLinePresetBlendCount, m_native, &count);
  return count;
}

// The points are copied as one figure for the focus texture, since the native brush is only asked
// for its centre and transform later. A null or empty array leaves the outline empty.
PathGradientBrush::PathGradientBrush(const PointF* points, INT count, WrapMode wrap) {
  GdiplusStartupOnce();
  TW_GDIP(GdipCreatePathGradient, points, count, wrap, &m_native);
  if (points && count > 0) m_outline.emplace_back(points, points + count);
}
// Builds the native brush from the path itself, then records the outline from a flattened clone,
// so curves become line points and the caller's path is unchanged. If cloning or flattening fails,
// the native brush still stands but the outline stays empty.
PathGradientBrush::PathGradientBrush(const GraphicsPath* path) {
  GdiplusStartupOnce();
  TW_GDIP(GdipCreatePathGradientFromPath, path ? path->Native() : nullptr, &m_native);
  if (!path) return;
  std::unique_ptr<GraphicsPath> flat(path->Clone());
  if (!flat || flat->Flatten() != Ok) return;
  const std::vector<PointF> points = flat->GetPathPoints();
  const std::vector<BYTE> types = flat->GetPathTypes();
  for (size_t i = 0; i < points.size() && i < types.size(); ++i) {
    // A start point opens a new figure, so a path of two rectangles gives two figures of four
    // points each. The mask strips flags such as close-subpath from the type, and the empty test
    // makes sure back() has a figure to add to.
    if ((types[i] & PathPointTypePathTypeMask) == PathPointTypeStart || m_outline.empty()) m_outline.emplace_back();
    m_outline.back().push_back(points[i]);
  }
}
// Runs before the base destructor, which then deletes the gradient itself; the two handles are
// separate.
PathGradientBrush::~PathGradientBrush() { DropFocusTexture(); }
// Deletes the texture brush before the bitmap it was made from. Clearing both makes a repeated
// call harmless and tells Native() to render again.
void PathGradientBrush::DropFocusTexture() {
  if (m_focusTexture) CheckReleaseStatus(GdipDeleteBrush(m_focusTexture), "GdipDeleteBrush");
  m_focusTexture = nullptr;
  m_focusBitmap.reset();
}
// Chooses the brush to fill with. The result stays owned by this object, and a texture is valid
// only until the next call that drops it, so callers should fetch it anew for each use. Any
// failure on the way to a texture falls back to the plain gradient.
GpBrush* PathGradientBrush::Native() const {
  // Equal scales, including the initial 0 and 0, need no texture: SetFocusScales expresses them as
  // a blend on the native gradient.
  if (m_focusX == m_focusY || !m_native) return m_native;
  if (m_focusTexture) return m_focusTexture;
  FocusGradient gradient;
  gradient.figures = m_outline;
  ARGB centre = 0;
  if (GdipGetPathGradientCenterPoint(m_native, &gradient.centre) != Ok ||
      GdipGetPathGradientCenterColor(m_native, &centre) != Ok)
    return m_native;
  // Centre point and colour are read back from the native brush, while the surround colour and
  // scales come from the members kept here.
  gradient.centreColour = centre;
  gradient.surroundColour = m_surround;
  gradient.focusX = m_focusX;
  gradient.focusY = m_focusY;
  RectF bounds;
  std::unique_ptr<Bitmap> bitmap = RenderFocusGradient(gradient, &bounds);
  if (!bitmap) return m_native;
  // The texture must be placed where the gradient lies. With bounds 200 wide at X 50 and a bitmap
  // 100 pixels wide, the scale is 2, so pixel 0 lands at 50 and pixel 100 at 250.
  GpBrush* texture = nullptr;
  if (TW_GDIP(GdipCreateTexture, bitmap->Native(), WrapModeTileFlipXY, &texture) != Ok) return m_native;
  // Bitmap pixels to world units: scale to the covered rectangle, then move to its corner.
  Matrix place(bounds.Width / static_cast<REAL>(bitmap->GetWidth()), 0.0f, 0.0f,
               bounds.Height / static_cast<REAL>(bitmap->GetHeight()), bounds.X, bounds.Y);
  // Then through the brush's own transform, as the gradient it stands in for would go.
  Matrix transform;
  // Append matters: pixels must reach world units before the brush's transform acts on them. With
  // prepend, a translation by 10 would count as 10 bitmap pixels.
  if (GdipGetPathGradientTransform(m_native, transform.Native()) == Ok) place.Multiply(&transform, MatrixOrderAppend);
  TW_GDIP(GdipSetTextureTransform, texture, place.Native());
  // The members are set only once the texture exists, so an earlier failure leaves no half-filled
  // cache and the next call tries again. They are mutable because this method is const.
  m_focusBitmap = std::move(bitmap);
  m_focusTexture = texture;
  return m_focusTexture;
}
// The centre colour is baked into the texture's pixels, so a cached one has to go before the
// change.
Status PathGradientBrush::SetCenterColor(const Color& color) {
  DropFocusTexture();
  return TW_GDIP(GdipSetPathGradientCenterColor, m_native, color.GetValue());
}
Status PathGradientBrush::GetCenterColor(Color* color) const {
  ARGB argb = 0;
  Status s = TW_GDIP(GdipGetPathGradientCenterColor, m_native, &argb);
  if (s == Ok) color->SetValue(argb);
  return s;
}
// count is both input and output: it is read here for the array length and then handed to the flat
// call, so it must not be null. Only the first colour is remembered, because the focus texture
// uses a single surround colour.
Status PathGradientBrush::SetSurroundColors(const Color* colors, INT* count) {
  DropFocusTexture();
  std::vector<ARGB> argb = ToArgb(colors, *count);
  if (!argb.empty()) m_surround = argb.front();
  return TW_GDIP(GdipSetPathGradientSurroundColorsWithCount, m_native, argb.data(), count);
}
Status PathGradientBrush::SetCenterPoint(const PointF& point) {
  DropFocusTexture();
  return TW_GDIP(GdipSetPathGradientCenterPoint, m_native, &point);
}
Status PathGradientBrush::GetCenterPoint(PointF* point) const { return TW_GDIP(GdipGetPathGradientCenterPoint, m_native, point); }
// Acts on the native gradient and replaces the blend that SetFocusScales stores for equal scales,
// so of the two calls the later one wins.
Status PathGradientBrush::SetBlend(const REAL* factors, const REAL* positions, INT count) {
  return TW_GDIP(GdipSetPathGradientBlend, m_native, factors, positions, count);
}
Status PathGradientBrush::SetInterpolationColors(const Color* colors, const REAL* positions, INT count) {
  std::vector<ARGB> argb = ToArgb(colors, count);
  return TW_GDIP(GdipSetPathGradientPresetBlend, m_native, argb.data(), positions, count);
}
// Refuses NaN and infinity up front: NaN is unequal even to itself, so it would send Native() down
// the texture path. The scales are remembered only after the flat call accepts them.
Status PathGradientBrush::SetFocusScales(REAL xScale, REAL yScale) {
  if (!std::isfinite(xScale) || !std::isfinite(yScale)) return SetStatus(InvalidParameter, "GdipSetPathGradientFocusScales");
  DropFocusTexture();
  const Status s = TW_GDIP(GdipSetPathGradientFocusScales, m_native, xScale, yScale);
  if (s != Ok) return s;
  m_focusX = xScale;
  m_focusY = yScale;
  // Unequal scales are left to Native(), which renders them at the next fill; a scale of zero or
  // less has no inner area to keep at the centre colour.
  if (xScale != yScale || xScale <= 0.0f) return Ok;
  // Blend positions run from the outline (0) to the centre (1): the centre colour is reached at
  // the focus outline, 1 - scale of the way in, and kept inside it.
  if (xScale >= 1.0f) {
    // The focus covers the whole shape, so both ends get the centre colour. The three-point form
    // would put its middle position at or below 0.
    const REAL factors[] = {1.0f, 1.0f};
    const REAL positions[] = {0.0f, 1.0f};
    return SetBlend(factors, positions, 2);
  }
  // For a scale of 0.25 the positions are 0, 0.75 and 1: the colour changes over the outer three
  // quarters and stays at the centre colour from there on.
  const REAL factors[] = {0.0f, 1.0f, 1.0f};
  const REAL positions[] = {0.0f, 1.0f - xScale, 1.0f};
  return SetBlend(factors, positions, 3);
}
Status PathGradientBrush::SetWrapMode(WrapMode wrap) { return TW_GDIP(GdipSetPathGradientWrapMode, m_native, wrap); }
Status PathGradientBrush::SetBlendTriangularShape(REAL focus, REAL scale) {
  return TW_GDIP(GdipSetPathGradientLinearBlend, m_native, focus, scale);
}
Status PathGradientBrush::SetBlendBellShape(REAL focus, REAL scale) {
  return TW_GDIP(GdipSetPathGradientSigmaBlend, m_native, focus, scale);
}
INT PathGradientBrush::GetBlendCount() const {
  INT count = 0;
  TW_GDIP(GdipGetPathGradientBlendCount, m_native, &count);
  return count;
}
INT PathGradientBrush::GetInterpolationColorCount() const {
  INT count = 0;
  TW_GDIP(GdipGetPathGradientPresetBlendCount, m_native, &count);
  return count;
}
INT PathGradientBrush::GetPointCount() const {
  INT count = 0;
  TW_GDIP(GdipGetPathGradientPointCount, m_native, &count);
  return count;
}
INT PathGradientBrush::GetSurroundColorCount() const {
  INT count = 0;
  TW_GDIP(GdipGetPathGradientSurroundColorCount, m_native, &count);
  return count;
}
// On entry *count is the capacity of colors, which sizes the temporary array, so it must be at
// least 1. The copy loop runs to the value the call leaves there.
Status PathGradientBrush::GetSurroundColors(Color* colors, INT* count) const {
  if (!colors || !count || *count < 1) return SetStatus(InvalidParameter, "GdipGetPathGradientSurroundColorsWithCount");
  std::vector<ARGB> argb(static_cast<size_t>(*count));
  const Status s = TW_GDIP(GdipGetPathGradientSurroundColorsWithCount, m_native, argb.data(), count);
  if (s == Ok)
    for (INT i = 0; i < *count; ++i) colors[i].SetValue(argb[static_cast<size_t>(i)]);
  return s;
}
// Overrides the base version so that the outline, surround colour and scales go along. The cached
// texture is not shared, since both objects would delete it; the copy renders its own when needed.
PathGradientBrush* PathGradientBrush::Clone() const {
  GpBrush* clone = nullptr;
  if (TW_GDIP(GdipCloneBrush, m_native, &clone) != Ok) return nullptr;
  auto* copy = new PathGradientBrush();
  copy->m_native = clone;
  copy->m_outline = m_outline;
  copy->m_surround = m_surround;
  copy->m_focusX = m_focusX;
  copy->m_focusY = m_focusY;
  return copy;
}
// A transform change makes the focus texture stale.
Status PathGradientBrush::RotateTransform(REAL angle, MatrixOrder order) {
  // The base call changes the transform of the native gradient only; the next Native() reads it
  // back and works it into a fresh texture.
  DropFocusTexture();
  return Brush::RotateTransform(angle, order);
}
Status PathGradientBrush::ScaleTransform(REAL sx, REAL sy, MatrixOrder order) {
  DropFocusTexture();
  return Brush::ScaleTransform(sx, sy, order);
}
Status PathGradientBrush::TranslateTransform(REAL dx, REAL dy, MatrixOrder order) {
  DropFocusTexture();
  return Brush::TranslateTransform(dx, dy, order);
}
Status PathGradientBrush::ResetTransform() {
  DropFocusTexture();
  return Brush::ResetTransform();
}

// A null image is passed on as null, leaving the flat call to set the status. The second
// constructor differs only in using part of the image.
TextureBrush::TextureBrush(Image* image, WrapMode wrap) {
  GdiplusStartupOnce();
  TW_GDIP(GdipCreateTexture, image ? image->Native() : nullptr, wrap, &m_native);
}
TextureBrush::TextureBrush(Image* image, WrapMode wrap, const RectF& r) {
  GdiplusStartupOnce();
  TW_GDIP(GdipCreateTexture2, image ? image->Native() : nullptr, wrap, r.X, r.Y, r.Width, r.Height, &m_native);
}
// Replaces the whole transform, whereas translate and scale combine with the present one in the
// given order.
Status TextureBrush::SetTransform(const Matrix* matrix) {
  return TW_GDIP(GdipSetTextureTransform, m_native, matrix ? matrix->Native() : nullptr);
}
// These overrides call the texture functions directly, as the brush kind is known. Rotation has no
// override and reaches its texture function through the base switch.
Status TextureBrush::ResetTransform() { return TW_GDIP(GdipResetTextureTransform, m_native); }
Status TextureBrush::TranslateTransform(REAL dx, REAL dy, MatrixOrder order) {
  return TW_GDIP(GdipTranslateTextureTransform, m_native, dx, dy, order);
}
Status TextureBrush::ScaleTransform(REAL sx, REAL sy, MatrixOrder order) {
  return TW_GDIP(GdipScaleTextureTransform, m_native, sx, sy, order);
}
Status TextureBrush::SetWrapMode(WrapMode wrap) { return TW_GDIP(GdipSetTextureWrapMode, m_native, wrap); }

HatchBrush::HatchBrush(HatchStyle style, const Color& fore, const Color& back) {
  GdiplusStartupOnce();
  TW_GDIP(GdipCreateHatchBrush, style, fore.GetValue(), back.GetValue(), &m_native);
}
// Horizontal is the fallback when the style cannot be read.
HatchStyle HatchBrush::GetHatchStyle() const {
  HatchStyle s = HatchStyleHorizontal;
  TW_GDIP(GdipGetHatchStyle, m_native, &s);
  return s;
}
// As with SolidBrush::GetColor, the caller's colour changes only on success.
Status HatchBrush::GetForegroundColor(Color* color) const {
  ARGB argb = 0;
  Status s = TW_GDIP(GdipGetHatchForegroundColor, m_native, &argb);
  if (s == Ok) color->SetValue(argb);
  return s;
}
Status HatchBrush::GetBackgroundColor(Color* color) const {
  ARGB argb = 0;
  Status s = TW_GDIP(GdipGetHatchBackgroundColor, m_native, &argb);
  if (s == Ok) color->SetValue(argb);
  return s;
}

}  // namespace Gdiplus
