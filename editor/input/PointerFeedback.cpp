// Input of the schematic window: what the pointer would do, told after every move, press and
// release. The cursor of the first rule that matches, a hint for the application's main window,
// the window's tooltip, and the hover trackers those read: the action-bar button, the name label a
// click would rename, plain moves forwarded to a component's own GUI, the picture of the component
// a Ctrl-release of a link drag would make, and the component a file drag hovers.
#include "editor/input/PointerFeedback.h"

#include <algorithm>
#include <cmath>

#include "editor/window/SchematicWnd.h"
#include "engine/component/ConnectorBase.h"
#include "engine/component/Inst.h"
#include "engine/component/Link.h"
#include "engine/core/GuiMouseEvent.h"
#include "engine/core/RunMode.h"
#include "engine/modules/InstCustom.h"
#include "engine/synth/Synth.h"
#include "platform/base/StringTable.h"
#include "platform/ui/window/Application.h"
#include "plugin/base/AppSettings.h"
#include "theme/controls/HintNotify.h"
#include "theme/controls/ToolTip.h"

using Gdiplus::PointF;
using Gdiplus::RectF;
namespace ec = editorcursor;

namespace {

constexpr float kTipEpsilon = 1.1920929e-7f;
// The left Alt key apart from the right one, where the window layer tells them apart.
constexpr UINT kLeftAltKey = 0xA4;

bool LeftAltDown() {
  // Outside panning, the editor treats a held Alt as a request for the open hand. The hover
  // trackers below test the same condition, so the action bar, the rename label and the GUI moves
  // all give way together.
  const WindowSystem& system = WindowSystem::Instance();
  return system.IsKeyDown(kLeftAltKey) || system.IsKeyDown(VK_MENU);
}

CRect Rounded(const RectF& r) {
  const int left = static_cast<int>(std::lround(r.X)), top = static_cast<int>(std::lround(r.Y));
  return CRect(left, top, left + static_cast<int>(std::lround(r.Width)), top + static_cast<int>(std::lround(r.Height)));
}

// The texts of the feedback's own hints and tooltips.
const char kAutoLinkHint[] =
    "Auto link by holding connectors opposite each other. Right-click to create the link immediately";
const char kLinkHint[] = "Click and drag to bend the link; CTRL + click to delete; SHIFT + click to straighten";
const char kFrozenLinkTip[] =
    "Frozen Link\nLinks shown as dotted red lines have been frozen by the software because they form part of an "
    "infinite loop.\nIn most cases you should remove such links from your schematic. If more than one link is "
    "frozen it may be that only the link that feeds back needs to be removed, the others may then unfreeze when "
    "the next message passes through them";
const char kRenameHint[] = "Click to set or change the name for the component. You can then tab between name fields";
const char kConnectorRenameHint[] = "Click to set or change the name for the connector.";

}  // namespace

void SplitActionHint(const CString& hint, CString& text, CString& caption) {
  // Only the first line break splits: "A\nB" gives text "A" and caption "B", and further breaks
  // stay in the caption. Without a break the whole hint is text and the caption is emptied, so the
  // caller never keeps a stale one.
  const std::string& s = hint.str();
  const size_t at = s.find('\n');
  if (at == std::string::npos) {
    text = hint;
    caption = CString();
    return;
  }
  text = CString(s.substr(0, at).c_str());
  caption = CString(s.substr(at + 1).c_str());
}

// --- The pointer feedback --------------------------------------------------------------------------

