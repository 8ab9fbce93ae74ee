#pragma once
// A module panel (type 1191 front panel, 1192 properties panel): the head of its module's View
// chains. Drawing, mouse, hit and GUI-item requests come in through its View input (from the
// parent's panel) or from the schematic window, are clipped and shifted into the panel's own
// coordinates and go down its View output; redraw, capture and window-area requests travel back
// up. The panel also fixes the size of its module's box while the module shows it, and keeps a
// bitmap of its picture for drawing inside that box.
#include <cstdint>
#include <memory>
#include <optional>

#include "engine/component/Inst.h"
#include "engine/moduletypes/SchematicControlArea.h"

namespace Gdiplus {
class Bitmap;
}

// Four edge bits of a rectangle: 1 left, 2 top, 4 right, 8 bottom.
namespace Gdiplus {
class RectEdgeBool {
 public:
  static constexpr uint8_t Left = 1;
  static constexpr uint8_t Top = 2;
  static constexpr uint8_t Right = 4;
  static constexpr uint8_t Bottom = 8;
  static constexpr uint8_t All = 15;

  RectEdgeBool(uint8_t bits = 0) : m_bits(static_cast<uint8_t>(bits & All)) {}
  virtual ~RectEdgeBool() = default;
  RectEdgeBool(const RectEdgeBool&) = default;
  RectEdgeBool& operator=(const RectEdgeBool&) = default;
  uint8_t Bits() const { return m_bits; }
  bool Any(uint8_t bits) const { return (m_bits & bits) != 0; }
  void Set(uint8_t bits, bool on) { m_bits = static_cast<uint8_t>((on ? m_bits | bits : m_bits & ~bits) & All); }

 private:
  uint8_t m_bits;
};
}  // namespace Gdiplus

class CInstWirelessOut;
class CGuiItemList;

class CInstModuleGui : public CInst {
 public:
  static constexpr int kFrontPanelTypeId = 1191;
  static constexpr int kPropertiesPanelTypeId = 1192;

  // With attach and a parent module the panel registers with the module at once.
  CInstModuleGui(int typeId, CSynth* synth, CInstCustom* parent, int x, int y, bool attach = true);
  ~CInstModuleGui() override;

  // --- CInst operations ---------------------------------------------------------------------
  CString GetTypeName() override;
  CString GetTypeHelp() override;
  void LoadState(CArchive& ar, int version) override;
  void SaveState(CArchive& ar) override;
  void DetachLinks() override;
  void ReattachLinks() override;
  void OnMouseEvent(CGuiMouseEvent* event) override;
  bool ContainsPanelPoint(float x, float y) override;
  void R2L_CaptureMouse(TriggerId id, CLink* link, int i) override;
  int32_t R2L_ReleaseMouse(TriggerId id, int i) override;
  CMousePositionInfo* L2R_GetMousePositionInfo(TriggerId id, Gdiplus::PointF point, int i) override;
  void R2L_RedrawView(TriggerId id, int i) override;
  void R2L_RedrawViewArea(TriggerId id, Gdiplus::RectF* area, int i) override;
  void L2R_TriggerId(TriggerId id, int i) override;
  void L2R_GetGuiItems(TriggerId id, CGuiItemList* items, int i) override;
  void L2R_TriggerId3(TriggerId id, CGuiMouseEvent* event, int i) override;
  void L2R_TriggerId4(int32_t stamp, Gdiplus::Graphics* g, float x, float y, float scale, int i,
                      const Gdiplus::RectF* clip) override;
  void L2R_GetWirelessOuts(TriggerId id, WirelessOutList* list, int i) override;
  CWndArea* R2L_GetWndArea(TriggerId id, Gdiplus::RectF* rect, float scale, int i) override;
  Gdiplus::RectF* R2L_GetViewArea(TriggerId id, int i) override;
  void L2R_ViewAreaChanged(TriggerId id, int i) override;
  CInstModuleGui* R2L_GetView(TriggerId id, int i) override;

