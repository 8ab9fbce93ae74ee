/*
 * Shows the view linked to a panel's View output, both in the box of the panel's module and inside
 * the view of an outer panel. Two places are kept apart: m_viewRect is the content's place in the
 * module box, m_areaPos its position in the parent's view, and both use the size held in
 * m_viewRect. Drawing and mouse requests are shifted into content coordinates and leave through
 * the View output, while redraw, capture and window requests travel back through the View input.
 * Size changes clamp or stretch the content and can notify nested panels, which then follow
 * through their anchors.
 */
#include "engine/modules/InstModuleGui.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "catalogue/PrimitivePins.h"
#include "engine/core/RunMode.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "engine/core/EngineServices.h"
#include "engine/support/GuiItemList.h"
#include "engine/core/GuiMouseEvent.h"
#include "engine/modules/InstCustom.h"
#include "engine/modules/InstWirelessIn.h"
#include "engine/modules/InstWirelessOut.h"
#include "engine/component/Link.h"
#include "engine/moduletypes/ModuleEngine.h"
#include "engine/moduletypes/PanelEngine.h"
#include "engine/moduletypes/SchematicWindow.h"
#include "platform/base/StringTable.h"
#include "platform/gdiplus/classes/Graphics.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/Exceptions.h"

namespace {

// Both panel types have the View input and output and the mouse-moves input at the same indices;
// only the front panel has the frameless input.
namespace PanelIn = FrontPanelPins::In;
namespace PanelOut = FrontPanelPins::Out;
static_assert(static_cast<int>(PanelIn::kView) == PropertiesPanelPins::In::kView &&
              static_cast<int>(PanelIn::kMouseMoves) == PropertiesPanelPins::In::kMouseMoves &&
              static_cast<int>(PanelOut::kView) == PropertiesPanelPins::Out::kView);

constexpr float kEpsilon = std::numeric_limits<float>::epsilon();  // 1.1920929e-7
// Largest side of a cached panel picture; larger panels are not cached (nor drawn in the box).
constexpr int kMaxCacheSide = 16384;

float ReadFloat(CArchive& ar) {
  float value = 0.0f;
  ar >> value;
  // A damaged record must not carry infinities or NaN into the box geometry.
  if (!std::isfinite(value)) ThrowFileCorrupted();
  return value;
}

// Where the panel content may lie in the module box (grid units, relative to the module position):
// with a frame, margins of two units left and right and one at top and bottom inside the box
// (which starts one unit left of the module position); without one, the box itself.
struct ContentMargins {
  float minX, minY;               // least position of the content
  float rightInset, bottomInset;  // box width / height less these are the farthest edges
};

ContentMargins MarginsOf(bool framed) {
  // In a box of 6 by 3, framed content may span X 1 to 3 and Y 1 to 2, hence 2 by 1 units;
  // frameless content spans X -1 to 5 and Y 0 to 3, the full 6 by 3.
  return framed ? ContentMargins{1.0f, 1.0f, 3.0f, 1.0f} : ContentMargins{-1.0f, 0.0f, 1.0f, 0.0f};
}

// The pixel count of a length in grid units at a scale, rounded up; -1 when out of range.
int PixelLength(float units, float scale) {
  const float pixels = std::ceil(units * scale);
  // The range is tested while the value is still a float, because converting a float that does not
  // fit into an int is undefined. A length of 12.3 units at scale 8 gives 98.4 and so 99 pixels.
  if (!std::isfinite(pixels) || pixels < 0.0f || pixels > static_cast<float>(kMaxCacheSide)) return -1;
  return static_cast<int>(pixels);
}

// Sets high-quality drawing on a graphics for the time of a scope.
class QualityScope {
 public:
  explicit QualityScope(Gdiplus::Graphics& g) : m_g(g) {
    m_smoothing = g.GetSmoothingMode();
    m_text = g.GetTextRenderingHint();
    m_interpolation = g.GetInterpolationMode();
    g.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
    g.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias);
    g.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
  }
  ~QualityScope() {
    m_g.SetSmoothingMode(m_smoothing);
    m_g.SetTextRenderingHint(m_text);
    m_g.SetInterpolationMode(m_interpolation);
  }
  QualityScope(const QualityScope&) = delete;
  QualityScope& operator=(const QualityScope&) = delete;

 private:
  Gdiplus::Graphics& m_g;
  Gdiplus::SmoothingMode m_smoothing;
  Gdiplus::TextRenderingHint m_text;
  Gdiplus::InterpolationMode m_interpolation;
};

}  // namespace

// Answers null when there is no engine or when it does not implement IPanelEngine, so callers test
// the result before use.
IPanelEngine* GetPanelEngine(CSynth* synth) { return dynamic_cast<IPanelEngine*>(GetEngineServices(synth)); }

CInstModuleGui::CInstModuleGui(int typeId, CSynth* synth, CInstCustom* parent, int x, int y, bool attach)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)),
      m_area(this),
      m_boxWidth(typeId == kPropertiesPanelTypeId ? 20.0f : 6.0f),
      m_boxHeight(typeId == kPropertiesPanelTypeId ? 8.0f : 3.0f) {
  // With attach false the panel exists without being in the module's panel list until Register
  // runs, for instance through ReattachLinks.
  if (attach && parent) Register();
}