void CSchematicWnd::UpdatePointerFeedback(CPoint client) {
  RegisterEditorCursors();
  const PointF p = ToSchematic(client);
  const float g = m_view.GetGridSize();
  const bool editor = IsEditorRunMode();
  const WindowSystem& system = WindowSystem::Instance();
  const bool ctrl = system.IsKeyDown(VK_CONTROL), shift = system.IsKeyDown(VK_SHIFT);
  // Text and caption go to the main window's hint, tip and tipRect to the tooltip. A branch that
  // leaves tip empty hides the tooltip, and one that leaves text empty lets the selection describe
  // itself at the end.
  CString caption, text, tip;
  RectF tipRect;
  CursorId cursor = IDC_ARROW;

  // Panning comes before the Alt test, so the grabbing hand stays while Alt is held. Alt in turn
  // comes before every other drag mode.
  if (m_dragMode == DragPan) {
    cursor = ec::kGrabbing;
  } else if (editor && LeftAltDown()) {
    cursor = ec::kOpenHand;
  } else {
    switch (m_dragMode) {
      // Inside the window the cursor depends on where the drag began and on whether the press is
      // still pending. Outside it, only the toolbox items accept a drop, and only when the drag
      // started here and the selection holds a module.
      case DragMove:
        if (GetClientCRect().PtInRect(client))
          cursor = m_dropFromOutside ? ec::kArrowPage : m_pressPending ? ec::kMove : IDC_ARROW;
        else if (!m_dropFromOutside && IsOverToolboxItems(client))
          cursor = m_view.SelectionHasModule() ? ec::kArrowPage : ec::kNotAllowed;
        else
          cursor = ec::kNotAllowed;
        if (!m_dragReturned && CAppSettings::Instance().m_enableAutoLink) text = kAutoLinkHint;
        break;
      case DragLink:
        // An invalid drop outranks a hovered connector, and a hovered connector outranks the
        // preview picture. The square arrow needs both the flag and a finished picture, because
        // making the picture can fail and leave the pointer null.
        if (!m_linkDropValid)
          cursor = ec::kArrowNo;
        else if (m_connectorHover)
          cursor = m_connectorHoverAlt ? ec::kArrowLink : ec::kArrowNo;
        else
          cursor = m_showLinkDragImage && m_pLinkDragImage ? ec::kArrowSquare : ec::kArrow;
        break;
      case DragBendPoint:
      case DragGuiMove:
        cursor = ec::kMoveSquare;
        break;
      case DragResize:
        cursor = IDC_SIZENWSE;
        break;
      case DragGuiBand:
        break;
      case DragPanelResize: {
        // The edge being dragged is the one the pointer holds.
        const int edge = m_guiEdit.HitPanelEdge(p, g);
        // Edges are bits: 2 and 8 take the vertical sizing cursor, the others the horizontal one.
        // The hover case further down reads the same bits.
        cursor = (edge & (2 | 8)) ? ec::kSizeNS : ec::kSizeWE;
        break;
      }
      case DragGuiResize: {
        const int corner = m_guiEdit.HitSelectionCorner(p, g);
        // Corners are told apart by the values 1, 2, 4 and 8. 2 and 4 share one diagonal, 1 and 8
        // the other, and the hover case below must keep the same pairing.
        cursor = (corner == 2 || corner == 4) ? IDC_SIZENESW : IDC_SIZENWSE;
        break;
      }
      default: {
        // Filled by the component hit test further down the chain, so it means nothing in the link
        // and action-bar branches.
        CInstHandle h;
        // The order sets the priority: a hovered link hides the action bar, which hides the
        // component beneath. The flags come from the hover trackers, so those must have run for
        // this position first.
        if (m_linkHovered) {
          text = kLinkHint;
          // The hover flag may outlast the link it was set for, so the lookup can return null.
          // Each later use of the link or its handle tests the pointer first.
          CLink* link = FindLinkAt(p);
          const CLinkHandle lh(link);
          if (link && (link->HasFlag(CLink::TriggerLimitReached) || link->HasFlag(CLink::ValueLimitReached))) {
            tip = kFrozenLinkTip;
            // A link has no rectangle to anchor to, so the tooltip gets a 6 by 6 square around the
            // pointer: at (100, 50) it spans 97 to 103 and 47 to 53. An empty rectangle would hide
            // the tooltip at the end.
            tipRect = RectF(static_cast<float>(client.x) - 3.0f, static_cast<float>(client.y) - 3.0f, 6.0f, 6.0f);
          }
          // Shift alone matters only when there are bend points to straighten. With both keys
          // held, or Shift on a link without bend points, the last branch decides between the bend
          // point and the plain link.
          if (shift && !ctrl && link && lh.HasBendPoints())
            cursor = ec::kArrowLeftRight;
          else if (ctrl && !shift)
            cursor = IDC_ARROW;
          else
            cursor = link && lh.HitBendPoint(p, g, nullptr) >= 0 ? ec::kSmallMove : ec::kCrossHair;
        } else if (m_hoverActionIndex != -1) {
          const int kind = m_view.GetActionAt(m_hoverActionIndex);
          SplitActionHint(CString(LoadResString(static_cast<unsigned>(CSchematicView::GetSelectionActionHintId(kind))).c_str()),
                          text, caption);
          tip = CSchematicView::GetSelectionActionName(kind);
          tipRect = m_hoverActionRect;
        } else if (m_view.HitTestComponent(p, h) && (editor || h.IsModule())) {
          // In client coordinates, since it serves as the tooltip's anchor.
          const RectF body = m_view.SchematicRectToClient(h.GetScaledRect(g));
          const bool selected = m_view.IsSelected(h);
          // The cast yields null for anything that is not a CInstCustom, so later uses test the
          // pointer even after IsModule.
          auto* module = h.IsModule() ? dynamic_cast<CInstCustom*>(h.inst) : nullptr;
          const bool panelEdit = selected && module && module->IsPanelEditMode();
          const bool edited = !m_guiEdit.GetEditedModule().IsEmpty() && m_guiEdit.GetEditedModule() == h;
          // Cleared when none of the resize, properties or panel-editing tests claims the pointer.
          // Only then do the rename label, the component's GUI and the body get their turn.
          bool decided = true;
          if (h.HitTestResizeHandle(p, g)) {
            cursor = IDC_SIZENWSE;
          } else if (h.HitTestPropertiesButton(p, g)) {
            cursor = ec::kArrowPlain;
            const RectF r = h.GetScaledRect(g);
            // The button is two grid squares wide and high, one square in from the right edge and
            // flush with the bottom. With a grid of 10 and a 100 by 60 component at the origin it
            // covers 70 to 90 across and 40 to 60 down.
            tipRect = m_view.SchematicRectToClient(RectF(r.X + r.Width - 3.0f * g, r.Y + r.Height - 2.0f * g, 2.0f * g, 2.0f * g));
            if (h.IsShowingPropertiesPanel()) {
              text = "Click to hide the module properties";
              tip = "Hide Module Properties";
            } else {
              text = "Click to show the module properties, CTRL + click to pin properties open";
              tip = "Show Module Properties";
            }
          } else if (const int edge = (edited || panelEdit) && !m_guiEdit.GetEditedModule().IsEmpty()
                                          ? m_guiEdit.HitPanelEdge(p, g) : 0) {
            // Reached only for a nonzero edge, so the pointer is on one of the panel's edges.
            // Edges are tested before corners and items, and win where they overlap.
            cursor = (edge & (1 | 4)) ? ec::kSizeWE : ec::kSizeNS;
          } else if (panelEdit && edited && m_guiEdit.HitSelectionCorner(p, g)) {
            const int corner = m_guiEdit.HitSelectionCorner(p, g);
            cursor = (corner == 1 || corner == 8) ? IDC_SIZENWSE : IDC_SIZENESW;
          } else if (panelEdit) {
            // While the panel is edited, its items show the move cursor and its bare area the
            // plain arrow. A point on the component but off the panel stays undecided and follows
            // the general rules.
            SGuiItemRef item;
            if (m_guiEdit.GetEditedModule() == h && m_guiEdit.HitItem(p, g, item))
              cursor = ec::kSmallMove;
            else if (h.ContainsPanelPoint(p, g))
              cursor = IDC_ARROW;
            else
              decided = false;
          } else {
            decided = false;
          }
          if (!decided && m_renameHover) {
            // Entering this branch rules out the GUI and body cursors below. If the label tests
            // fail, for instance because Ctrl was released since the last move, the arrow remains.
            if (!m_renameHandle.IsEmpty() && editor) {
              // The label's extent depends on measured text, which needs a Graphics. The one-pixel
              // bitmap exists only to supply it; nothing drawn here is shown.
              Gdiplus::Bitmap measure(1, 1, Gdiplus::PixelFormat32bppPARGB);
              Gdiplus::Graphics graphics(&measure);
              // An unnamed label can be picked only with Ctrl held. UpdateRenameHover applies the
              // same rule, and the two must agree or the cursor would contradict the highlighted
              // label.
              if ((!m_renameHandle.GetLabel().IsEmpty() || ctrl) && h.HitTestLabel(&graphics, p, g)) {
                cursor = ec::kIBeam;
                text = kRenameHint;
              } else if (h.HasVariableConnectors() && selected) {
                for (int pin = 0; pin < h.GetConnectorCount(); ++pin) {
                  CConnectorBase* c = h.GetConnector(pin);
                  if (c && m_view.GetConnectorLabelRect(h, pin).Contains(p) && (!c->GetName().IsEmpty() || ctrl)) {
                    cursor = ec::kIBeam;
                    text = kConnectorRenameHint;
                    break;
                  }
                }
              }
            }
          } else if (!decided) {
            if (h.HitTestGui(p, g) != 0) {
              // A module's panel item tells its cursor kind and tooltip.
              const GuiHitInfo* info = module ? AsHitInfo(module->GetHitItem()) : nullptr;
              if (info) {
                // A negative cursor kind, or one without a resource, falls back to the arrow.
                const int id = info->cursor >= 0 ? GetCursorResourceId(info->cursor) : 0;
                cursor = id > 0 ? static_cast<CursorId>(id) : IDC_ARROW;
                if (!info->tooltip.IsEmpty()) {
                  tip = info->tooltip;
                  tipRect = body;
                }
              }
            } else if (editor) {
              if (m_connectorHover) {
                cursor = m_connectorHoverAlt ? ec::kArrowLink : ec::kArrowNo;
              } else if (!m_pressPending) {
                // At rest over the body, the hand comes with the component's tooltip. Once a press
                // is pending, the branch below sets no tip, so the tooltip disappears as the drag
                // begins.
                cursor = ec::kMoveHand;
                tip = h.GetToolTip();
                tipRect = body;
              } else {
                cursor = ec::kMove;
              }
            }
          }
        }
        break;
      }
    }
  }

  m_feedbackCursor = cursor;
  ::SetCursor(cursor);

  // Without a hint of its own the selection tells what it is.
  if (text.IsEmpty()) {
    // An action hint that starts with a line break leaves a caption but no text; that caption must
    // not be paired with the selection's text.
    caption = CString();
    const HandleList& selection = m_view.GetSelection();
    if (selection.size() == 1) {
      const CInstHandle& s = selection.front();
      if (s.IsModule() && s.HasPanel()) {
        // The same panel measured at the current grid size and at a grid size of one, which gives
        // pixels and grid squares. At a grid of 10, a panel of 12 by 8 squares reads "120 x 80
        // pixels (12 x 8 grid squares)".
        const RectF at = s.GetPanelRect(g), unit = s.GetPanelRect(1.0f);
        caption = "1 Module Selected";
        text.Format("%d x %d pixels (%d x %d grid squares)", static_cast<int>(std::lround(at.Width)),
                    static_cast<int>(std::lround(at.Height)), static_cast<int>(std::lround(unit.Width)),
                    static_cast<int>(std::lround(unit.Height)));
      } else if (s.IsModule()) {
        text = "1 Module Selected";
      } else if (m_view.IsFollowingWireless()) {
        int count = 0;
        bool isInput = false;
        // Position 0 is the component the following started from; higher positions are its
        // partners, which are of the opposite kind. Starting from an input, position 2 of 3 reads
        // "Connected wireless output selected" and "2 of 3".
        const int at = m_view.GetFollowPosition(count, isInput);
        if (count == 0) {
          text = "No wireless links for selected";
        } else if (at == 0) {
          text = CString("Source wireless ") + (isInput ? "input" : "output") + " selected";
        } else {
          caption = CString("Connected wireless ") + (isInput ? "output" : "input") + " selected";
          text.Format("%d of %d", at, count);
        }
      } else if (s.inst) {
        caption = CString("Selected Component: ") + s.inst->GetTypeName();
        text = s.GetTypeHelp();
      }
    } else if (selection.size() > 1) {
      text.Format("%d Components Selected", static_cast<int>(selection.size()));
    }
  }
  m_hintText = text;
  m_hintCaption = caption;
  SendHint(text, caption);

  m_toolTipText = tip;
  m_toolTipRect = tipRect;
  if (!m_toolTip) return;
  if (tip.IsEmpty() || tipRect.Width <= kTipEpsilon || tipRect.Height <= kTipEpsilon)
    m_toolTip->Hide();
  else
    m_toolTip->ShowAtRect(tip, tipRect);
}

