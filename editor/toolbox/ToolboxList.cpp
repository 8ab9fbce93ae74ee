// The toolbox's item list: row layout, scrolling with its animation, the current item, module
// previews near the visible area, painting through a back buffer, and mouse input (hover, the
// favourite star, the wheel, the scroll bar, and dragging an item onto the schematic window).
#include "editor/toolbox/ToolboxList.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_set>

#include "editor/modulefile/Module.h"
#include "editor/toolbox/Toolbox.h"
#include "editor/toolbox/ToolboxItem.h"
#include "editor/view/SchematicView.h"
#include "editor/window/SchematicWnd.h"
#include "platform/gdiplus/classes/Brush.h"
#include "platform/gdiplus/classes/Font.h"
#include "platform/gdiplus/classes/Image.h"
#include "theme/drawing/DrawingScopes.h"
#include "theme/drawing/DrawingText.h"
#include "theme/themes/Theme.h"
#include "theme/themes/ThemeFont.h"

using Gdiplus::PointF;
using Gdiplus::RectF;

namespace {

// Overlaps must exceed this to count, so a row that merely touches the edge of the visible area is
// left out.
constexpr float kListEpsilon = 1.1920929e-7f;
constexpr float kScrollBarWidth = 10.0f;
constexpr float kWheelStep = 60.0f;  // pixels per wheel notch
// The pointer must move more than this many pixels along one axis before a press becomes a drag: 4
// is still a click, 5 is not.
constexpr int kDragThreshold = 4;

Gdiplus::ARGB ListUi(UiThemeId id) { return GetUiThemeValue(id).m_argb; }

// ListOverlap of [a0, a1) with [b0, b1).
float ListOverlap(float a0, float a1, float b0, float b1) { return std::min(a1, b1) - std::max(a0, b0); }

// A graphics to measure texts on while laying out.
struct SToolboxListMeasure {
  // Declared before the graphics, which is built on it. Swapping the two would hand the graphics a
  // bitmap that is not constructed yet. One pixel is enough, since nothing is drawn.
  Gdiplus::Bitmap bitmap{1, 1, Gdiplus::PixelFormat32bppARGB};
  Gdiplus::Graphics graphics{&bitmap};
};

SToolboxListMeasure& ToolboxListMeasure() {
  // Built on first use and shared by every list.
  static SToolboxListMeasure measure;
  return measure;
}

CString ListCountText(int count) {
  CString text;
  text.Format(count == 1 ? "%d item" : "%d items", count);
  return text;
}

}  // namespace

// --- Badge and scroll bar ------------------------------------------------------------------------

Gdiplus::SizeF CGOToolboxListBadge::GetSize(Gdiplus::Graphics* g, int, int) {
  std::unique_ptr<Gdiplus::Font> font(CreateThemeFont(27, 9.0f));
  const RectF r = font && g ? MeasureText(g, ListCountText(m_count), font.get(), 1000.0f) : RectF();
  // The width is rounded up and padded by 10. With no font or graphics only the padding is left.
  return Gdiplus::SizeF(std::ceil(r.Width) + 10.0f, 16.0f);
}

void CGOToolboxListBadge::Draw(Gdiplus::Graphics* g, float scale, PointF origin) {
  if (!m_visible) return;
  // Here the origin is added after scaling, so it is in target pixels, the reverse of the order in
  // the item icons.
  const RectF r(m_rect.X * scale + origin.X, m_rect.Y * scale + origin.Y, m_rect.Width * scale, m_rect.Height * scale);
  Gdiplus::SolidBrush fill{Gdiplus::Color(ListUi(371))};
  Gdiplus::Pen border{Gdiplus::Color(ListUi(372)), 1.0f};
  // A one pixel outline also covers the pixel at its right and bottom edge, so the size is reduced
  // by one to stay inside the badge.
  g->FillRectangle(&fill, RectF(r.X, r.Y, r.Width - 1, r.Height - 1));
  g->DrawRectangle(&border, RectF(r.X, r.Y, r.Width - 1, r.Height - 1));
  std::unique_ptr<Gdiplus::Font> font(CreateThemeFont(27, 9.0f));
  if (font) DrawTextInRect(g, r, ListCountText(m_count), font.get(), ListUi(373), 1, 1, false);
}