CInstModuleGui::~CInstModuleGui() {
  // This also runs when DetachLinks has already unregistered the panel, which RemovePanel allows.
  // The engine's panel under the mouse is cleared afterwards, since it would otherwise point to a
  // destroyed object.
  Unregister();
  if (IPanelEngine* engine = GetPanelEngine(GetSynth()))
    if (engine->GetPanelUnderMouse() == this) engine->SetPanelUnderMouse(nullptr);
}

void CInstModuleGui::Register() {
  if (CInstCustom* module = Module()) module->AddPanel(this);
}

void CInstModuleGui::Unregister() {
  if (CInstCustom* module = Module()) module->RemovePanel(this);
}

CString CInstModuleGui::GetTypeName() { return LoadResString(IsPropertiesPanel() ? 23495 : 23493); }
CString CInstModuleGui::GetTypeHelp() { return LoadResString(IsPropertiesPanel() ? 23494 : 23492); }

Gdiplus::PointF CInstModuleGui::ModulePosition() const {
  CInstCustom* module = Module();
  return module ? Gdiplus::PointF(static_cast<float>(module->GetX()), static_cast<float>(module->GetY()))
                : Gdiplus::PointF(0.0f, 0.0f);
}

// Stops a request that reaches the panel over several links from being handled twice. Drawing,
// mouse, item and wireless requests share the one remembered id, so a repeat is recognised only
// while no request with another id has come in between.
bool CInstModuleGui::IsNewRequest(TriggerId id) {
  if (id == m_lastRequestId) return false;
  m_lastRequestId = id;
  return true;
}

// --- Own operations ------------------------------------------------------------------------------

bool CInstModuleGui::IsPropertiesPanel() { return GetTypeId() == kPropertiesPanelTypeId; }

bool CInstModuleGui::PassesMouseMoves() {
  CConnectorIn* in = GetInput(PanelIn::kMouseMoves);
  // A linked input overrides the stored default, even when it delivers false.
  if (in && in->HasLinks()) return in->GetBoolean(NewTriggerId());
  return m_defaultMouseMoves != 0;
}

bool CInstModuleGui::HasFrame() {
  if (IsPropertiesPanel()) return true;
  CConnectorIn* in = GetInput(FrontPanelPins::In::kFrameless);
  // The input is read afresh on each call instead of using m_framelessInput, which serves
  // L2R_TriggerId for noticing a change.
  return !(in && in->GetBoolean(NewTriggerId()));
}

bool CInstModuleGui::IsEmpty() {
  CConnectorOut* out = GetOutputAt(PanelOut::kView);
  return !out || !out->HasLinks();
}

bool CInstModuleGui::CollectGuiItems(CGuiItemList& list) {
  CConnectorOut* out = GetOutputAt(PanelOut::kView);
  if (!GetEngine() || !out) return false;
  // Nested panels add themselves in L2R_GetGuiItems and do not pass the request on, so their own
  // contents are not part of the list. The answer covers the whole list, including entries the
  // caller had put there before.
  out->L2R_GetGuiItems(NewTriggerId(), &list);
  return !list.IsEmpty();
}

bool CInstModuleGui::CollectWirelessReceivers(InstList& list, CInstWirelessOut** wirelessOut) {
  CConnectorOut* out = GetOutputAt(PanelOut::kView);
  if (!GetEngine() || !out) return false;
  WirelessOutList outputs;
  out->L2R_GetWirelessOuts(NewTriggerId(), &outputs);
  // Receivers are taken only when exactly one wireless output is reached. With none or several the
  // choice would be ambiguous, so nothing is added and the caller's wirelessOut keeps its value.
  if (outputs.size() == 1 && outputs[0]) {
    if (wirelessOut) *wirelessOut = outputs[0];
    for (CInstWirelessIn* receiver : outputs[0]->GetReceivers()) list.push_back(receiver);
  }
  return !list.empty();
}

void CInstModuleGui::NotifyViewAreaChanged() {
  IPanelEngine* engine = GetPanelEngine(GetSynth());
  CConnectorOut* out = GetOutputAt(PanelOut::kView);
  if (engine && engine->IsViewAreaNotificationOn() && out) out->L2R_ViewAreaChanged(NewTriggerId());
}

void CInstModuleGui::ResizePanel(const Gdiplus::RectF& rect, bool notify) {
  // Positions and sizes snap to whole grid units; under the default rounding mode halves go to the
  // even neighbour, so 2.5 becomes 2 and 3.5 becomes 4.
  m_viewRect = Gdiplus::RectF(std::nearbyint(rect.X), std::nearbyint(rect.Y), std::nearbyint(rect.Width),
                              std::nearbyint(rect.Height));
  // One pass can leave oversized content before the near limit. In a framed box 6 wide, X 0 and
  // width 5 become X 1 and width 4, then the shift to the far limit 3 gives X -1. The second pass
  // cuts that to X 1 and width 2.
  ClampViewRect();
  ClampViewRect();
  if (!notify) return;
  UpdateEdgeFlags();
  NotifyViewAreaChanged();
}