void CSchematicWnd::SendHint(const CString& text, const CString& caption) {
  // Both windows are checked because feedback can run while either one is missing, as during
  // start-up or closing.
  if (!Window::IsWindow(m_hWnd)) return;
  Window* main = AfxGetMainWnd();
  if (!Window::IsWindow(main)) return;
  CHintNotify::Send(m_hWnd, caption, text);
}

// --- The action-bar button under the pointer --------------------------------------------------------

void CSchematicWnd::UpdateActionBarHover(UINT keyFlags, CPoint client) {
  (void)keyFlags;
  const PointF p = ToSchematic(client);
  const float g = m_view.GetGridSize();
  // A margin around the button for redraws, growing with the zoom: a grid of 12 gives 1.5 + 0.5,
  // cut to 2, plus 1, so 3 pixels.
  const int grow = static_cast<int>(g / 8.0f + 0.5f) + 1;
  int candidate = -1;
  // During a drag or with Alt held the candidate stays -1, so a highlighted button is cleared by
  // the same path as when the pointer leaves the bar.
  if (m_dragMode == DragNone && !(IsEditorRunMode() && LeftAltDown())) candidate = m_view.HitTestActionBar(p);
  if (candidate == -1) {
    if (m_hoverActionIndex == -1) return;
    // Taken before the members are reset, since the old button still has to be redrawn without its
    // highlight.
    CRect old = Rounded(m_hoverActionRect);
    m_hoverActionIndex = -1;
    m_hoverActionRect = RectF();
    m_autoLinkCandidates.clear();
    // The flag covers only the redraws that follow. This path returns early, so it has to reset
    // the flag itself.
    m_quickRedrawOff = true;
    RebuildBackBuffer();
    RedrawSelectionArea();
    old.InflateRect(grow, grow);
    RedrawRect(old.left, old.top, old.Width(), old.Height());
    m_quickRedrawOff = false;
    return;
  }
  if (candidate == m_hoverActionIndex) return;
  // Read before the index is replaced below; the choice of redraw needs both the old and the new
  // kind.
  const int oldKind = m_hoverActionIndex == -1 ? -1 : m_view.GetActionAt(m_hoverActionIndex);
  const int newKind = m_view.GetActionAt(candidate);
  const RectF oldRect = m_hoverActionRect;
  m_hoverActionRect = m_view.SchematicRectToClient(m_view.GetActionButtonRect(candidate, nullptr));
  m_hoverActionIndex = candidate;
  const size_t before = m_autoLinkCandidates.size();
  if (newKind == SA_LinkSelected)
    m_autoLinkCandidates = m_view.ProposeChainLinks();
  else
    m_autoLinkCandidates.clear();
  m_quickRedrawOff = true;
  // Proposed links are drawn away from the button, so a change in their number repaints the whole
  // selection area, as does entering or leaving the toolbox action. Otherwise the two buttons are
  // enough.
  if (before != m_autoLinkCandidates.size() || oldKind == SA_AddToToolbox || newKind == SA_AddToToolbox) {
    RedrawSelectionArea();
  } else {
    RectF both = m_hoverActionRect;
    // An empty old rectangle sits at the origin, and a union with it would stretch the redraw to
    // the window's top-left corner.
    if (oldRect.Width > 0.0f && oldRect.Height > 0.0f) RectF::Union(both, both, oldRect);
    CRect r = Rounded(both);
    r.InflateRect(grow, grow);
    RedrawRect(r.left, r.top, r.Width(), r.Height());
  }
  m_quickRedrawOff = false;
}

