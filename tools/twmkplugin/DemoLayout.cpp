#include "tools/twmkplugin/DemoLayout.h"

#include <algorithm>
#include <cmath>

#include "engine/component/Inst.h"
#include "engine/modules/InstAllIn.h"
#include "engine/modules/InstAllOut.h"
#include "engine/modules/InstCustom.h"
#include "engine/modules/SchematicContents.h"
#include "ruby/component/InstRubyEdit.h"

namespace {

// The largest grid position a schematic keeps.
constexpr float kGridLimit = 1020.0f;

bool IsBoundary(CInst* inst) {
  return dynamic_cast<CInstAllIn*>(inst) != nullptr || dynamic_cast<CInstAllOut*>(inst) != nullptr;
}

// A component without a symbol has no rectangle.
bool HasRect(const Gdiplus::RectF& r) { return r.Width > 0 && r.Height > 0 && r.X > -999.0f; }

uint16_t GridPosition(float value) {
  return static_cast<uint16_t>(std::clamp(std::ceil(value - 0.001f), 0.0f, kGridLimit));
}

}  // namespace

Gdiplus::RectF DemoRect(CInst* inst) {
  Gdiplus::RectF r = inst->GetRect(1.0f);
  // The Ruby component draws its body at its own size, with its outputs on the body's right edge,
  // while its rectangle is its symbol's: the layout makes room for both.
  if (auto* ruby = dynamic_cast<CInstRubyEdit*>(inst)) {
    const Gdiplus::RectF body(static_cast<float>(ruby->GetX()) - 1.0f, static_cast<float>(ruby->GetY()) - 1.0f,
                              ruby->GetWidth() + 4.0f, ruby->GetHeight() + 2.0f);
    Gdiplus::RectF::Union(r, r, body);
  }
  return r;
}

float DemoRoomAbove(CInst* inst) { return kDemoRowGap + (inst->GetLabel().IsEmpty() ? 0.0f : kDemoLabelRoom); }

void PlaceDemo(CInst* inst, float left, float top) {
  const Gdiplus::RectF r = DemoRect(inst);
  // The rectangle's offset from the position stays as the component moves.
  const float dx = r.X - static_cast<float>(inst->GetX()), dy = r.Y - static_cast<float>(inst->GetY());
  inst->SetPosition(GridPosition(left - dx), GridPosition(top - dy));
}

Gdiplus::PointF DemoPartOrigin(CInstCustom* module) {
  float right = -1.0f, bottom = 0.0f;
  for (CInst* child : module->GetContents()->GetChildren()) {
    const Gdiplus::RectF r = DemoRect(child);
    if (!HasRect(r)) continue;
    if (IsBoundary(child)) bottom = std::max(bottom, r.Y + r.Height);
    else right = std::max(right, r.X + r.Width);
  }
  return Gdiplus::PointF(right < 0.0f ? 0.0f : right + kDemoColumnGap, bottom);
}

void PlaceOutputsRight(CInstCustom* module) {
  float right = 0.0f;
  for (CInst* child : module->GetContents()->GetChildren()) {
    const Gdiplus::RectF r = DemoRect(child);
    if (HasRect(r) && dynamic_cast<CInstAllOut*>(child) == nullptr) right = std::max(right, r.X + r.Width);
  }
  for (CInst* child : module->GetContents()->GetChildren())
    if (dynamic_cast<CInstAllOut*>(child) != nullptr) PlaceDemo(child, right + kDemoColumnGap, DemoRect(child).Y);
}

void PlaceMidiBelow(CInstCustom* module, CInst* midiIn, CInst* midiOut, float bottom) {
  PlaceDemo(midiIn, 0.0f, bottom + DemoRoomAbove(midiIn));
  PlaceDemo(midiOut, 0.0f, bottom + DemoRoomAbove(midiOut));
  PlaceOutputsRight(module);
}

Gdiplus::RectF PlaceColumns(const std::vector<std::vector<CInst*>>& columns, float left, float top) {
  CDemoGrid grid;
  for (size_t column = 0; column < columns.size(); ++column)
    for (CInst* inst : columns[column]) grid.Put(0, static_cast<int>(column), inst);
  return grid.Place(left, top);
}

void CDemoGrid::Add(int row, int column, CInst* inst) {
  if (inst) m_cells.push_back({row, column, inst});
}

Gdiplus::RectF CDemoGrid::Place(float left, float top) {
  int rows = 0, columns = 0;
  for (const Cell& c : m_cells) {
    rows = std::max(rows, c.row + 1);
    columns = std::max(columns, c.column + 1);
  }
  // Each column as wide as its widest component; an empty column takes no room.
  std::vector<float> lefts(static_cast<size_t>(columns), left);
  float next = left, right = left;
  for (int column = 0; column < columns; ++column) {
    float width = -1.0f;
    for (const Cell& c : m_cells)
      if (c.column == column) width = std::max(width, DemoRect(c.inst).Width);
    lefts[static_cast<size_t>(column)] = next;
    if (width < 0.0f) continue;
    right = std::ceil(next + width);
    next = right + kDemoColumnGap;
  }
  // Each row below the one before, by the real bottoms of its placed components; in a cell each
  // component below the one put there before it.
  float line = top, bottom = top;
  for (int row = 0; row < rows; ++row) {
    float room = 0.0f;
    for (const Cell& c : m_cells)
      if (c.row == row) room = std::max(room, DemoRoomAbove(c.inst));
    std::vector<float> cellBottoms(static_cast<size_t>(columns), -1.0f);
    for (const Cell& c : m_cells) {
      if (c.row != row) continue;
      float& cellBottom = cellBottoms[static_cast<size_t>(c.column)];
      const float at = cellBottom < 0.0f ? line + room : cellBottom + DemoRoomAbove(c.inst);
      PlaceDemo(c.inst, lefts[static_cast<size_t>(c.column)], at);
      const Gdiplus::RectF r = DemoRect(c.inst);
      cellBottom = r.Y + r.Height;
      bottom = std::max(bottom, cellBottom);
    }
    line = bottom;
  }
  return Gdiplus::RectF(left, top, right - left, bottom - top);
}