// The handle is as large a part of the bar as the window is of the content, but at least 16 pixels
// so it can be grabbed. A bar of 400 with a fraction of 0.25 has a handle of 100, and at half way
// it starts 150 down.
RectF CGOToolboxListScrollBar::HandleRect() const {
  const float h = std::max(16.0f, m_rect.Height * m_visibleFraction);
  return RectF(m_rect.X + 2.0f, m_rect.Y + (m_rect.Height - h) * m_fraction, m_rect.Width - 4.0f, h);
}

void CGOToolboxListScrollBar::Draw(Gdiplus::Graphics* g, float scale, PointF origin) {
  // With the whole content in view there is nothing to scroll, so neither track nor handle
  // appears.
  if (!m_visible || m_visibleFraction >= 1.0f) return;
  const int state = m_down ? 4 : m_hover ? 2 : 0;  // track and handle colours of each state sit in pairs
  const RectF r(m_rect.X * scale + origin.X, m_rect.Y * scale + origin.Y, m_rect.Width * scale, m_rect.Height * scale);
  Gdiplus::SolidBrush track{Gdiplus::Color(ListUi(365 + state))}, handle{Gdiplus::Color(ListUi(366 + state))};
  g->FillRectangle(&track, r);
  RectF h = HandleRect();
  h.X = h.X * scale + origin.X, h.Y = h.Y * scale + origin.Y, h.Width *= scale, h.Height *= scale;
  g->FillRectangle(&handle, h);
}

// --- The list window ----------------------------------------------------------------------------------

CToolboxList::CToolboxList(CToolbox* owner) : m_owner(owner) {}

CToolboxList::~CToolboxList() {
  // WM_DESTROY clears m_hWnd, so a window that has already gone is not destroyed a second time.
  if (Window::IsWindow(m_hWnd)) m_hWnd->Destroy();
}

bool CToolboxList::Create(Window* parent, const CRect& rect, UINT id) {
  WindowCreateParams params;
  params.title = "Toolbox list";
  params.rect = rect;
  params.parent = parent;
  params.id = id;
  m_hWnd = Window::Create(params, this);
  // Messages sent while the window is being created arrive before m_hWnd is set, and OnMessage
  // turns them away. The first layout is therefore done here.
  if (m_hWnd) LayoutItems();
  return m_hWnd != nullptr;
}

void CToolboxList::TakeFocus() {
  if (Window::IsWindow(m_hWnd)) WindowSystem::Instance().SetFocus(m_hWnd);
}

// Takes the hover mark off and drops both pointers. It runs before the items change or scroll, so
// no hover outlives the row it belonged to.
void CToolboxList::ForgetHover() {
  if (auto* button = dynamic_cast<CGOToolboxButton*>(m_hoverObject)) button->SetHover(false);
  m_hoverObject = nullptr;
  if (m_hoverButton) m_hoverButton->SetHover(false);
  m_hoverButton = nullptr;
}

// The list keeps plain pointers and does not own the items. The former items must still be alive
// during the call, because they are asked for their modules at the end.
void CToolboxList::SetItems(const std::vector<CGOToolboxItem*>& items) {
  ForgetHover();
  // A press on an item that stays in the list is kept, so a drag can continue through a rebuild.
  if (m_pressItem && std::find(items.begin(), items.end(), m_pressItem) == items.end()) {
    m_pressItem = nullptr;
    m_dragging = false;
  }
  const std::vector<CGOToolboxItem*> old = std::move(m_items);
  m_items = items;
  LayoutItems();
  UpdatePreviews();
  // Modules that left the list let go of their instances (one look-up each, for long lists).
  const std::unordered_set<const CGOToolboxItem*> kept(m_items.begin(), m_items.end());
  for (CGOToolboxItem* item : old)
    if (item->GetModule() && !kept.count(item)) item->GetModule()->ReleaseInstance();
}

// Rows are stacked from 0 without gaps, so the last row's bottom is the total height. It is valid
// only after LayoutItems.
float CToolboxList::GetContentHeight() const {
  if (m_items.empty()) return 0.0f;
  const RectF last = m_items.back()->GetRect();
  return last.Y + last.Height;
}