void CInstModuleGui::UpdatePanelArea() {
  const ContentMargins m = MarginsOf(HasFrame());
  Gdiplus::RectF& r = m_viewRect;
  // An attached edge is put back on its limit after the box or the frame has changed. For left and
  // top the opposite edge is held first, so moving the near edge changes the size and not the far
  // edge.
  if (m_edgeFlags.Any(Gdiplus::RectEdgeBool::Left)) {
    const float right = r.X + r.Width;
    r.X = m.minX;
    r.Width = right - r.X;
  }
  if (m_edgeFlags.Any(Gdiplus::RectEdgeBool::Top)) {
    const float bottom = r.Y + r.Height;
    r.Y = m.minY;
    r.Height = bottom - r.Y;
  }
  // Right and bottom come after left and top because their sizes are computed from the final X and
  // Y.
  if (m_edgeFlags.Any(Gdiplus::RectEdgeBool::Right)) r.Width = m_boxWidth - r.X - m.rightInset;
  if (m_edgeFlags.Any(Gdiplus::RectEdgeBool::Bottom)) r.Height = m_boxHeight - r.Y - m.bottomInset;
  ClampViewRect();
  NotifyViewAreaChanged();
}

void CInstModuleGui::ClampViewRect() {
  const ContentMargins m = MarginsOf(HasFrame());
  const float minX = m.minX;
  const float minY = m.minY;
  const float maxRight = m_boxWidth - m.rightInset;
  const float maxBottom = m_boxHeight - m.bottomInset;
  Gdiplus::RectF& r = m_viewRect;
  // Content that starts before the limit is cut there, with its far edge staying in place.
  if (r.X < minX) {
    r.Width -= minX - r.X;
    r.X = minX;
  }
  if (r.Y < minY) {
    r.Height -= minY - r.Y;
    r.Y = minY;
  }
  // Content reaching past the far limit is first moved back at full size and only then shortened.
  // The size never drops below one unit, even when the box leaves less room than that.
  r.X = std::min(r.X, maxRight - r.Width);
  r.Y = std::min(r.Y, maxBottom - r.Height);
  r.Width = std::max(1.0f, std::min(r.Width, maxRight - r.X));
  r.Height = std::max(1.0f, std::min(r.Height, maxBottom - r.Y));
}

void CInstModuleGui::UpdateEdgeFlags() {
  const ContentMargins m = MarginsOf(HasFrame());
  const Gdiplus::RectF& r = m_viewRect;
  uint8_t bits = 0;
  // The comparison is exact, so an edge counts as attached only when it lies precisely on its
  // limit. UpdatePanelArea later stretches the content along the edges marked here.
  if (r.X == m.minX) bits |= Gdiplus::RectEdgeBool::Left;
  if (r.Y == m.minY) bits |= Gdiplus::RectEdgeBool::Top;
  if (r.X + r.Width == m_boxWidth - m.rightInset) bits |= Gdiplus::RectEdgeBool::Right;
  if (r.Y + r.Height == m_boxHeight - m.bottomInset) bits |= Gdiplus::RectEdgeBool::Bottom;
  m_edgeFlags = Gdiplus::RectEdgeBool(bits);
}

Gdiplus::RectF CInstModuleGui::GetViewRect() const {
  if (!Module()) return Gdiplus::RectF();
  // This is the rectangle in the parent's view, so the position comes from m_areaPos and only the
  // size from m_viewRect.
  return Gdiplus::RectF(m_areaPos.X, m_areaPos.Y, m_viewRect.Width, m_viewRect.Height);
}

void CInstModuleGui::SetPanelFlags(bool storeAnchors, uint8_t bits, bool on) {
  m_anchorFlags.Set(bits, on);
  if (storeAnchors) StoreAnchors();
}

void CInstModuleGui::SetViewRect(bool notify, const Gdiplus::RectF& rect) {
  // The box is sized around the content here, the reverse of UpdatePanelArea: framed content at X
  // 1 with width 10 gives a box width of 1 + 10 + 3 = 14.
  const ContentMargins m = MarginsOf(HasFrame());
  m_areaPos = Gdiplus::PointF(rect.X, rect.Y);
  m_viewRect.Width = rect.Width;
  m_viewRect.Height = rect.Height;
  m_boxWidth = m_viewRect.X + rect.Width + m.rightInset;
  m_boxHeight = m_viewRect.Y + rect.Height + m.bottomInset;
  // With old flags left set, UpdatePanelArea would pull edges back to their limits and undo the
  // size just given. Cleared flags leave it only the clamping, and UpdateEdgeFlags then finds the
  // attached edges anew.
  m_edgeFlags = Gdiplus::RectEdgeBool(0);
  CInstCustom* module = Module();
  if (module && module->GetCurrentPanel() == this)
    module->UpdatePanelAndSort();
  else
    UpdatePanelArea();
  UpdateEdgeFlags();
  // With notify the new place becomes the reference for later parent resizes. Without it the
  // anchors stay as they were and the engine is told of the resize instead.
  if (notify) {
    StoreAnchors();
  } else if (IPanelEngine* engine = GetPanelEngine(GetSynth())) {
    engine->OnFrontPanelResized(this);
  }
}

