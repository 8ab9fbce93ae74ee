#include "ruby/classes/RubyDrawStyle.h"

#include <cstring>
#include <memory>

#include "platform/gdiplus/classes/Brush.h"
#include "platform/gdiplus/classes/Pen.h"
#include "ruby/classes/RubyBrushes.h"
#include "ruby/classes/RubyPen.h"

ScaledDrawStyle::~ScaledDrawStyle() { Clear(); }

void ScaledDrawStyle::Clear() {
  if (owned) {
    delete brush;
    delete pen;
    delete penFill;
  }
  brush = nullptr;
  pen = nullptr;
  penFill = nullptr;
  owned = false;
}

EDrawStyleSource DrawStyleSourceOf(const char* className) {
  struct Entry {
    const char* name;
    EDrawStyleSource source;
  };
  static const Entry kEntries[] = {
      {"Pen", EDrawStyleSource::Pen},
      {"Brush", EDrawStyleSource::Brush},
      {"HatchBrush", EDrawStyleSource::HatchBrush},
      {"LinearGradientBrush", EDrawStyleSource::LinearGradientBrush},
      {"PathGradientBrush", EDrawStyleSource::PathGradientBrush},
      {"TextureBrush", EDrawStyleSource::TextureBrush},
  };
  if (!className) return EDrawStyleSource::None;
  for (const Entry& e : kEntries)
    if (std::strcmp(e.name, className) == 0) return e.source;
  return EDrawStyleSource::None;
}

namespace rubydrawstyle {

// A copy of the brush with its transform scaled by k in both directions (appended); null when the
// copy cannot be made.
Gdiplus::Brush* ScaledCopy(const Gdiplus::Brush& brush, float k) {
  std::unique_ptr<Gdiplus::Brush> copy(brush.Clone());
  if (!copy) return nullptr;
  copy->ScaleTransform(k, k, Gdiplus::MatrixOrderAppend);
  return copy.release();
}

// The pen's copy with its width times the factor and, for a gradient or texture fill, that fill's
// transform scaled by the factor itself (a texture too: a pen's texture is not divided by 8).
void MakePenStyle(const Gdiplus::Pen& source, float factor, ScaledDrawStyle& style) {
  std::unique_ptr<Gdiplus::Pen> pen(source.Clone());
  if (!pen) return;
  pen->SetWidth(pen->GetWidth() * factor);
  const Gdiplus::PenType type = pen->GetPenType();
  if (type == Gdiplus::PenTypeTextureFill || type == Gdiplus::PenTypePathGradient ||
      type == Gdiplus::PenTypeLinearGradient) {
    std::unique_ptr<Gdiplus::Brush> fill(pen->GetBrush());
    if (fill) {
      fill->ScaleTransform(factor, factor, Gdiplus::MatrixOrderAppend);
      pen->SetBrush(fill.get());
      style.penFill = fill.release();
    }
  }
  style.pen = pen.release();
  style.owned = true;
}

}  // namespace rubydrawstyle

void MakeScaledDrawStyleFrom(EDrawStyleSource source, const Gdiplus::Pen* pen, Gdiplus::Brush* brush, float factor,
                             ScaledDrawStyle& style) {
  style.Clear();
  switch (source) {
    case EDrawStyleSource::None:
      return;
    case EDrawStyleSource::Pen:
      if (pen && pen->Native()) rubydrawstyle::MakePenStyle(*pen, factor, style);
      return;
    case EDrawStyleSource::Brush:
    case EDrawStyleSource::HatchBrush:
      // Used as it is: neither copied nor scaled.
      style.brush = brush && brush->Native() ? brush : nullptr;
      return;
    case EDrawStyleSource::LinearGradientBrush:
    case EDrawStyleSource::PathGradientBrush:
    case EDrawStyleSource::TextureBrush: {
      if (!brush || !brush->Native()) return;
      // At the default grid step one texture pixel covers one device pixel.
      const float k = source == EDrawStyleSource::TextureBrush ? factor / 8.0f : factor;
      style.brush = rubydrawstyle::ScaledCopy(*brush, k);
      style.owned = style.brush != nullptr;
      return;
    }
  }
}

void MakeScaledDrawStyle(VALUE value, float factor, ScaledDrawStyle& style) {
  style.Clear();
  if (RB_SPECIAL_CONST_P(value)) return;
  const EDrawStyleSource source = DrawStyleSourceOf(rb_obj_classname(value));
  switch (source) {
    case EDrawStyleSource::None:
      return;
    case EDrawStyleSource::Pen:
      MakeScaledDrawStyleFrom(source, RubyPenNative(value), nullptr, factor, style);
      return;
    default:
      MakeScaledDrawStyleFrom(source, nullptr, RubyBrushNative(value), factor, style);
      return;
  }
}