void CToolboxList::LayoutItems() {
  // Without a window the last known size stays in use.
  if (Window* w = GetWindow()) {
    const CRect client = w->GetClientRect();
    m_width = static_cast<float>(client.Width());
    m_height = static_cast<float>(client.Height());
  }
  m_badge.m_count = static_cast<int>(m_items.size());
  const Gdiplus::SizeF badge = m_badge.GetSize(&ToolboxListMeasure().graphics);
  const float left = m_width - badge.Width - 25.0f;
  // The badge gives way when the list is too narrow. At width 200 a badge of 60 starts at 115; it
  // is hidden once that start would be 10 or less.
  if (left > 10.0f) {
    m_badge.SetRect(RectF(left, 0.0f, badge.Width, badge.Height));
    m_badge.SetVisible(true);
  } else {
    m_badge.SetVisible(false);
  }
  // The pressed button belongs to the current item, so the two are given up together when that
  // item has left the list.
  if (m_currentItem && std::find(m_items.begin(), m_items.end(), m_currentItem) == m_items.end()) {
    if (m_pressedButton) m_pressedButton->SetPressed(false);
    m_pressedButton = nullptr;
    m_currentItem = nullptr;
    m_currentChanged = true;
  }
  // While the toolbox has selection items, the rows show no star or tags. This has to be set
  // before each item's Layout, which reserves room for the star only if it is visible.
  const bool plain = !m_owner || m_owner->GetSelectionItems().empty();
  float y = 0.0f;
  for (CGOToolboxItem* item : m_items) {
    item->FavouriteButton().SetVisible(plain);
    item->TagsPart().SetVisible(plain);
    item->Layout(&ToolboxListMeasure().graphics, PointF(0.0f, y), m_width, m_pictureScale);
    y += item->GetRect().Height;
  }
  m_scrollBar.SetRect(RectF(m_width - kScrollBarWidth, 0.0f, kScrollBarWidth, m_height));
  const float content = GetContentHeight();
  // Share of the content that fits in the window: 400 of 1600 gives 0.25. The value 1 means that
  // everything fits, and it switches off the bar's drawing and its mouse handling.
  const float visible = content > 0.0f ? std::clamp(m_height / content, 0.0f, 1.0f) : 1.0f;
  if (visible != m_visibleFraction) m_visibleFraction = visible;
  m_scrollBar.m_visibleFraction = m_visibleFraction;
  // Window height divided by the average row height. With 20 rows making 1600 pixels and a window
  // of 400, that is 5.
  m_rowsPerPage = m_items.empty() || content <= 0.0f ? 0.0f : m_height / (content / static_cast<float>(m_items.size()));
}

void CToolboxList::SetScrollOffset(float offset) {
  // Offsets are zero at the top and negative further down. A window of 400 over 1600 of content
  // allows -1200 to 0. Capping the limit at 0 pins a short list to the top and keeps the clamp's
  // bounds in order.
  const float lowest = std::min(0.0f, m_height - GetContentHeight());
  m_scrollOffset = std::clamp(offset, lowest, 0.0f);
  m_scrollFraction = ScrollFraction(m_scrollOffset);
  m_scrollBar.m_fraction = m_scrollFraction;
}

float CToolboxList::ScrollFraction(float offset) const {
  const float lowest = std::min(0.0f, m_height - GetContentHeight());
  // Avoids dividing by zero when nothing can scroll. Otherwise an offset of -600 with a limit of
  // -1200 gives 0.5.
  if (m_items.empty() || lowest == 0.0f) return 0.0f;
  return std::clamp(offset / lowest, 0.0f, 1.0f);
}

void CToolboxList::SetCurrentItem(CGOToolboxItem* item, bool animate) {
  // Null, or an item that is not in the list, clears the current item.
  const bool shown = item && std::find(m_items.begin(), m_items.end(), item) != m_items.end();
  if (!shown) {
    if (m_currentItem) {
      if (m_pressedButton) m_pressedButton->SetPressed(false);
      m_pressedButton = nullptr;
      m_currentItem = nullptr;
      m_currentChanged = true;
    }
    Redraw(false);
    return;
  }
  if (item != m_currentItem) {
    if (m_pressedButton) m_pressedButton->SetPressed(false);
    m_pressedButton = nullptr;
    m_currentItem = item;
    m_currentChanged = true;
  }
  // Also done when the item was current already, so choosing it again brings it back into view and
  // repaints.
  ScrollToItem(item, animate);
}