void CInstModuleGui::StoreAnchors() {
  // Anchors hold the position relative to the parent's far edges: content at X 30 in a parent 100
  // wide stores -70. Without a parent view they stay empty, and L2R_ViewAreaChanged then leaves
  // the panel alone.
  m_anchors.reset();
  CConnectorIn* in = GetInput(PanelIn::kView);
  const Gdiplus::RectF* parent = in ? in->R2L_GetViewArea(NewTriggerId()) : nullptr;
  if (!parent) return;
  m_anchors = Gdiplus::RectF(m_areaPos.X - parent->Width, m_areaPos.Y - parent->Height, m_viewRect.Width,
                             m_viewRect.Height);
}

void CInstModuleGui::L2R_ViewAreaChanged(TriggerId, int) {
  if (!m_anchors) return;
  CConnectorIn* in = GetInput(PanelIn::kView);
  const Gdiplus::RectF* parentArea = in ? in->R2L_GetViewArea(NewTriggerId()) : nullptr;
  if (!parentArea) return;
  // The pointer leads to storage of the answering panel, which its next R2L_GetViewArea call
  // overwrites, so the values are copied before anything else is asked.
  const Gdiplus::RectF p = *parentArea;
  const Gdiplus::RectF a = *m_anchors;
  float x = m_areaPos.X;
  float y = m_areaPos.Y;
  float w = m_viewRect.Width;
  float h = m_viewRect.Height;
  // One axis: the near edge follows the parent's far edge (near bit), the far edge follows it (far
  // bit), or the whole rectangle moves with it (both).
  auto follow = [](bool nearBit, bool farBit, float parentSize, float anchorPos, float anchorSize, float& pos,
                   float& size) {
    if (nearBit && farBit) {
      // With an anchor of -70 and a parent grown from 100 to 120, the content moves from 30 to 50
      // and keeps its size.
      pos = parentSize + anchorPos;
    } else if (nearBit) {
      // The far edge stays where it is. For content at 30 with width 40 and the same growth, the
      // end remains 70, the near edge goes to 50 and the width becomes 20.
      const float end = pos + size;
      size = std::max(1.0f, end - (parentSize + anchorPos));
      pos = end - size;
    } else if (farBit) {
      // Here the near edge stays: -70 + 40 + 120 - 30 widens the same content from 40 to 60.
      size = std::max(1.0f, anchorPos + anchorSize + parentSize - pos);
    }
  };
  follow(HasFlag(Gdiplus::RectEdgeBool::Left), HasFlag(Gdiplus::RectEdgeBool::Right), p.Width, a.X, a.Width, x, w);
  follow(HasFlag(Gdiplus::RectEdgeBool::Top), HasFlag(Gdiplus::RectEdgeBool::Bottom), p.Height, a.Y, a.Height, y, h);
  // Passing false keeps the anchors, so a size held at the minimum of 1 is not taken as the new
  // reference. In the far-edge case a parent shrunk to 50 gives width 1, and growing it back to
  // 100 restores 40. An unchanged rectangle is not set again, which spares a needless round of
  // notices.
  if (x != m_areaPos.X || y != m_areaPos.Y || w != m_viewRect.Width || h != m_viewRect.Height)
    SetViewRect(false, Gdiplus::RectF(x, y, w, h));
}

// --- Drawing -----------------------------------------------------------------------------------------

void CInstModuleGui::L2R_TriggerId4(int32_t stamp, Gdiplus::Graphics* g, float x, float y, float scale, int,
                                    const Gdiplus::RectF* clip) {
  if (!m_showInParent || !g) return;
  // Without an engine, RenderToCache sends the fixed id 1 every time, so the duplicate test is
  // skipped; it would refuse every drawing after the first.
  if (GetEngine() && !IsNewRequest(stamp)) return;
  const Gdiplus::RectF r(m_areaPos.X * scale, m_areaPos.Y * scale, m_viewRect.Width * scale,
                         m_viewRect.Height * scale);
  Gdiplus::RectF drawn = r;
  if (clip && !IntersectRectF(drawn, r, *clip)) return;
  // The pair x, y is the view pixel that lies at the origin of the graphics, so subtracting it
  // turns view pixels into graphics pixels.
  Gdiplus::RectF region(drawn.X - x, drawn.Y - y, drawn.Width, drawn.Height);
  if (scale != 8.0f) region = Gdiplus::RectF(region.X - 1.0f, region.Y - 1.0f, region.Width + 2.0f, region.Height + 2.0f);
  region.Width += 1.0f;
  region.Height += 1.0f;
  Gdiplus::Region saved;
  g->GetClip(&saved);
  g->SetClip(region, Gdiplus::CombineModeIntersect);
  // The clip and the origin are handed on in the panel's own pixels. For a panel at pixel 50 and x
  // 0, the contents receive -50, so their pixel 0 lands at 50 again.
  const Gdiplus::RectF inner(drawn.X - r.X, drawn.Y - r.Y, drawn.Width, drawn.Height);
  if (CConnectorOut* out = GetOutputAt(PanelOut::kView))
    out->L2R_TriggerId4(stamp, g, x - r.X, y - r.Y, scale, &inner);
  // The graphics is shared with whatever the caller draws next, so the narrowed clip must not
  // outlast this call.
  g->SetClip(&saved, Gdiplus::CombineModeReplace);
}