// --- The name label a click would rename -------------------------------------------------------------

void CSchematicWnd::UpdateRenameHover(UINT keyFlags, CPoint client) {
  const PointF p = ToSchematic(client);
  const float g = m_view.GetGridSize();
  bool hit = false;
  int connector = -1;
  CInstHandle h;
  // Reads the action-bar and connector hover, so both must be up to date for this move before this
  // runs.
  if (m_dragMode == DragNone && !(IsEditorRunMode() && LeftAltDown()) && m_hoverActionIndex == -1 && !m_connectorHover &&
      m_view.HitTestComponent(p, h)) {
    const bool ctrl = (keyFlags & MK_CONTROL) != 0;
    Gdiplus::Bitmap measure(1, 1, Gdiplus::PixelFormat32bppPARGB);
    Gdiplus::Graphics graphics(&measure);
    hit = h.HitTestLabel(&graphics, p, g) && (!h.GetLabel().IsEmpty() || ctrl);
    // Connector names are tried only after the component's own label misses, and only on a
    // selected component with variable connectors. The index stays -1 when the component's own
    // label is the one hit.
    if (!hit && h.HasVariableConnectors() && m_view.IsSelected(h)) {
      for (int pin = 0; pin < h.GetConnectorCount() && !hit; ++pin) {
        CConnectorBase* c = h.GetConnector(pin);
        hit = c && m_view.GetConnectorLabelRect(h, pin).Contains(p) && (!c->GetName().IsEmpty() || ctrl);
        if (hit) connector = pin;
      }
    }
  }
  if (hit) {
    // Moving straight from one label to another takes two steps: the flag is dropped and the old
    // label redrawn while the handle and index still name it, and only then is the new target
    // stored.
    if (m_renameHover && (!(m_renameHandle == h) || m_renameConnectorIndex != connector)) {
      m_renameHover = false;
      RedrawRenameLabel();
    }
    if (!m_renameHover) {
      m_renameHandle = h;
      m_renameConnectorIndex = connector;
      m_renameHover = true;
    }
    RedrawRenameLabel();
    return;
  }
  if (m_renameHover) {
    // The handle keeps its value, because the redraw needs it to find the label that loses its
    // highlight.
    m_renameHover = false;
    RedrawRenameLabel();
  }
}