void CToolboxList::ScrollToItem(CGOToolboxItem* item, bool animate) {
  if (!item) return;
  const float b = m_scrollOffset;
  const RectF r = item->GetRect();
  float c = b;
  // Moves only as far as needed: a row cut off above is aligned with the top, one cut off below
  // with the bottom. In a window of 400, a row at 500 with height 80 moves the offset from 0 to
  // 400 - 580 = -180.
  if (b + r.Y < 0.0f)
    c = -r.Y;
  else if (m_height < r.Y + r.Height + b)
    c = m_height - (r.Y + r.Height);
  // Jumps of 10 pixels or less are made at once. Longer ones are animated with a tenth of the
  // distance as the stride.
  if (animate && std::fabs(b - c) > 10.0f) {
    SmoothScroll(b - c, (b - c) / 10.0f);
    return;
  }
  SetScrollOffset(c);
  UpdatePreviews();
  RepaintNow();
}

// Runs the animation to its end before returning, painting in every pass. A positive distance
// moves down the list, which lowers the offset, and the return value is the signed change in the
// offset.
float CToolboxList::SmoothScroll(float distance, float step) {
  const float start = m_scrollOffset;
  float remaining = std::fabs(distance);
  const float stride = std::fabs(step);
  const float direction = distance < 0.0f ? 1.0f : -1.0f;
  while (remaining > 0.0f) {
    const float delta = std::min(stride, remaining) * direction;
    if (delta == 0.0f || m_items.empty()) break;
    // The rows move beneath a resting pointer, so the old hover would mark the wrong one.
    ForgetHover();
    const float old = m_scrollOffset;
    m_scrollOffset = old + delta;
    SetScrollOffset(old + 2.0f * delta);
    UpdatePreviews();
    RepaintNow();
    const float moved = std::fabs(m_scrollOffset - old);
    // SetScrollOffset clamps at the ends of the list. Once it allows no more movement the
    // remainder would never shrink, so the loop has to stop here.
    if (moved < 0.00001f) break;
    remaining -= moved;
  }
  return m_scrollOffset - start;
}

void CToolboxList::UpdatePreviews() {
  // Cut to whole pixels as in PaintItems, so both agree on where a row is.
  const float offset = std::trunc(m_scrollOffset);
  for (CGOToolboxItem* item : m_items) {
    CModule* module = item->GetModule();
    if (!module) continue;
    const RectF r = item->GetRect();
    const float top = r.Y + offset;
    // The range reaches one window height above and below the visible part: -400 to 800 for a
    // window of 400. Modules within it get their preview updated before they scroll in, the others
    // release their instance.
    const bool near = ListOverlap(r.X, r.X + r.Width, 0.0f, m_width) > kListEpsilon &&
                      ListOverlap(top, top + r.Height, -m_height, 2.0f * m_height) > kListEpsilon;
    if (near)
      item->UpdatePreview();
    else
      module->ReleaseInstance();
  }
}

void CToolboxList::Redraw(bool discardPreviews) {
  // Paint reuses the back buffer as long as its size fits, so dropping it is what makes a change
  // visible. A hidden window is not drawn now and gets its new picture at its next paint.
  m_backBuffer.Release();
  if (discardPreviews)
    for (CGOToolboxItem* item : m_items)
      if (item->GetModule()) item->GetModule()->DiscardPreview();
  if (Window* w = GetWindow())
    if (w->IsVisible()) w->DrawNow(nullptr, [this](Gdiplus::Graphics& g) { Paint(g); });
}

void CToolboxList::RepaintNow() {
  // Records the offset of every repaint caused by scrolling to an item.
  m_repaints.push_back(m_scrollOffset);
  Redraw(false);
}

void CToolboxList::SetProgress(float progress) {
  if (progress == m_progress) return;
  m_progress = progress;
  Redraw(false);
}