bool CInstModuleGui::IsInsideShownModule() {
  IEngineServices* engine = GetEngine();
  if (!engine) return false;
  // The walk starts at the module in whose view this panel's box appears and continues to the
  // root, so a panel nested several levels below the shown module counts too.
  for (CInstCustom* m = Module() ? Module()->GetParent() : nullptr; m; m = m->GetParent())
    if (engine->IsCurrentModule(m)) return true;
  return false;
}

void CInstModuleGui::DrawInModuleBox(Gdiplus::PointF position, Gdiplus::Graphics* g, float scale,
                                     const Gdiplus::RectF* clip, bool useCache) {
  if (!g) return;
  const float px = position.X * scale;
  const float py = position.Y * scale;
  if (useCache) {
    // An out-of-range length is -1, which no bitmap's size equals. The cache then counts as stale,
    // RenderToCache drops it and nothing is drawn.
    const int pw = PixelLength(m_viewRect.Width, scale);
    const int ph = PixelLength(m_viewRect.Height, scale);
    IPanelEngine* panelEngine = GetPanelEngine(GetSynth());
    // A picture of another size is rebuilt too, also while live rendering is off.
    const bool stale = !m_cache || static_cast<int>(m_cache->GetWidth()) != pw ||
                       static_cast<int>(m_cache->GetHeight()) != ph;
    if (!GetEngine() || (panelEngine && panelEngine->IsLivePanelRendering()) || stale)
      RenderToCache(scale, Gdiplus::Size(pw, ph), clip);
    if (m_cache) {
      if (clip) {
        Gdiplus::RectF part;
        // The clip is relative to the panel picture, so the same part serves as source and,
        // shifted by px and py, as target. Outside the picture nothing is copied.
        if (IntersectRectF(part, *clip, Gdiplus::RectF(0.0f, 0.0f, static_cast<float>(pw), static_cast<float>(ph))))
          g->DrawImage(m_cache.get(), Gdiplus::RectF(px + part.X, py + part.Y, part.Width, part.Height), part.X, part.Y,
                       part.Width, part.Height, Gdiplus::UnitPixel);
      } else {
        g->DrawImage(m_cache.get(), Gdiplus::RectF(px, py, static_cast<float>(pw), static_cast<float>(ph)));
      }
    }
    // Exported plug-ins keep no pictures of panels that are not on screen.
    if (IsPluginRunTime() && !IsInsideShownModule()) m_cache.reset();
    return;
  }
  Gdiplus::Region saved;
  g->GetClip(&saved);
  g->SetClip(Gdiplus::RectF(px, py, m_viewRect.Width * scale, m_viewRect.Height * scale), Gdiplus::CombineModeReplace);
  g->TranslateTransform(px, py);
  if (CConnectorOut* out = GetOutputAt(PanelOut::kView))
    out->L2R_TriggerId4(NewTriggerId(), g, 0.0f, 0.0f, scale, clip);
  // The clip was saved before the graphics was moved, so the move is undone first and the clip is
  // put back under the same transform.
  g->TranslateTransform(-px, -py);
  g->SetClip(&saved, Gdiplus::CombineModeReplace);
}

void CInstModuleGui::RenderToCache(float scale, Gdiplus::Size pixelSize, const Gdiplus::RectF* clip) {
  // A picture of the wrong size goes before the size test below, so that a size which cannot be
  // cached leaves no old picture behind to be drawn.
  if (m_cache && (static_cast<int>(m_cache->GetWidth()) != pixelSize.Width ||
                  static_cast<int>(m_cache->GetHeight()) != pixelSize.Height))
    m_cache.reset();
  if (pixelSize.Width <= 0 || pixelSize.Height <= 0) return;  // nothing to keep (or out of range)
  bool fresh = false;
  if (!m_cache) {
    m_cache = std::make_unique<Gdiplus::Bitmap>(pixelSize.Width, pixelSize.Height, Gdiplus::PixelFormat32bppPARGB);
    fresh = true;
  }
  Gdiplus::Graphics g(m_cache.get());
  // A new bitmap starts out transparent. A reused one must be emptied, or translucent parts would
  // be drawn over their former selves; with a clip only that part is emptied and the rest of the
  // picture stays valid.
  if (!fresh) {
    if (clip) {
      g.SetClip(*clip, Gdiplus::CombineModeReplace);
      g.Clear(Gdiplus::Color(0, 0, 0, 0));
      g.ResetClip();
    } else {
      g.Clear(Gdiplus::Color(0x00FFFFFFu));
    }
  }
  // Declared after the graphics and therefore destroyed before it, while the graphics its
  // destructor writes to still exists.
  QualityScope quality(g);
  g.SetClip(Gdiplus::Rect(0, 0, pixelSize.Width, pixelSize.Height), Gdiplus::CombineModeReplace);
  const TriggerId id = GetEngine() ? NewTriggerId() : 1;
  if (CConnectorOut* out = GetOutputAt(PanelOut::kView)) out->L2R_TriggerId4(id, &g, 0.0f, 0.0f, scale, clip);
}

