#pragma once
// CGuiEditor: the editing state of a front panel shown in the schematic: the module whose panel is
// shown, the sub-module drilled into and the way there, the items of the edited panel with the
// selection among them and the groups over them, the hit tests and geometry the window's gestures
// use, and the overlay painted over the panel while it is edited.
//
// Points and rectangles given with a scale (pixels per grid unit) are in pixels of the schematic
// that shows the module, before scrolling ("window pixels"); the panel origin is subtracted from
// them first. "Panel pixels" are grid units of the edited panel times the scale.
#include <vector>

#include "editor/guiedit/GuiItemGroup.h"
#include "editor/guiedit/GuiItemRef.h"
#include "editor/handle/InstHandle.h"
#include "platform/mfc/CString.h"

namespace Gdiplus {
class Graphics;
}

class CGuiEditor {
 public:
  // --- Building and navigation ----------------------------------------------------------------
  // Starts editing the module's panel (null: nothing is edited). Another module, or any module
  // while nothing is edited, is built afresh and shown again.
  void SetModule(const CInstHandle& module);
  // Makes the module the edited one and collects its panel's items and groups. Rebuilding the
  // edited module keeps the selected items that still exist; another module is drilled into.
  void Rebuild(const CInstHandle& module);
  // One level out of the sub-modules drilled into.
  void GoUp();

  const CInstHandle& GetShownModule() const { return m_shown; }
  const CInstHandle& GetEditedModule() const { return m_edited; }
  const HandleList& GetPath() const { return m_path; }
  bool IsHidden() const { return m_hidden; }
  void SetHidden(bool hidden) { m_hidden = hidden; }
  const std::vector<SGuiItemRef>& GetItems() const { return m_items; }
  const std::vector<SGuiItemRef>& GetSelection() const { return m_selection; }
  // The window puts back the selection a rubber band started from.
  void SetSelection(std::vector<SGuiItemRef> selection) { m_selection = std::move(selection); }
  const std::vector<SGuiItemGroup>& GetGroups() const { return m_groups; }
  const SGuiItemGroup& GetCurrentGroup() const { return m_currentGroup; }
  bool IsSelected(const SGuiItemRef& item) const { return SGuiItemRef::Find(m_selection, item.panel) >= 0; }

  // --- Hit tests ------------------------------------------------------------------------------
  // The topmost item under the point. With a start item only the items below it are searched
  // first, then all from the top again: repeated calls go round the items stacked at a point.
  bool HitItem(const Gdiplus::PointF& point, float scale, SGuiItemRef& out, const SGuiItemRef* start = nullptr) const;
  bool HitGroup(const Gdiplus::PointF& point, float scale, SGuiItemGroup& out) const;
  bool IsInPanel(const Gdiplus::PointF& point, float scale) const;
  // Whether the point lies in the shown module's own panel (the outer one while drilled in).
  bool IsInShownPanel(const Gdiplus::PointF& point, float scale) const;
  // The panel edge within reach of the point (2 top, 8 bottom, 1 left, 4 right), 0 for none or
  // while a sub-module's panel is edited.
  int HitPanelEdge(const Gdiplus::PointF& point, float scale) const;
  // The edge-alignment button of the single selected item under the point (1, 2, 4, 8), else 0.
  int HitAlignButton(const Gdiplus::PointF& point, float scale) const;
  // The corner of the single selected item under the point: 8 bottom right, 2 top right,
  // 4 bottom left, 1 top left, else 0.
  int HitSelectionCorner(const Gdiplus::PointF& point, float scale) const;
  // Whether the point lies on the readout's text, measured on the graphics.
  bool HitReadout(const Gdiplus::PointF& point, float scale, Gdiplus::Graphics* g) const;
  // The items wholly inside the rectangle, or (without fullyInside) overlapping it.
  std::vector<SGuiItemRef> ItemsInRect(const Gdiplus::RectF& rect, float scale, bool fullyInside) const;

