// Placing a copy of a library module in a module of the schematic.
#include <algorithm>

#include "editor/modulefile/Module.h"
#include "editor/view/SchematicView.h"
#include "engine/modules/InstCustom.h"
#include "engine/modules/SchematicContents.h"
#include "engine/synth/Synth.h"

using Gdiplus::PointF;

// Clamps the drop point, lets the library item create its instance there, then has the target sort
// its boundary primitives before the new handle is kept within the extent. Each failure returns an
// empty handle.
CInstHandle CSchematicView::AddModuleAt(const PointF& at, CModule* item, CInstCustom** module) {
  if (!item) return {};
  CInstCustom* target = module && *module ? *module : (m_pSynth ? m_pSynth->GetCurrentModule() : nullptr);
  if (!target || PlaceNestsTooDeep(item->GetInstance(), target)) return {};
  const float g = CInstHandle(target).GetGridSize();
  const float extent = 1024.0f * GetGridSize();
  // The lower bound is applied last and so wins: with g = 10, an x of 5 becomes 20.
  const float x = std::max(std::min(at.X, extent), 2.0f * g);
  const float y = std::max(std::min(at.Y, extent), 0.0f);
  CInst* inst = item->CreateInstanceAt(target, static_cast<int>(x), static_cast<int>(y), g);
  if (!inst) return {};
  CInstHandle h(inst);
  target->SortBoundaryPrimitives();
  KeepInExtent(h);
  return h;
}