// --- Mouse and hit queries ------------------------------------------------------------------------------

void CInstModuleGui::L2R_TriggerId3(TriggerId id, CGuiMouseEvent* event, int) {
  if (!m_showInParent || !event || !IsNewRequest(id)) return;
  // The event object belongs to the caller and may go on to other receivers, so it is shifted for
  // the contents only and gets its position back at the end.
  const Gdiplus::PointF original = event->position;
  event->position = Gdiplus::PointF(original.X - m_areaPos.X, original.Y - m_areaPos.Y);
  CConnectorOut* out = GetOutputAt(PanelOut::kView);
  switch (event->kind) {
    case GMEK_CaptureEnd:
    case GMEK_CapturedMove:
      // Only a capture link that is still one of the panel's links.
      if (m_captureLink && out && std::find(out->GetLinks().begin(), out->GetLinks().end(), m_captureLink) !=
                                      out->GetLinks().end())
        m_captureLink->L2R_TriggerId3(id, event);
      break;
    case GMEK_Move:
      if (out && PassesMouseMoves()) out->L2R_TriggerId3(id, event);
      break;
    case GMEK_FilesDragOver:
    case GMEK_FilesLeft:
    case GMEK_FilesDropped:
      if (out) out->L2R_TriggerId3(id, event);
      break;
    default: {
      const Gdiplus::PointF& p = event->position;
      // Other kinds reach the contents only inside the view, with right and bottom edges excluded:
      // at width 16, X 15.9 passes and 16 does not. Moves and file drags above skip this test, so
      // contents can also notice the mouse leaving.
      if (out && p.X >= 0.0f && p.Y >= 0.0f && p.X < m_viewRect.Width && p.Y < m_viewRect.Height)
        out->L2R_TriggerId3(id, event);
      break;
    }
  }
  event->position = original;
}

void CInstModuleGui::OnMouseEvent(CGuiMouseEvent* event) {
  if (!event) return;
  // This is recorded before moves are filtered, so a panel that does not pass moves still counts
  // as the one under the mouse. R2L_GetWndArea depends on it.
  if (IPanelEngine* engine = GetPanelEngine(GetSynth())) engine->SetPanelUnderMouse(this);
  if (event->kind == GMEK_Move && !PassesMouseMoves()) return;
  const Gdiplus::PointF at = ModulePosition();
  const Gdiplus::PointF original = event->position;
  // The event arrives in the coordinates of the schematic around the module. With the module at X
  // 10 and the content at 1, an event at 15 reaches the contents as 4.
  event->position = Gdiplus::PointF(original.X - (at.X + m_viewRect.X), original.Y - (at.Y + m_viewRect.Y));
  if (CConnectorOut* out = GetOutputAt(PanelOut::kView)) out->L2R_TriggerId3(NewTriggerId(), event);
  event->position = original;
}

CMousePositionInfo* CInstModuleGui::L2R_GetMousePositionInfo(TriggerId id, Gdiplus::PointF point, int) {
  if (!m_showInParent || !IsNewRequest(id)) return nullptr;
  const Gdiplus::PointF local(point.X - m_areaPos.X, point.Y - m_areaPos.Y);
  if (local.X < 0.0f || local.Y < 0.0f || local.X > m_viewRect.Width || local.Y > m_viewRect.Height) return nullptr;
  CConnectorOut* out = GetOutputAt(PanelOut::kView);
  return out ? out->L2R_GetMousePositionInfo(id, local) : nullptr;
}

CMousePositionInfo* CInstModuleGui::FindItemAt(Gdiplus::PointF point) {
  CConnectorOut* out = GetOutputAt(PanelOut::kView);
  return out ? out->L2R_GetMousePositionInfo(NewTriggerId(), point) : nullptr;
}

bool CInstModuleGui::ContainsPanelPoint(float x, float y) {
  const Gdiplus::PointF at = ModulePosition();
  const float lx = x - at.X;
  const float ly = y - at.Y;
  // The near edges belong to the content and the far ones do not: with X 1 and width 16, a
  // relative X of 1 is inside and 17 is outside.
  return lx >= m_viewRect.X && ly >= m_viewRect.Y && lx < m_viewRect.X + m_viewRect.Width &&
         ly < m_viewRect.Y + m_viewRect.Height;
}