void CToolboxList::Paint(Gdiplus::Graphics& g) {
  const int w = static_cast<int>(m_width), h = static_cast<int>(m_height);
  if (w <= 0 || h <= 0) return;
  // If the buffer still matches the window and can be copied, nothing is drawn anew. Code that
  // changes the look of the list must release the buffer first, as Redraw does.
  if (m_backBuffer.HasBitmap() && m_backBuffer.GetWidth() == w && m_backBuffer.GetHeight() == h &&
      m_backBuffer.DrawTo(&g))
    return;
  m_backBuffer.SetSize(w, h);
  Gdiplus::Graphics* b = m_backBuffer.GetGraphics();
  if (!b) return;
  const RectF client(0.0f, 0.0f, m_width, m_height);
  Gdiplus::SolidBrush background{Gdiplus::Color(ListUi(358))};
  b->FillRectangle(&background, client);
  if (m_items.empty()) {
    CGraphicsQualityScope quality(b, true);
    std::unique_ptr<Gdiplus::Font> font(CreateThemeFont(29, 11.0f));
    if (font)
      DrawTextInRect(b, client, m_progress < 1.0f ? CString("Loading...") : CString("<no items>"), font.get(),
                     ListUi(360), 1, 1, false);
  } else {
    PaintItems(*b);
  }
  // Badge, scroll bar and progress come after the rows because they lie on top of them.
  if (m_badge.IsVisible()) m_badge.Draw(b, 1.0f, PointF(0.0f, 0.0f));
  if (m_scrollBar.IsVisible()) m_scrollBar.Draw(b, 1.0f, PointF(0.0f, 0.0f));
  PaintProgress(*b);
  m_backBuffer.DrawTo(&g);
}

void CToolboxList::PaintItems(Gdiplus::Graphics& g) {
  const float offset = std::trunc(m_scrollOffset);
  bool seen = false;
  for (CGOToolboxItem* item : m_items) {
    const RectF r = item->GetRect();
    const bool visible = ListOverlap(r.X, r.X + r.Width, 0.0f, m_width) > kListEpsilon &&
                         ListOverlap(r.Y + offset, r.Y + offset + r.Height, 0.0f, m_height) > kListEpsilon;
    if (!visible) {
      // Rows are in order from top to bottom, so the first hidden one after a visible one ends the
      // search.
      if (seen) break;
      continue;
    }
    seen = true;
    if (item->IsVisible()) item->Draw(&g, 1.0f, PointF(0.0f, offset));
  }
}

void CToolboxList::PaintProgress(Gdiplus::Graphics& g) {
  // Shown only strictly between 0 and 1. At a width of 200, a progress of 0.25 draws 50 pixels.
  if (!(m_progress > 0.0f && m_progress < 1.0f)) return;
  Gdiplus::SolidBrush bar{Gdiplus::Color(ListUi(359))};
  g.FillRectangle(&bar, RectF(0.0f, 0.0f, m_width * m_progress, 3.0f));
}

void CToolboxList::OnPaint(Window&, Gdiplus::Graphics& graphics, const CRect&) { Paint(graphics); }

// --- Mouse -------------------------------------------------------------------------------------------------

CGOToolboxItem* CToolboxList::ItemAt(CPoint p) const {
  // Turns a window position into a list position by taking off the offset: y 50 at offset -180 is
  // 230 in the list.
  const PointF at(static_cast<float>(p.x), static_cast<float>(p.y) - std::trunc(m_scrollOffset));
  // The right-hand strip belongs to the scroll bar, but only when there is something to scroll.
  if (static_cast<float>(p.x) >= m_width - kScrollBarWidth && m_visibleFraction < 1.0f) return nullptr;
  for (CGOToolboxItem* item : m_items)
    if (item->GetRect().Contains(at)) return item;
  return nullptr;
}

void CToolboxList::SetHover(CGraphicsObj* object, CGOToolboxButton* button) {
  // Mouse moves arrive in quick succession, and most stay on the same row. Without this test each
  // would repaint the whole list.
  if (object == m_hoverObject && button == m_hoverButton) return;
  ForgetHover();
  m_hoverObject = object;
  m_hoverButton = button;
  if (auto* b = dynamic_cast<CGOToolboxButton*>(object)) b->SetHover(true);
  if (button) button->SetHover(true);
  Redraw(false);
}