// --- Plain moves to a component's own GUI ----------------------------------------------------------------
// The dispatch's hover sends moves to the component under the pointer when the editor (or, outside
// it, a module) hears it; this reaches a GUI the hover did not.

void CSchematicWnd::ForwardGuiHover(UINT keyFlags, CPoint client) {
  (void)keyFlags;
  // A drag, Alt, the action bar or a connector claims the pointer first, so a component's GUI
  // hears nothing in those cases.
  if (m_dragMode != DragNone || (IsEditorRunMode() && LeftAltDown()) || m_hoverActionIndex != -1 || m_connectorHover) return;
  const PointF p = ToSchematic(client);
  const float g = m_view.GetGridSize();
  CInstHandle h;
  // The hovered component heard this move from the dispatch already: each move reaches it once.
  if (m_view.HitTestComponent(p, h) && !(h == m_hoverHandle) && h.HitTestGui(p, g) != 0) h.SendMove(p, g);
}

void CSchematicWnd::RefreshPointerFeedback() {
  if (!Window::IsWindow(m_hWnd)) return;
  // Asks the system for the pointer position, so the feedback can be brought up to date without a
  // mouse message, for example after a key changes.
  const CPoint at = m_hWnd->ScreenToClient(WindowSystem::Instance().GetCursorPos());
  if (IsEditorRunMode()) {
    // The hover trackers run first because the feedback reads their flags. The action-bar and
    // rename hovers are not recomputed here and keep their last state.
    UpdateConnectorHover(CurrentKeyFlags(), at);
    UpdateLinkHover(at);
  }
  UpdatePointerFeedback(at);
}

