#pragma once
// CSchematicView: the shown module's zoom and scroll, the conversions between grid units,
// schematic pixels and client pixels, the rules on what a module may receive, putting removed
// components back and taking them out, and the selection of the shown module.
#include <vector>

#include "editor/handle/InstHandle.h"
#include "editor/view/SchematicDrawing.h"
#include "platform/base/Geometry.h"

class ISchematicViewWindow;

class CSchematicView {
 public:
  explicit CSchematicView(ISchematicViewWindow* window) : m_pWnd(window) {}
  CSchematicView(const CSchematicView&) = delete;
  CSchematicView& operator=(const CSchematicView&) = delete;

  void SetEngine(CSynth* engine) { m_pSynth = engine; }
  CSynth* GetEngine() const { return m_pSynth; }

  // --- Shown module, zoom and scroll ---------------------------------------------------------
  CInstHandle GetShownModule() const;
  CInstHandle GetRootModule() const;
  float GetGridSize() const;
  void GetScroll(Gdiplus::PointF& out) const;
  // Limited to 0 .. grid size x 1019 when clamp is set, rounded to whole pixels; true when changed.
  bool SetScroll(float x, float y, bool clamp);
  void SetScrollFrom(const Gdiplus::PointF& base, const Gdiplus::PointF& gridOffset);
  void SetGridSize(float size, bool updateZoomPanel);
  void ZoomAt(const Gdiplus::PointF& scroll, float size);
  void ResetZoom();
  Gdiplus::RectF GetVisibleRect() const;

  // --- Conversions (through the scroll; none scales) -----------------------------------------
  Gdiplus::PointF SchematicToClient(const Gdiplus::PointF& p) const;
  Gdiplus::PointF ClientToSchematic(const Gdiplus::PointF& p) const;
  Gdiplus::RectF SchematicRectToClient(const Gdiplus::RectF& r) const;
  Gdiplus::RectF ClientRectToSchematic(const Gdiplus::RectF& r) const;
  void SetInsertPoint(const Gdiplus::PointF& client);
  Gdiplus::PointF GetInsertPoint() const { return m_insertPoint; }

  std::vector<CLink*> GetShownModuleLinks() const;
  CInstHandle GetNextChild(const CInstHandle& h) const;
  CInstHandle GetPreviousChild(const CInstHandle& h) const;

  // --- Placing -------------------------------------------------------------------------------
  // -1 no restriction, 0 refused, 1 allowed.
  int CanAddPrimitive(int16_t typeId) const;
  bool IsPrimitiveAllowed(int16_t typeId) const { return CanAddPrimitive(typeId) != 0; }

  // Puts back components an undone delete took out (last first), under the audio lock.
  void RestoreComponents(std::vector<CInstHandle> handles);
  // Takes components out of their modules (first first), under the audio lock, and drops them from
  // the selection.
  void RemoveComponents(const std::vector<CInstHandle>& handles);

  // --- Link compatibility -------------------------------------------------------------------
  // May the source's pin feed the target's input: the data types, a Template pin's allowed types
  // and the poly section's end points; anything goes while Shift is held.
  bool CanLinkConnectors(const CInstHandle& src, int srcPin, const CInstHandle& dst, int dstInput) const;

  // --- Selection -----------------------------------------------------------------------------
  bool IsSelected(const CInstHandle& h) const { return h.FindInList(m_selection) >= 0; }
  void SetSelected(const CInstHandle& h, bool selected);
  void ToggleSelected(const CInstHandle& h) { SetSelected(h, !IsSelected(h)); }
  void SelectHandles(const HandleList& handles);
  void ClearSelection() { m_selection.clear(); }
  const HandleList& GetSelection() const { return m_selection; }

 private:
  bool InRootOrNone() const;

  ISchematicViewWindow* m_pWnd;
  Gdiplus::PointF m_insertPoint{6.0f, 6.0f};
  HandleList m_selection;
  CSynth* m_pSynth = nullptr;

 public:
  // --- Drawing (SchematicDrawing.cpp): rectangles in client pixels ---------------------------
  // The shown module without the selected components (the window's cached picture).
  void DrawShownModule(Gdiplus::Graphics* g, const Gdiplus::RectF& clientRect);
  // Background, the unselected contents and the overlays.
  void DrawSchematicRegion(Gdiplus::Graphics* g, const Gdiplus::RectF& clientRect, bool longLabels);
  void DrawComponentRegion(Gdiplus::Graphics* g, const Gdiplus::RectF& clientRect, CInst* component);
  // Background and every component, the selection included, without overlays.
  void DrawPlainRegion(Gdiplus::Graphics* g, const Gdiplus::RectF& clientRect);
  void DrawComponents(Gdiplus::Graphics* g, std::vector<CInstHandle> handles);
  void DrawOverlays(Gdiplus::Graphics* g, const Gdiplus::RectF& clientRect, bool noBar, bool greyPrimitives,
                    bool longLabels);
  void DrawBackground(Gdiplus::Graphics* g, const Gdiplus::RectF& clientRect, const Gdiplus::PointF& scroll);
  void FillGrid(Gdiplus::Graphics* g, const Gdiplus::RectF& r, const Gdiplus::PointF& scroll);
  void DrawSelectionFrame(Gdiplus::Graphics* g, const CInstHandle& h, const Gdiplus::RectF& clientRect, bool noBar,
                          bool greyPrimitives);
  void DrawSelectionOutline(Gdiplus::Graphics* g, const CInstHandle& h, bool noBar);
  void DrawResizeGrip(Gdiplus::Graphics* g, const CInstHandle& h);
  void DrawSyncCountTag(Gdiplus::Graphics* g, const CInstHandle& h);
  void DrawConnectorLongLabels(Gdiplus::Graphics* g);
  // The bar under the frame with every offered button; hoveredIndex is the bar position under the
  // pointer (-1: none).
  void DrawActionBar(Gdiplus::Graphics* g, const Gdiplus::RectF& selectionFrame, int hoveredIndex) const;
  void DrawActionButton(Gdiplus::Graphics* g, int kind, const Gdiplus::RectF& box, bool hovered) const;
  void DrawSyncCopyBadge(Gdiplus::Graphics* g);
  void DrawFollowBadge(Gdiplus::Graphics* g);
  const SGridTile& GetGridTile() const { return m_gridTile; }
  void SetDrawingMarks(const SDrawingMarks& marks) { m_marks = marks; }
  const SDrawingMarks& GetDrawingMarks() const { return m_marks; }
  void SetHoveredAction(int index) { m_hoveredAction = index; }

 private:
  void DrawContentsOf(Gdiplus::Graphics* g, const Gdiplus::RectF* clip, const std::vector<CInst*>& only,
                      const std::vector<CInst*>& except, bool skipLinksOfExcepted, bool panelsAsConnectors,
                      bool linksOnTop, bool noLinks);
  SGridTile m_gridTile;
  SDrawingMarks m_marks;
  bool m_showSelection = true;
  int m_hoveredAction = -1;
};
