#pragma once
// A primitive whose inside is a built-in module: a module that fills itself from a MODULE
// resource of this library when it is constructed. It stores and loads only the component
// record (type, position, label), builds its inside again from the resource every time, and
// sizes and draws itself as a primitive of its symbol: inputs on the left edge, outputs on the
// right, from 3 grid units down in steps of 2.
#include "engine/modules/InstCustom.h"

class CInstCustomPrimitive : public CInstCustom {
 public:
  // Throws CTextException when the resource is missing or cannot be read.
  CInstCustomPrimitive(int typeId, CSynth* synth, CInstCustom* parent, int x, int y, int resourceId);

  void Load(CArchive& ar, int version) override;
  void Save(CArchive& ar) override;
  void SetSize(Gdiplus::SizeF size) override;
  Gdiplus::RectF GetRect(float scale) override;
  Gdiplus::RectF GetLabelRect(Gdiplus::PointF point) override;
  void Draw(Gdiplus::Graphics* g, Gdiplus::PointF origin, float scale, const Gdiplus::RectF* clip) override;
  void SortBoundaryPrimitives() override;
  bool CanOpenModule() override { return false; }  // a primitive to the editor
};