// --- The component a Ctrl-release of a link drag would make -------------------------------------------------

void CSchematicWnd::UpdateLinkDropPreview() {
  // Cleared on every call and set again only if Ctrl is held off any pin, so every other path
  // hides the picture.
  m_showLinkDragImage = false;
  const WindowSystem& system = WindowSystem::Instance();
  if (m_dragMode == DragLink) {
    const float g = m_view.GetGridSize();
    const PointF end = m_view.ClientToSchematic(m_linkDragEnd);
    CInstHandle over;
    const bool onComponent = m_view.HitTestComponent(end, over);
    const bool onPin = onComponent && over.PinAt(end, g) >= 0;
    if (!onPin && system.IsKeyDown(VK_CONTROL)) {
      m_showLinkDragImage = true;
      const bool shift = system.IsKeyDown(VK_SHIFT);
      // Shift selects a different component, so the cached picture is dropped. The rectangle is
      // computed before the reset, because LinkDropPreviewRect returns an empty one without a
      // picture.
      if (shift != m_linkDragShift) {
        m_linkDragShift = shift;
        if (m_pLinkDragImage) {
          const CRect r = Rounded(LinkDropPreviewRect(m_linkDragEnd));
          m_pLinkDragImage.reset();
          RedrawRect(r.left, r.top, r.Width(), r.Height());
        }
      }
      // Made once and kept for later moves. If no component can be made the pointer stays null,
      // and the next call tries again.
      if (!m_pLinkDragImage) {
        // The far end of the link: the picked-up link's input, else the dragged output, as the release reads it.
        const CInstHandle owner = m_pPickedLink ? CLinkHandle(m_pPickedLink).GetTargetOwner() : m_linkSource;
        const int pin = m_pPickedLink ? CLinkHandle(m_pPickedLink).GetTargetIndex() : m_linkSourcePin;
        const int type = owner.GetPinDataType(pin);
        const CString name = owner.GetPinDescription(pin);
        // Zero means there is nothing to make. With Shift the id is derived from the type, so type
        // 3 gives -2003; without it the type is looked up.
        const int id = type == 0 ? 0 : m_linkDragShift ? -type - 2000 : CreationIdForDataType(type);
        if (id != 0 && m_view.GetEngine()) {
          // A scratch module outside the schematic holds the component while it is painted.
          std::unique_ptr<CInstCustom> scratch(new CInstCustom(1, m_view.GetEngine(), nullptr, 0, 0));
          // The scratch module must outlive this handle. Both go at the end of the block, so the
          // component has to be painted into the bitmap before then.
          const CInstHandle made = CreateComponentAt(PointF(0.0f, 0.0f), id, scratch.get());
          if (!made.IsEmpty()) {
            if (!name.IsEmpty()) made.SetLabel(name);
            const RectF r = made.GetScaledRect(g);
            // Four extra grid squares each way leave room for what is painted outside the
            // component's rectangle.
            const int width = static_cast<int>(std::lround(r.Width + 4.0f * g));
            const int height = static_cast<int>(std::lround(r.Height + 4.0f * g));
            if (width > 0 && height > 0) {
              auto image = std::make_unique<Gdiplus::Bitmap>(width, height, Gdiplus::PixelFormat32bppPARGB);
              Gdiplus::Graphics graphics(image.get());
              const bool tall = id < 0 || id == 11 || id == 29 || id == 88 || id == 236 || id == 406 || id == 1110;
              // The module test comes first, so a module moves by two squares even when its id is
              // negative. With a grid of 10 the vertical shift is 20 for a module, 30 for the
              // listed ids and 10 for the rest.
              const float down = made.IsModule() ? 2.0f : tall ? 3.0f : 1.0f;
              made.PaintAt(&graphics, g, PointF(r.X - 3.0f * g, r.Y - down * g));
              m_pLinkDragImage = std::move(image);
              // The new picture shows where the line's own repaint did not reach.
              const CRect shown = Rounded(LinkDropPreviewRect(m_linkDragEnd));
              RedrawRect(shown.left, shown.top, shown.Width(), shown.Height());
            }
          }
        }
      }
      return;
    }
  }
  // Releasing Ctrl during the drag only hides the picture, so pressing it again can reuse it. It
  // is discarded once the link drag is over, since the next drag may start from another pin.
  if (!m_showLinkDragImage && m_pLinkDragImage && m_dragMode != DragLink) m_pLinkDragImage.reset();
}