  // --- Selection ------------------------------------------------------------------------------
  // A click: an unselected item hit becomes the only one selected, a selected one keeps the
  // selection; nothing hit clears it and answers false.
  bool ClickSelect(const Gdiplus::PointF& point, float scale);
  // A click with the keys held: Shift toggles the item hit; Alt on a selected item selects the
  // one below it instead. The selected item under the point counts before the unselected ones
  // above it, so that Alt clicks go round a stack. Nothing hit changes nothing.
  bool ClickSelectWithKeys(const Gdiplus::PointF& point, float scale, bool shift, bool alt);
  // Each item found is toggled, after clearing the selection unless adding.
  void SelectInRect(const Gdiplus::RectF& rect, float scale, bool add);
  void SelectTouchingRect(const Gdiplus::RectF& rect, float scale, bool add);
  // A group hit becomes the current group and its items the selection, in panel order.
  bool ClickGroup(const Gdiplus::PointF& point, float scale);
  void ClearSelection() { m_selection.clear(); }
  // The panel of the one selected item when it lies in the engine's tree, else an empty handle.
  CInstHandle GetSingleSelectedPanel() const;
  // Moves the selected items by an offset in pixels (during a drag).
  void OffsetSelection(const Gdiplus::PointF& offset, float scale);
  // The offset in pixels by which an arrow key (1 left, 2 up, 4 right, 8 down) moves the
  // selection: a grid unit, an eighth of one with Ctrl, and with Shift alone up to the next whole
  // grid unit of the selection's place in the schematic. Zero: nothing to do.
  Gdiplus::PointF ArrowStep(int direction, bool ctrl, bool shift, float scale) const;

  // --- Geometry -------------------------------------------------------------------------------
  Gdiplus::RectF SelectionBounds(float scale) const;  // panel pixels
  Gdiplus::RectF SelectionBoundsInWindow(float scale) const;
  // Where the edited panel's corner lies in window pixels.
  Gdiplus::PointF PanelOrigin(float scale) const;
  // The edited panel in panel pixels: its size at the origin.
  Gdiplus::RectF PanelRect(float scale) const;
  // What to repaint around the selection, its readout and its groups (window pixels).
  Gdiplus::RectF DirtyRect(float scale) const;

  // --- Overlay (GuiEditorDrawing.cpp) ---------------------------------------------------------
  // Paints the overlay; viewOrigin is the window pixel at the graphics' origin.
  void Draw(Gdiplus::Graphics* g, float scale, const Gdiplus::PointF& viewOrigin) const;
  Gdiplus::RectF ReadoutRect(float scale) const;  // panel pixels
  CString ReadoutText(float scale) const;

 private:
  static constexpr int kThemeEdgeWidth = 63;  // schematic theme: width of the panel's edge bands
  static constexpr int kReadoutFontRole = 36;

  Gdiplus::PointF ToPanel(const Gdiplus::PointF& point, float scale) const;
  // The sum of the places of the panels drilled into, in pixels.
  Gdiplus::PointF PathOffset(float scale) const;
  // The alignment buttons of the single selected item that exist, in panel pixels.
  struct SAlignButton {
    int edge;
    Gdiplus::RectF square;
  };
  std::vector<SAlignButton> AlignButtons(float scale) const;
  bool HitSelected(const Gdiplus::PointF& gridPoint, SGuiItemRef& out) const;
  void ToggleItems(const std::vector<SGuiItemRef>& found, bool add);
  void DrawItems(Gdiplus::Graphics* g, float scale) const;
  void DrawReadout(Gdiplus::Graphics* g, float scale) const;
  void DrawEdgeBands(Gdiplus::Graphics* g, float scale) const;
  void DrawAlignButtons(Gdiplus::Graphics* g, float scale, const Gdiplus::PointF& origin) const;

  CInstHandle m_shown;
  CInstHandle m_edited;
  HandleList m_path;
  bool m_hidden = false;
  std::vector<SGuiItemRef> m_items;
  std::vector<SGuiItemRef> m_selection;
  std::vector<SGuiItemGroup> m_groups;
  SGuiItemGroup m_currentGroup;
};