void CInstModuleGui::R2L_CaptureMouse(TriggerId id, CLink* link, int) {
  // The link is remembered at each panel on the way, so the events of the capture can later be led
  // back down the same path by L2R_TriggerId3.
  m_captureLink = link;
  if (CConnectorIn* in = GetInput(PanelIn::kView)) in->R2L_CaptureMouse(id);
}

int32_t CInstModuleGui::R2L_ReleaseMouse(TriggerId id, int) {
  m_captureLink = nullptr;
  CConnectorIn* in = GetInput(PanelIn::kView);
  return in ? in->R2L_ReleaseMouse(id) : 0;
}

// --- Requests travelling up ---------------------------------------------------------------------------

void CInstModuleGui::R2L_RedrawView(TriggerId id, int i) {
  Gdiplus::RectF whole(0.0f, 0.0f, m_viewRect.Width, m_viewRect.Height);
  R2L_RedrawViewArea(id, &whole, i);
}

void CInstModuleGui::R2L_RedrawViewArea(TriggerId id, Gdiplus::RectF* area, int) {
  IEngineServices* engine = GetEngine();
  // Empty areas end here, so they cause neither a request to the parent nor a queued redraw.
  if (!engine || !area || area->Width <= kEpsilon || area->Height <= kEpsilon) return;
  if (m_showInParent) {
    if (CConnectorIn* in = GetInput(PanelIn::kView)) {
      // The content may be visible in two places. Towards the parent's view the area moves by
      // m_areaPos; for the module box it moves by m_viewRect further down, and there only while
      // this is the current panel.
      Gdiplus::RectF up(area->X + m_areaPos.X, area->Y + m_areaPos.Y, area->Width, area->Height);
      in->R2L_RedrawViewArea(id, &up);
    }
  }
  CInstCustom* module = Module();
  IPanelEngine* panelEngine = GetPanelEngine(GetSynth());
  IModuleEngine* moduleEngine = GetModuleEngine(GetSynth());
  if (!module || !panelEngine || !moduleEngine || !panelEngine->GetSchematicView()) return;
  if (!module->IsInCurrentModule() || panelEngine->GetSuspendCount() >= 1 || module->GetCurrentPanel() != this) return;
  moduleEngine->QueueViewRedraw(
      module, Gdiplus::RectF(area->X + m_viewRect.X, area->Y + m_viewRect.Y, area->Width, area->Height), 1);
}

CWndArea* CInstModuleGui::R2L_GetWndArea(TriggerId id, Gdiplus::RectF* rect, float scale, int) {
  if (!rect) return nullptr;
  IPanelEngine* panelEngine = GetPanelEngine(GetSynth());
  // A panel under the mouse is being used in its module box, so its window area is computed there
  // directly. Otherwise the parent's view is asked first and the box is only the fallback.
  if (!panelEngine || panelEngine->GetPanelUnderMouse() != this) {
    if (CConnectorIn* in = GetInput(PanelIn::kView)) {
      Gdiplus::RectF up(rect->X + m_areaPos.X, rect->Y + m_areaPos.Y, rect->Width, rect->Height);
      if (CWndArea* area = in->R2L_GetWndArea(id, &up, scale)) return area;
    }
  }
  CInstCustom* module = Module();
  ISchematicWindow* window = panelEngine ? panelEngine->GetSchematicView() : nullptr;
  if (!window || !module || !module->IsInCurrentModule() || !module->GetParent()) return nullptr;
  CInstCustom* shown = module->GetParent();
  const float zoom = shown->GetZoom();
  const Gdiplus::PointF view = shown->GetViewOrigin();
  const float x = rect->X + static_cast<float>(module->GetX()) + m_viewRect.X;
  const float y = rect->Y + static_cast<float>(module->GetY()) + m_viewRect.Y;
  m_area.SetParent(window->GetControlParent());
  // Grid units become window pixels by zoom less view origin: an item at 2 in content at 1 of a
  // module at 10 gives 13, and with zoom 8 and origin 24 the result is 13 * 8 - 24 = 80.
  m_area.SetRect(Gdiplus::RectF(x * zoom - view.X, y * zoom - view.Y, rect->Width * zoom, rect->Height * zoom));
  m_area.SetScale(scale);
  // The answer is the panel's own member, which the next request handled here overwrites.
  return &m_area;
}

Gdiplus::RectF* CInstModuleGui::R2L_GetViewArea(TriggerId, int) {
  m_viewArea = Gdiplus::RectF(m_areaPos.X, m_areaPos.Y, m_viewRect.Width, m_viewRect.Height);
  return &m_viewArea;
}

CInstModuleGui* CInstModuleGui::R2L_GetView(TriggerId, int) { return this; }

// --- Requests travelling down ---------------------------------------------------------------------------

void CInstModuleGui::L2R_GetGuiItems(TriggerId id, CGuiItemList* items, int) {
  // A nested panel is reported as one item with its rectangle in the parent's view, and the
  // request ends here.
  if (!IsNewRequest(id) || !m_showInParent || !items) return;
  items->Add(this, GetViewRect());
}