RectF CSchematicWnd::LinkDropPreviewRect(const PointF& end) const {
  if (!m_pLinkDragImage) return RectF();
  const float g = m_view.GetGridSize();
  // The offset must match the one in DrawLinkDropPreview, or redraws would miss part of the
  // picture. With a grid of 10, an end at (200, 150) and a 100 by 80 picture, the result starts at
  // (160, 110) and measures 101 by 81; the extra pixel covers fractional positions.
  return RectF(end.X - 4.0f * g, end.Y - 4.0f * g, static_cast<float>(m_pLinkDragImage->GetWidth()) + 1.0f,
               static_cast<float>(m_pLinkDragImage->GetHeight()) + 1.0f);
}

void CSchematicWnd::DrawLinkDropPreview(Gdiplus::Graphics* g) {
  if (!g || !m_showLinkDragImage || !m_pLinkDragImage || m_dragMode != DragLink) return;
  const float gs = m_view.GetGridSize();
  g->DrawImage(m_pLinkDragImage.get(), m_linkDragEnd.X - 4.0f * gs, m_linkDragEnd.Y - 4.0f * gs);
}

// --- File drags over components ------------------------------------------------------------------------------

void CSchematicWnd::UpdateFileDragTarget(const std::vector<CString>* files, const PointF& p) {
  const float g = m_view.GetGridSize();
  // Any visible child window blocks file drags to the components behind it.
  const bool childOpen = Window::IsWindow(m_hWnd) && [this] {
    for (const Window* child : m_hWnd->GetChildren())
      if (child->IsShown()) return true;
    return false;
  }();
  // A null file list means the drag has no target here any more. The component is told only if it
  // accepted the files earlier.
  if (childOpen || m_dragMode != DragNone || !files) {
    if (m_dropHovering && !m_dropHoverHandle.IsEmpty()) m_dropHoverHandle.SendDragLeave(m_dropFiles, p, g);
    m_dropHovering = false;
    m_dropHoverHandle = CInstHandle();
    return;
  }
  // Kept as a copy because the closing call passes no list, yet the leave notice still has to name
  // the files.
  m_dropFiles = *files;
  CInstHandle h;
  if (!m_view.HitTestComponent(p, h)) return;
  if (!(h == m_dropHoverHandle)) {
    // The old component gets its leave before the new one hears of the files, so two are never
    // hovered at once.
    if (m_dropHovering && !m_dropHoverHandle.IsEmpty()) m_dropHoverHandle.SendDragLeave(m_dropFiles, p, g);
    m_dropHoverHandle = h;
  }
  // Sent on every move, also within the same component. The answer decides whether a leave is owed
  // later: a component that refuses the files gets none.
  m_dropHovering = h.SendFilesOver(m_dropFiles, p, g);
}