void CToolboxList::OnMouseMove(CPoint p, UINT keys) {
  if (m_barDrag) {
    const RectF handle = m_scrollBar.HandleRect();
    const float room = m_height - handle.Height;
    // The handle's top is the pointer less the grab distance. At y 200 with grab 50, a handle of
    // 100 in a window of 400 gives 150 / 300 = 0.5. A handle that fills the bar has no room and
    // stays at 0.
    const float fraction = room > 0.0f ? std::clamp((static_cast<float>(p.y) - m_barGrab) / room, 0.0f, 1.0f) : 0.0f;
    SetScrollOffset(fraction * std::min(0.0f, m_height - GetContentHeight()));
    UpdatePreviews();
    Redraw(false);
    return;
  }
  if (m_pressItem && (keys & MK_LBUTTON)) {
    if (!m_dragging && (std::abs(p.x - m_pressPoint.x) > kDragThreshold || std::abs(p.y - m_pressPoint.y) > kDragThreshold))
      m_dragging = true;
    // Hover stays frozen while the button is held on an item.
    return;
  }
  CGOToolboxItem* item = ItemAt(p);
  CGOToolboxButton* button = nullptr;
  if (item) {
    const PointF at(static_cast<float>(p.x), static_cast<float>(p.y) - std::trunc(m_scrollOffset));
    CGraphicsObj* hit = item->HitTest(at);
    // The row itself is no button of its own here, and a hit on a part that isn't a button casts
    // to null.
    if (hit != item) button = dynamic_cast<CGOToolboxButton*>(hit);
  }
  const bool bar = m_visibleFraction < 1.0f && m_scrollBar.HitTest(PointF(static_cast<float>(p.x), static_cast<float>(p.y)));
  if (bar != m_scrollBar.m_hover) {
    m_scrollBar.m_hover = bar;
    Redraw(false);
  }
  SetHover(item, button);
  // Requests the WM_MOUSELEAVE message on which OnMessage clears the hover.
  if (item || bar) WindowSystem::Instance().TrackMouseLeave(m_hWnd);
}

void CToolboxList::OnLButtonDown(CPoint p) {
  const PointF at(static_cast<float>(p.x), static_cast<float>(p.y));
  if (m_visibleFraction < 1.0f && m_scrollBar.HitTest(at)) {
    const RectF handle = m_scrollBar.HandleRect();
    m_barDrag = true;
    m_scrollBar.m_down = true;
    // Grabbed on the handle, the same spot stays under the pointer. A click beside it brings the
    // handle's middle to the pointer, applied at once by the OnMouseMove call below.
    m_barGrab = handle.Contains(at) ? at.Y - handle.Y : handle.Height / 2.0f;
    WindowSystem::Instance().SetCapture(m_hWnd);
    OnMouseMove(p, MK_LBUTTON);
    return;
  }
  CGOToolboxItem* item = ItemAt(p);
  if (!item) return;
  // Comes before the button is pressed, since a change of the current item releases any pressed
  // button.
  SetCurrentItem(item, true);
  const PointF local(at.X, at.Y - std::trunc(m_scrollOffset));
  CGraphicsObj* hit = item->HitTest(local);
  if (hit == &item->FavouriteButton()) {
    // A press on the star sets no press item, so it can't turn into a drag.
    m_pressedButton = &item->FavouriteButton();
    m_pressedButton->SetPressed(true);
    Redraw(false);
  } else {
    m_pressItem = item;
    m_pressPoint = p;
    m_dragging = false;
  }
  // Capture delivers the release even when it happens outside the list, which a drop on the
  // schematic needs.
  WindowSystem::Instance().SetCapture(m_hWnd);
}