void CInstModuleGui::L2R_GetWirelessOuts(TriggerId id, WirelessOutList* list, int) {
  if (!IsNewRequest(id)) return;
  // The same id goes on, so panels further down can recognise the request when it reaches them
  // over several links.
  if (CConnectorOut* out = GetOutputAt(PanelOut::kView)) out->L2R_GetWirelessOuts(id, list);
}

void CInstModuleGui::L2R_TriggerId(TriggerId, int i) {
  if (i != FrontPanelPins::In::kFrameless || IsPropertiesPanel()) return;
  CConnectorIn* in = GetInput(FrontPanelPins::In::kFrameless);
  if (!in) return;
  const uint8_t frameless = in->GetBoolean(NewTriggerId()) ? 1 : 0;
  // A trigger that brings the same value changes nothing, which avoids a needless layout and
  // notice.
  if (frameless == m_framelessInput) return;
  m_framelessInput = frameless;
  // Attached edges move to the limits of the new margins. In a box of 6 by 3 with all edges
  // attached, removing the frame turns 1, 1, 2, 1 into -1, 0, 6, 3.
  UpdatePanelArea();
}

// --- Editor operations ----------------------------------------------------------------------------------

void CInstModuleGui::DetachLinks() {
  CInst::DetachLinks();
  Unregister();
}

void CInstModuleGui::ReattachLinks() {
  CInst::ReattachLinks();
  Register();
}

// --- Panel record ---------------------------------------------------------------------------------------

void CInstModuleGui::LoadState(CArchive& ar, int version) {
  // The fields must be read in the order SaveState writes them, as the record has no markers
  // between them.
  const float ax = ReadFloat(ar);
  const float ay = ReadFloat(ar);
  m_areaPos = Gdiplus::PointF(ax, ay);
  // Records before version 155 hold whole-number box sizes and neither anchor flags nor anchors,
  // so both keep their present values here.
  if (version < 155) {
    int32_t w = 0;
    int32_t h = 0;
    ar >> w >> h;
    m_boxWidth = static_cast<float>(w);
    m_boxHeight = static_cast<float>(h);
  } else {
    m_boxWidth = ReadFloat(ar);
    m_boxHeight = ReadFloat(ar);
    uint8_t anchorByte = 0;
    ar >> anchorByte;
    m_anchorFlags = Gdiplus::RectEdgeBool(anchorByte & Gdiplus::RectEdgeBool::All);
    m_anchors.reset();
    // Bit 0x10 tells that an anchor rectangle follows. Skipping those four floats would shift
    // every later field of the archive.
    if (anchorByte & 0x10) {
      const float x = ReadFloat(ar);
      const float y = ReadFloat(ar);
      const float w = ReadFloat(ar);
      const float h = ReadFloat(ar);
      m_anchors = Gdiplus::RectF(x, y, w, h);
    }
  }
  uint8_t edgeByte = 0;
  ar >> edgeByte;
  m_edgeFlags = Gdiplus::RectEdgeBool(edgeByte & Gdiplus::RectEdgeBool::All);
  m_framelessInput = (edgeByte & 0x10) ? 1 : 0;
  // The rectangle is in the record only when at least one edge is free; with all four attached the
  // box size determines it.
  if ((edgeByte & Gdiplus::RectEdgeBool::All) != Gdiplus::RectEdgeBool::All) {
    const float x = ReadFloat(ar);
    const float y = ReadFloat(ar);
    const float w = ReadFloat(ar);
    const float h = ReadFloat(ar);
    m_viewRect = Gdiplus::RectF(x, y, w, h);
  } else if (!(edgeByte & 0x10)) {
    // The size is the box less the frame margins, so 20 by 8 gives 16 by 6, and the position keeps
    // its value.
    m_viewRect.Width = m_boxWidth - 4.0f;
    m_viewRect.Height = m_boxHeight - 2.0f;
  } else {
    m_viewRect = Gdiplus::RectF(-1.0f, 0.0f, m_boxWidth - 2.0f, m_boxHeight);
  }
  ar >> m_showInParent;
}

void CInstModuleGui::SaveState(CArchive& ar) {
  ar << m_areaPos.X << m_areaPos.Y << m_boxWidth << m_boxHeight;
  // Both flag bytes carry edges in the low bits and an extra mark in 0x10, which means stored
  // anchors here and a missing frame in the next one. LoadState decides by these bits which
  // rectangles to read, so byte and data must agree.
  ar << static_cast<uint8_t>(m_anchorFlags.Bits() | (m_anchors ? 0x10 : 0));
  if (m_anchors) ar << m_anchors->X << m_anchors->Y << m_anchors->Width << m_anchors->Height;
  ar << static_cast<uint8_t>(m_edgeFlags.Bits() | (HasFrame() ? 0 : 0x10));
  if (m_edgeFlags.Bits() != Gdiplus::RectEdgeBool::All)
    ar << m_viewRect.X << m_viewRect.Y << m_viewRect.Width << m_viewRect.Height;
  ar << static_cast<uint8_t>(m_showInParent ? 1 : 0);
}
