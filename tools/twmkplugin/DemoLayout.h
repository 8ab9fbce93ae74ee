#pragma once
// Placing the demos' components by the rectangles their symbols measure (grid units, the drawing
// layer started), so that none covers another whatever size its texts give it: a grid makes each
// column as wide as its widest component and puts each row below the tallest cell of the row
// before; the components of one cell stand one below the other. Positions are whole grid units.
#include <vector>

#include "platform/gdiplus/classes/Gdiplus.h"

class CInst;
class CInstCustom;

// The space between two rows, more above a labelled component (its label stands above its body),
// and the space between two columns, wide enough to show the links that cross it.
constexpr float kDemoRowGap = 1.0f;
constexpr float kDemoLabelRoom = 1.0f;
constexpr float kDemoColumnGap = 3.0f;

// The component's rectangle at scale 1.
Gdiplus::RectF DemoRect(CInst* inst);
// The space a component needs above its rectangle.
float DemoRoomAbove(CInst* inst);
// Moves the component so that its rectangle's left and top edges lie at left and top, or just
// right of and below them where those fall between grid positions.
void PlaceDemo(CInst* inst, float left, float top);

// Where a demo adds its part to a module: below the module's inputs and outputs, right of the
// other components already there (at the left edge when there are none).
Gdiplus::PointF DemoPartOrigin(CInstCustom* module);
// Moves the module's outputs right of everything else, each at its own height, so their order
// stays.
void PlaceOutputsRight(CInstCustom* module);
// Puts the module's MIDI input at the left edge and its MIDI output below the line bottom, then
// moves the outputs right of everything: the MIDI link runs under the rest.
void PlaceMidiBelow(CInstCustom* module, CInst* midiIn, CInst* midiOut, float bottom);

// Places the components in columns from left to right, each column's from top to bottom, all
// below the line top (null ones are left out); answers the area they cover.
Gdiplus::RectF PlaceColumns(const std::vector<std::vector<CInst*>>& columns, float left, float top);

class CDemoGrid {
 public:
  // Puts a component into a cell, below those already there (a null one is left out); answers it.
  template <typename T>
  T* Put(int row, int column, T* inst) {
    Add(row, column, inst);
    return inst;
  }
  // Places every component at the left of its cell, the first column's left edge at left and the
  // first row's components (with their labels) below the line top; answers the area they cover.
  Gdiplus::RectF Place(float left, float top);

 private:
  struct Cell {
    int row;
    int column;
    CInst* inst;
  };
  void Add(int row, int column, CInst* inst);
  std::vector<Cell> m_cells;
};
