/*
 * Builds a module from a resource and then makes it behave like a plain component. Loading,
 * saving, sizing and drawing call CInst directly, passing over the CInstCustom versions in
 * between, while sorting the boundary still uses the module's version and then places the pins.
 */
#include "audio/stream/InstCustomPrimitive.h"

#include "catalogue/PrimitiveSymbol.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"

CInstCustomPrimitive::CInstCustomPrimitive(int typeId, CSynth* synth, CInstCustom* parent, int x, int y,
                                           int resourceId)
    : CInstCustom(typeId, synth, parent, x, y) {
  // The connectors are the module's boundary pairs, not the symbol's: the resource adds them.
  for (CConnectorIn* in : Inputs()) delete in;
  // The deleted pointers must be gone before the resource adds its own connectors to the same
  // lists.
  Inputs().clear();
  for (CConnectorOut* out : Outputs()) delete out;
  Outputs().clear();
  LoadFromModuleResource(resourceId);
  CInst::SetLabel(CString());
  SetPosition(static_cast<uint16_t>(x), static_cast<uint16_t>(y));
}

void CInstCustomPrimitive::Load(CArchive& ar, int version) { CInst::Load(ar, version); }
void CInstCustomPrimitive::Save(CArchive& ar) { CInst::Save(ar); }
void CInstCustomPrimitive::SetSize(Gdiplus::SizeF size) { CInst::SetSize(size); }
Gdiplus::RectF CInstCustomPrimitive::GetRect(float scale) { return CInst::GetRect(scale); }
Gdiplus::RectF CInstCustomPrimitive::GetLabelRect(Gdiplus::PointF point) { return CInst::GetLabelRect(point); }

void CInstCustomPrimitive::Draw(Gdiplus::Graphics* g, Gdiplus::PointF origin, float scale, const Gdiplus::RectF* clip) {
  CInst::Draw(g, origin, scale, clip);
}

// The base class sorts first, since pin places follow list order: inputs 0, 1 and 2 sit at heights
// 3, 5 and 7. With a symbol 10 wide, outputs sit at x 8.
void CInstCustomPrimitive::SortBoundaryPrimitives() {
  CInstCustom::SortBoundaryPrimitives();
  const int width = GetSymbol() ? static_cast<int>(GetSymbol()->m_bounds.Width) : 0;
  for (size_t i = 0; i < Inputs().size(); ++i) Inputs()[i]->SetPinOffset(0, static_cast<int16_t>(3 + 2 * i));
  for (size_t i = 0; i < Outputs().size(); ++i)
    Outputs()[i]->SetPinOffset(static_cast<int16_t>(width - 2), static_cast<int16_t>(3 + 2 * i));
}