void CToolboxList::OnLButtonUp(CPoint p) {
  // The gesture's state is taken first: letting the capture go ends any gesture.
  CGOToolboxItem* pressItem = m_pressItem;
  const bool dragging = m_dragging, barDrag = m_barDrag;
  m_pressItem = nullptr;
  m_dragging = m_barDrag = false;
  if (WindowSystem::Instance().GetCapture() == m_hWnd) WindowSystem::Instance().ReleaseCapture();
  if (barDrag) {
    m_scrollBar.m_down = false;
    Redraw(false);
    return;
  }
  if (m_pressedButton) {
    CGOToolboxButton* pressed = m_pressedButton;
    pressed->SetPressed(false);
    m_pressedButton = nullptr;
    CGOToolboxItem* item = ItemAt(p);
    const PointF local(static_cast<float>(p.x), static_cast<float>(p.y) - std::trunc(m_scrollOffset));
    // The star counts only if it is released where it was pressed. Moving away first cancels the
    // click.
    if (item && item->HitTest(local) == pressed) {
      // The star toggles the item's favourite state; the favourites view shows the change at once.
      pressed->SetActive(!pressed->IsActive());
      if (m_owner && m_owner->GetViewMode() == TVM_Favourites) {
        // The rebuild may replace the rows, so nothing of the item or button is touched after it.
        m_owner->RebuildList(false);
        return;
      }
    }
    Redraw(false);
    return;
  }
  // A press without a drag needs nothing more, as the item became current on the way down.
  if (pressItem && dragging) DropItem(pressItem, p);
}

void CToolboxList::DropItem(CGOToolboxItem* item, CPoint p) {
  if (!item || !m_owner || !GetWindow()) return;
  CSchematicWnd* schematic = m_owner->GetSchematicWnd();
  Window* target = schematic ? schematic->GetWindow() : nullptr;
  if (!target) return;
  // Screen coordinates link the two windows, since the point is relative to the list and may lie
  // outside it.
  const CPoint screen = m_hWnd->ClientToScreen(p);
  Window* under = WindowSystem::Instance().WindowFromPoint(screen);
  while (under && under != target) under = under->GetParent();
  // The walk up through the parents accepts child windows of the schematic too. A release anywhere
  // else drops nothing.
  if (!under) return;
  const CPoint client = target->ScreenToClient(screen);
  const PointF at =
      schematic->GetView().ClientToSchematic(PointF(static_cast<float>(client.x), static_cast<float>(client.y)));
  schematic->DropToolboxItems({item}, at);
}

bool CToolboxList::OnMessage(Window& window, const Message& message, LRESULT* result) {
  if (&window != m_hWnd) return false;
  switch (message.message) {
    case WM_SIZE:
      LayoutItems();
      // Setting the same offset again fits it to the new limits, as a taller window may leave less
      // to scroll. It must follow LayoutItems, which takes in the new size.
      SetScrollOffset(m_scrollOffset);
      UpdatePreviews();
      m_backBuffer.Release();
      return false;
    case WM_DESTROY:
      m_hWnd = nullptr;
      return false;
    case WM_MOUSEMOVE:
      OnMouseMove(message.point, static_cast<UINT>(message.wParam));
      break;
    case WM_MOUSELEAVE:
      // During a drag the pointer leaves the list as a matter of course, so the hover is left
      // alone until the press ends.
      if (!m_pressItem) {
        m_scrollBar.m_hover = false;
        SetHover(nullptr, nullptr);
      }
      break;
    case WM_LBUTTONDOWN:
      OnLButtonDown(message.point);
      break;
    case WM_LBUTTONUP:
      OnLButtonUp(message.point);
      break;
    case WM_CAPTURECHANGED:
      // When capture is lost in the middle of a gesture, the drag ends without a drop. In a normal
      // release OnLButtonUp has already copied the state.
      if (m_pressItem || m_barDrag) {
        m_pressItem = nullptr;
        m_dragging = false;
        m_barDrag = false;
        m_scrollBar.m_down = false;
      }
      break;
    case WM_MOUSEWHEEL: {
      // The high word is unsigned, so the cast restores the sign: 0xFF88 becomes -120, one notch
      // downwards.
      const int delta = static_cast<int16_t>(HIWORD(message.wParam));
      ForgetHover();
      // A notch is 120 units. Turning up is positive and moves the offset towards 0, so a delta of
      // 240 scrolls up by 120 pixels.
      SetScrollOffset(m_scrollOffset + kWheelStep * static_cast<float>(delta) / 120.0f);
      UpdatePreviews();
      Redraw(false);
      break;
    }
    default:
      return false;
  }
  *result = 0;
  return true;
}