  // --- The panel's own operations -------------------------------------------------------------
  virtual bool IsPropertiesPanel();
  // The mouse-moves input's value when it is linked, else the default (set on the panels of
  // automatic sets).
  virtual bool PassesMouseMoves();
  // Properties panels always; front panels unless the frameless input is true.
  virtual bool HasFrame();
  // Draws the panel inside its module's box: position of the content in grid units, scale in pixels
  // per grid unit, optional clip in pixels relative to the content's corner.
  virtual void DrawInModuleBox(Gdiplus::PointF position, Gdiplus::Graphics* g, float scale, const Gdiplus::RectF* clip,
                               bool useCache);
  virtual bool IsEmpty();
  virtual bool CollectGuiItems(CGuiItemList& list);
  // The wireless inputs fed by the single wireless output the View output reaches.
  virtual bool CollectWirelessReceivers(InstList& list, CInstWirelessOut** wirelessOut);
  // Sets the view rectangle (grid units, rounded to whole numbers) and keeps it inside the box.
  virtual void ResizePanel(const Gdiplus::RectF& rect, bool notify);
  // Snaps the view rectangle to the box edges it lies on and keeps it inside the box.
  virtual void UpdatePanelArea();

  // Position and size of the panel content in its parent's panel (zero without a module).
  Gdiplus::RectF GetViewRect() const;
  bool HasFlag(uint8_t bits) const { return m_anchorFlags.Any(bits); }
  void SetPanelFlags(bool storeAnchors, uint8_t bits, bool on);
  // Places the panel content in its parent's panel; the box follows.
  void SetViewRect(bool notify, const Gdiplus::RectF& rect);
  CMousePositionInfo* FindItemAt(Gdiplus::PointF point);
  void RenderToCache(float scale, Gdiplus::Size pixelSize, const Gdiplus::RectF* clip);

  // --- Geometry -------------------------------------------------------------------------------
  // Box size in grid units (retired panels set it as they read their state).
  void SetBoxSize(float width, float height) {
    m_boxWidth = width;
    m_boxHeight = height;
  }
  float GetBoxWidth() const { return m_boxWidth; }
  float GetBoxHeight() const { return m_boxHeight; }
  // Content rectangle inside the module box, relative to the module position (grid units).
  const Gdiplus::RectF& GetPanelViewRect() const { return m_viewRect; }
  Gdiplus::PointF GetAreaPos() const { return m_areaPos; }
  uint8_t GetEdgeFlags() const { return m_edgeFlags.Bits(); }
  uint8_t GetAnchorFlags() const { return m_anchorFlags.Bits(); }
  const std::optional<Gdiplus::RectF>& GetAnchors() const { return m_anchors; }
  // Restoring a stored layout (property editors): the place in the parent's panel and the anchors.
  void SetAreaPos(Gdiplus::PointF pos) { m_areaPos = pos; }
  void SetAnchors(const Gdiplus::RectF& anchors) { m_anchors = anchors; }
  void ClampViewRect();
  void UpdateEdgeFlags();
  void StoreAnchors();
  bool IsShownInParent() const { return m_showInParent != 0; }
  void SetShownInParent(uint8_t shown) { m_showInParent = shown; }
  void SetDefaultMouseMoves(bool on) { m_defaultMouseMoves = on ? 1 : 0; }
  bool GetDefaultMouseMoves() const { return m_defaultMouseMoves != 0; }
  Gdiplus::Bitmap* GetCache() const { return m_cache.get(); }
  CLink* GetCaptureLink() const { return m_captureLink; }

 protected:
  Gdiplus::RectF m_viewRect{1.0f, 1.0f, 2.0f, 1.0f};
  Gdiplus::PointF m_areaPos{0.0f, 0.0f};

 private:
  // True the first time a request id arrives (it is then stored).
  bool IsNewRequest(TriggerId id);
  CInstCustom* Module() const { return GetParent(); }
  // The module's position in its schematic (grid units); 0, 0 without a module.
  Gdiplus::PointF ModulePosition() const;
  bool IsInsideShownModule();
  void NotifyViewAreaChanged();
  void Register();
  void Unregister();

  TriggerId m_lastRequestId = -1;
  Gdiplus::RectF m_viewArea;
  CSchematicControlArea m_area;
  float m_boxWidth;
  float m_boxHeight;
  uint8_t m_showInParent = 1;
  std::unique_ptr<Gdiplus::Bitmap> m_cache;
  CLink* m_captureLink = nullptr;
  uint8_t m_defaultMouseMoves = 0;
  Gdiplus::RectEdgeBool m_edgeFlags{Gdiplus::RectEdgeBool::All};
  Gdiplus::RectEdgeBool m_anchorFlags{0};
  uint8_t m_framelessInput = 0;
  std::optional<Gdiplus::RectF> m_anchors;
};
