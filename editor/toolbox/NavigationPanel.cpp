// The navigation panel: tile geometry, scrolling, the rendering of the strip and its mouse input.
#include "editor/toolbox/NavigationPanel.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "editor/view/SchematicView.h"
#include "engine/modules/InstCustom.h"
#include "engine/synth/Synth.h"
#include "platform/base/StringTable.h"
#include "platform/gdiplus/classes/Brush.h"
#include "platform/gdiplus/classes/Font.h"
#include "platform/gdiplus/classes/GraphicsPath.h"
#include "platform/gdiplus/classes/Image.h"
#include "platform/gdiplus/classes/Pen.h"
#include "theme/drawing/DrawingScopes.h"
#include "theme/drawing/DrawingText.h"
#include "theme/themes/Theme.h"
#include "theme/themes/ThemeFont.h"

using Gdiplus::PointF;
using Gdiplus::RectF;

namespace {

// Floor for TileScale: a panel 23 pixels high or less leaves tiles no height, and the scale must
// still stay above zero.
constexpr float kNavTiny = 0.00001f;
constexpr unsigned kNavRootCaption = 19232, kNavEmptyShort = 19233, kNavEmptyLong = 19234;

Gdiplus::Color NavUi(UiThemeId id) { return Gdiplus::Color(GetUiThemeValue(id).m_argb); }

// Written as negated comparisons so that a NaN size counts as empty too.
bool IsEmptyNavRect(const RectF& r) { return !(r.Width > 0.0f) || !(r.Height > 0.0f); }

// Grows on all four sides about the same centre; a negative amount shrinks, as DrawShortcut uses
// it.
RectF NavGrown(const RectF& r, float by) { return RectF(r.X - by, r.Y - by, r.Width + 2 * by, r.Height + 2 * by); }

// The cached picture of an entry's module at its tile size.
struct SNavTilePreview : CNavHistoryEntry::IPreview {
  // Owned by the history entry through its preview pointer, so it lives until DropPreviews resets
  // it or DrawPreview replaces it.
  std::unique_ptr<Gdiplus::Bitmap> bitmap;
};

// The size of a module's contents in grid units, at least 55 x 39.
Gdiplus::SizeF NavContentSize(CInst* module) {
  // Measured from the origin to the farthest right and bottom edges, plus 5 units of margin:
  // children reaching 100 x 60 give 105 x 65. A null or non-module instance gets the minimum.
  float right = 0.0f, bottom = 0.0f;
  if (module && module->IsModule())
    if (CSchematicContents* contents = static_cast<CInstCustom*>(module)->GetContents())
      for (CInst* child : contents->GetChildren()) {
        const RectF r = child->GetRect(1.0f);
        right = std::max(right, r.X + r.Width);
        bottom = std::max(bottom, r.Y + r.Height);
      }
  return Gdiplus::SizeF(std::max(right + 5.0f, 55.0f), std::max(bottom + 5.0f, 39.0f));
}

// The component, or else its parent module, when it is a child of module; else null.
CInst* NavChildHolding(CInst* component, CInst* module) {
  // Looks one level up and no further: a component nested deeper below the module gives null.
  if (!component || !module) return nullptr;
  if (component->GetParent() == module) return component;
  CInst* parent = component->GetParent();
  if (parent && parent->GetParent() == module) return parent;
  return nullptr;
}

// May hold null, so callers test the font before drawing with it.
std::unique_ptr<Gdiplus::Font> NavFont(ThemeFontRole role, float size) {
  return std::unique_ptr<Gdiplus::Font>(CreateThemeFont(role, size));
}

}  // namespace

// --- Scroll bar ------------------------------------------------------------------------------------

void CGONavScrollBar::Draw(Gdiplus::Graphics* g, float scale, PointF origin) {
  // A ratio of 1 means that the whole strip fits, so there is nothing to scroll and no bar is
  // drawn.
  if (!m_visible || thumbRatio >= 1.0f) return;
  const RectF r(m_rect.X * scale + origin.X, m_rect.Y * scale + origin.Y, m_rect.Width * scale, m_rect.Height * scale);
  Gdiplus::SolidBrush track(NavUi(365)), handle(NavUi(366));
  g->FillRectangle(&track, r);
  // The thumb keeps at least 8 pixels, and position moves it over the width it leaves free: on a
  // 400 pixel track a ratio of 0.5 gives a 200 pixel thumb, which position 1 puts at 200.
  const float w = std::max(8.0f, r.Width * thumbRatio);
  g->FillRectangle(&handle, RectF(r.X + (r.Width - w) * position, r.Y + 2.0f, w, r.Height - 4.0f));
}

// --- Window ----------------------------------------------------------------------------------------

CNavigationPanel::~CNavigationPanel() { Destroy(); }

// m_window is set only once Window::Create returns, and OnMessage ignores a size message for any
// other window, so the first layout is done here.
bool CNavigationPanel::Create(Window* parent, const CRect& rect) {
  WindowCreateParams params;
  params.title = "navigation panel";
  params.rect = rect;
  params.parent = parent;
  m_window = Window::Create(params, this);
  if (!m_window) return false;
  Layout();
  return true;
}

// Can be called again at no cost: both pointers are null after the first call. m_view is cleared
// before the view is told, so a SetView(nullptr) coming back from it would return at once.
void CNavigationPanel::Destroy() {
  if (m_view) {
    CSchematicView* view = m_view;
    m_view = nullptr;
    if (view->GetNavigationPanel() == this) view->SetNavigationPanel(nullptr);
  }
  if (m_window && Window::IsWindow(m_window)) m_window->Destroy();
  m_window = nullptr;
}

// DropPreviews works on m_view, so the old view's pictures go before the switch and the new view's
// after it. The panel and the view each point at the other; the comparisons with this and view
// stop the two setters from calling each other without end.
void CNavigationPanel::SetView(CSchematicView* view) {
  if (view == m_view) return;
  CSchematicView* old = m_view;
  DropPreviews(false);
  m_view = view;
  if (old && old->GetNavigationPanel() == this) old->SetNavigationPanel(nullptr);
  if (view && view->GetNavigationPanel() != this) view->SetNavigationPanel(this);
  // Telling the views may have led to another SetView; that call has then set up its own view, and
  // this one must not go on.
  if (m_view != view) return;
  DropPreviews(false);
  Layout();
  ScrollBy(0.0f);
  Repaint();
  ResendMouseMove();
}

// Without a window the size given by SetClientSize stays in force. At height 100 three entries
// take 404 pixels, so a panel 202 wide gets a thumb ratio of 0.5. The offset is not touched here:
// callers follow with ScrollBy(0) to bring it back into range.
void CNavigationPanel::Layout() {
  if (m_window) {
    const CRect client = m_window->GetClientRect();
    m_width = static_cast<float>(client.Width());
    m_height = static_cast<float>(client.Height());
  }
  m_scrollBar.SetRect(RectF(0.0f, m_height - 10.0f, m_width, 10.0f));
  const float content = ContentWidth();
  m_scrollBar.thumbRatio = content > 0.0f ? std::clamp(m_width / content, 0.0f, 1.0f) : 1.0f;
}

// With currentOnly set, nothing happens unless the view's history index names an existing entry.
// Pictures are kept unless dropPreviews is set, so a changed module needs that flag to look
// different.
void CNavigationPanel::Refresh(bool currentOnly, bool dropPreviews) {
  if (currentOnly && (!m_view || m_view->GetHistoryIndex() < 0 || m_view->GetHistoryIndex() >= EntryCount())) return;
  if (dropPreviews) DropPreviews(currentOnly);
  Layout();
  ScrollBy(0.0f);
  Repaint();
  ResendMouseMove();
}

// Scrolls by just the part that sticks out, and not at all when the slot is fully in view. A slot
// at 350 with a step of 133 in a panel 400 wide ends at 483, so delta is -83.
void CNavigationPanel::EnsureVisible(int index, bool animate) {
  if (!m_view || index < 0 || index >= EntryCount()) return;
  const RectF slot = SlotRect(index);
  const float step = Step();
  float delta = 0.0f;
  if (slot.X + step > m_width)
    delta = m_width - (slot.X + step);
  else if (slot.X < 0.0f)
    delta = -slot.X;
  else
    return;
  if (animate) {
    AnimatedScroll(delta);
  } else {
    ScrollBy(delta);
    Repaint();
  }
  ResendMouseMove();
}

// The offset runs from 0 at the left end down to limit, which is negative once the strip is too
// wide. Width 300 and content 404 give a limit of -109: a delta of -150 from 0 stops there, sets
// position to 1 and returns -109. Painting is left to the caller.
float CNavigationPanel::ScrollBy(float delta) {
  const float limit = std::min(m_width - ContentWidth() - 5.0f, 0.0f);
  const float before = m_offset;
  m_offset = std::min(std::max(m_offset + delta, limit), 0.0f);
  // A strip that fits has limit 0, which must not be divided by.
  m_scrollBar.position = limit == 0.0f ? 0.0f : std::clamp(m_offset / limit, 0.0f, 1.0f);
  return m_offset - before;
}

// Each frame covers half of the way left, and the last one, at a pixel or less, covers all of it,
// so the sum is exactly delta: 8 goes as 4, 2, 1, 1 in four frames. The loop runs on the calling
// thread and returns only when the motion is over.
void CNavigationPanel::AnimatedScroll(float delta) {
  m_frames = 0;
  bool last = false;
  do {
    if (std::fabs(delta) > 1.0f)
      delta /= 2.0f;
    else
      last = true;
    ScrollBy(delta);
    ++m_frames;
    Repaint();
  } while (!last);
}

// Tiles can move under a mouse that stands still, so the window is sent a move for the cursor's
// present place with the current Ctrl and Shift state. OnMessage lets it through unhandled.
void CNavigationPanel::ResendMouseMove() {
  if (!m_window || !m_window->IsVisible()) return;
  WindowSystem& ws = WindowSystem::Instance();
  const CPoint p = m_window->ScreenToClient(ws.GetCursorPos());
  const UINT flags = (ws.IsKeyDown(VK_CONTROL) ? UINT(MK_CONTROL) : 0u) | (ws.IsKeyDown(VK_SHIFT) ? UINT(MK_SHIFT) : 0u);
  m_window->SendMessage(WM_MOUSEMOVE, flags, MAKELPARAM(p.x, p.y));
}

// Renders into the buffer and shows it at once, without waiting for a paint message. When Reuse
// gives no graphics, the rendering falls to the callback below, which draws afresh if the buffer
// cannot be shown.
void CNavigationPanel::Repaint() {
  if (!m_window) return;
  const int w = static_cast<int>(m_width), h = static_cast<int>(m_height);
  if (w <= 0 || h <= 0) return;
  m_buffer.SetSize(w, h);
  if (Gdiplus::Graphics* g = m_buffer.Reuse()) {
    Render(*g);
    m_buffer.DropCachedBitmap();
  }
  m_window->DrawNow(nullptr, [this](Gdiplus::Graphics& g) {
    if (!m_buffer.DrawTo(&g)) {
      Render(*m_buffer.GetGraphics());
      m_buffer.DrawTo(&g);
    }
  });
}

// Shows the buffer as it was last rendered and calls Render only when DrawTo reports failure. A
// change of state therefore has to go through Repaint to be seen.
void CNavigationPanel::OnPaint(Window&, Gdiplus::Graphics& graphics, const CRect&) {
  const int w = static_cast<int>(m_width), h = static_cast<int>(m_height);
  if (w <= 0 || h <= 0) return;
  m_buffer.SetSize(w, h);
  if (!m_buffer.DrawTo(&graphics)) {
    Render(*m_buffer.GetGraphics());
    m_buffer.DrawTo(&graphics);
  }
}

bool CNavigationPanel::OnMessage(Window& window, const Message& message, LRESULT* result) {
  switch (message.message) {
    case WM_SIZE:
      // Only the geometry is brought up to date here; the zero scroll clamps the offset to the new
      // width.
      if (&window == m_window) {
        Layout();
        ScrollBy(0.0f);
      }
      return false;
    case WM_DESTROY:
      // The window can also go away without Destroy being called, for instance along with its
      // parent. The link to the view and the window pointer are cleared here so that neither is
      // used afterwards.
      if (&window == m_window) {
        if (m_view && m_view->GetNavigationPanel() == this) {
          CSchematicView* view = m_view;
          m_view = nullptr;
          view->SetNavigationPanel(nullptr);
        }
        m_window = nullptr;
      }
      return false;
    case WM_LBUTTONDOWN: {
      const int i = EntryAt(message.point);
      // A click on the current tile, or between tiles, does nothing but is still consumed.
      if (m_view && i >= 0 && i != m_view->GetHistoryIndex()) m_view->GoToHistoryEntry(i);
      *result = 0;
      return true;
    }
    case WM_MOUSEWHEEL: {
      // The wheel distance is the signed high word: 0xFF88 has to become -120, not 65416.
      const int delta = static_cast<int16_t>(HIWORD(message.wParam));
      // Only the direction counts: each message moves half a step, 66.5 pixels at height 100. At
      // either end the offset does not change and the repaint is saved.
      if (ScrollBy(delta > 0 ? Step() / 2.0f : -Step() / 2.0f) != 0.0f) Repaint();
      *result = 0;
      return true;
    }
    default:
      return false;
  }
}

// --- Geometry -------------------------------------------------------------------------------------

int CNavigationPanel::EntryCount() const { return m_view ? static_cast<int>(m_view->GetHistory().size()) : 0; }

// An index out of range gives null rather than failing, which lets callers ask for entry i + 1 on
// the last tile.
CInst* CNavigationPanel::EntryModule(int i) const {
  if (!m_view || i < 0 || i >= EntryCount()) return nullptr;
  return m_view->GetHistory()[i]->module;
}

// Cut to whole pixels so that every tile starts on one: height 100 gives 133.
float CNavigationPanel::Step() const { return std::trunc(m_height * 1.33f); }

// One step for each entry and 5 pixels of lead: three entries at step 133 take 404, and an empty
// history leaves 5.
float CNavigationPanel::ContentWidth() const {
  const float step = Step();
  return step * (EntryCount() - 1) + 5.0f + step;
}

// The offset may hold a fraction, from the wheel or the animation; it is cut off here and in
// ScreenTileRect alike, so slots and tiles move together.
RectF CNavigationPanel::SlotRect(int i) const {
  const float step = Step();
  return RectF(step * i + 5.0f + std::trunc(m_offset), 0.0f, step, m_height);
}

// Lies 5 pixels inside its slot on the left and right, below 15 pixels for the caption and above 8
// left free at the bottom. At height 100 tile 0 is at 10, 15 and measures 123 x 77.
RectF CNavigationPanel::TileRect(int i) const {
  const float step = Step();
  return RectF(step * i + 10.0f, 15.0f, step - 10.0f, m_height - 23.0f);
}

RectF CNavigationPanel::ScreenTileRect(int i) const {
  RectF r = TileRect(i);
  r.X += std::trunc(m_offset);
  return r;
}

// The smaller ratio makes the whole module fit: contents of 105 x 65 in a tile of 123 x 77 give
// 1.171 from the width, not 1.185 from the height. Every drawing placed in a tile must use this
// scale to line up with the picture.
float CNavigationPanel::TileScale(int i) const {
  if (i < 0 || i >= EntryCount()) return 0.1f;
  const RectF tile = TileRect(i);
  const Gdiplus::SizeF content = NavContentSize(EntryModule(i));
  return std::max(std::min(tile.Width / content.Width, tile.Height / content.Height), kNavTiny);
}

// The last entry has no successor and gives an empty rectangle. The margin is 5 module units, so
// it scales too: at 0.5 a child at 20, 10 of 40 x 30 becomes 7.5, 2.5 of 25 x 20.
RectF CNavigationPanel::ChildRect(int i) const {
  if (i < 0 || i + 1 >= EntryCount()) return RectF();
  CInst* module = EntryModule(i);
  CInst* child = EntryModule(i + 1);
  if (!module || !child) return RectF();
  const RectF r = child->GetRect(1.0f);
  if (IsEmptyNavRect(r)) return RectF();
  const float s = TileScale(i);
  return NavGrown(RectF(r.X * s, r.Y * s, r.Width * s, r.Height * s), 5.0f * s);
}

RectF CNavigationPanel::WirelessRect(int i, bool partner) const {
  if (!m_view || i < 0 || i >= EntryCount()) return RectF();
  const SWirelessFollowState& follow = m_view->GetFollowState();
  CInst* component = partner ? follow.current : follow.source;
  CInst* found = NavChildHolding(component, EntryModule(i));
  // When the next entry's module holds the component as well, the mark is left to that tile. After
  // the last entry EntryModule gives null, so the last tile can still be marked.
  if (!found || NavChildHolding(component, EntryModule(i + 1))) return RectF();
  const RectF r = found->GetRect(1.0f);
  const float s = TileScale(i);
  return NavGrown(RectF(r.X * s, r.Y * s, r.Width * s, r.Height * s), 5.0f * s);
}

// Tests the tiles, not the slots: the caption band and the gaps between tiles give -1.
int CNavigationPanel::EntryAt(CPoint p) const {
  for (int i = 0; i < EntryCount(); ++i)
    if (ScreenTileRect(i).Contains(PointF(static_cast<float>(p.x), static_cast<float>(p.y)))) return i;
  return -1;
}

// Only releases the pictures; DrawPreview makes each one again when its tile is next drawn.
void CNavigationPanel::DropPreviews(bool currentOnly) {
  if (!m_view) return;
  const auto& history = m_view->GetHistory();
  for (int i = 0; i < static_cast<int>(history.size()); ++i)
    if (!currentOnly || i == m_view->GetHistoryIndex()) history[i]->preview.reset();
}

// --- Rendering ------------------------------------------------------------------------------------

void CNavigationPanel::Render(Gdiplus::Graphics& g) {
  // Works in two passes, because arrows run across into the next tile and would be painted over if
  // they were drawn along with their own. The view area follows the marks, and the scroll bar
  // comes last, on top of everything.
  Gdiplus::SolidBrush background(NavUi(458));
  g.FillRectangle(&background, RectF(0.0f, 0.0f, m_width, m_height));
  if (!m_view) return;
  const int current = m_view->GetHistoryIndex();
  int first = -1, last = -1;
  for (int i = 0; i < EntryCount(); ++i) {
    const RectF slot = SlotRect(i);
    // Entries out of sight are skipped, so no picture is made for them until they scroll in. Slots
    // lie in order, so first to last covers exactly the visible ones.
    if (!(m_height > 0.0f) || slot.X + slot.Width <= 0.0f || slot.X >= m_width) continue;
    if (first < 0) first = i;
    last = i;
    const RectF tile = ScreenTileRect(i);
    Gdiplus::SolidBrush fill(NavUi(i == current ? 462 : 459));
    g.FillRectangle(&fill, tile);
    DrawPreview(g, i, tile);
    DrawCaption(g, i);
    DrawShortcut(g, i, tile);
    Gdiplus::Pen border(NavUi(460), 1.0f);
    // A one pixel outline covers one pixel more than its width, so this frame lies just outside
    // the tile and hides none of the picture.
    g.DrawRectangle(&border, RectF(tile.X - 1.0f, tile.Y - 1.0f, tile.Width + 1.0f, tile.Height + 1.0f));
  }
  if (first >= 0) {
    for (int i = first; i <= last; ++i) {
      DrawParentArrow(g, i);
      DrawWirelessMarker(g, i);
    }
    DrawWirelessLink(g);
    if (current >= first && current <= last) DrawViewArea(g, current);
  }
  if (m_scrollBar.IsVisible()) m_scrollBar.Draw(&g, 1.0f, PointF(0.0f, 0.0f));
}

void CNavigationPanel::DrawPreview(Gdiplus::Graphics& g, int i, const RectF& tile) {
  // A reference to the entry's own pointer: assigning to it below frees the old picture and stores
  // the new one.
  auto& slot = m_view->GetHistory()[i]->preview;
  auto* preview = dynamic_cast<SNavTilePreview*>(slot.get());
  const int w = static_cast<int>(tile.Width), h = static_cast<int>(tile.Height);
  if (w <= 0 || h <= 0) return;
  // A picture of another size, left from before the panel's height changed, is made again. Changed
  // contents are not noticed here; they need DropPreviews.
  if (preview && preview->bitmap &&
      (static_cast<int>(preview->bitmap->GetWidth()) != w || static_cast<int>(preview->bitmap->GetHeight()) != h))
    preview = nullptr;
  if (!preview) {
    auto made = std::make_unique<SNavTilePreview>();
    made->bitmap = std::make_unique<Gdiplus::Bitmap>(w, h, Gdiplus::PixelFormat32bppPARGB);
    {
      // The block ends this Graphics, and with it the drawing into the bitmap, before the bitmap
      // itself is drawn.
      Gdiplus::Graphics pg(made->bitmap.get());
      DrawModulePicture(pg, i, RectF(0.0f, 0.0f, tile.Width, tile.Height));
    }
    preview = made.get();
    slot = std::move(made);
  }
  g.DrawImage(preview->bitmap.get(), tile.X, tile.Y);
}

void CNavigationPanel::DrawModulePicture(Gdiplus::Graphics& g, int i, const RectF& tile) {
  CInst* module = EntryModule(i);
  // EntryModule gives null without a view, so m_view can be used below; IsModule makes the cast
  // valid.
  if (!module || !module->IsModule()) return;
  auto* custom = static_cast<CInstCustom*>(module);
  CGraphicsQualityScope quality(&g, false);
  if (custom->GetChildCount() == 0) {
    // The long text needs 110 pixels of width and the short one 55; a smaller tile stays blank.
    if (tile.Width >= 55.0f && tile.Height >= 12.0f) {
      auto font = NavFont(30, 11.0f);
      const CString text(LoadResString(tile.Width >= 110.0f ? kNavEmptyLong : kNavEmptyShort).c_str());
      if (font) DrawTextInRect(&g, tile, text, font.get(), 0xFF808080u, 1, 1, false);
    }
    return;
  }
  // The live setting belongs to the whole engine, so it is saved, turned off for this still
  // picture and put back. An early return added in between would leave it off.
  CSynth* engine = m_view->GetEngine();
  const bool live = engine ? engine->IsLivePanelRendering() : true;
  if (engine) engine->SetLivePanelRendering(false);
  custom->DrawContents(&g, PointF(0.0f, 0.0f), TileScale(i), InstList(), InstList(), false, nullptr, false, false,
                       false);
  if (engine) engine->SetLivePanelRendering(live);
}

void CNavigationPanel::DrawCaption(Gdiplus::Graphics& g, int i) {
  CInst* module = EntryModule(i);
  if (!module) return;
  // A module without a parent is the root and takes its caption from the string table instead of a
  // label.
  const CString caption = module->GetParent() ? module->GetLabel() : CString(LoadResString(kNavRootCaption).c_str());
  if (caption.IsEmpty()) return;
  const RectF slot = SlotRect(i);
  auto font = NavFont(30, 9.0f);
  CGraphicsQualityScope quality(&g, true);
  if (font)
    DrawTextInRect(&g, RectF(slot.X + 5.0f, 0.0f, Step() - 10.0f, 15.0f), caption, font.get(),
                   GetUiThemeValue(i == m_view->GetHistoryIndex() ? 464 : 461).m_argb, 1, 2, false);
}

void CNavigationPanel::DrawShortcut(Gdiplus::Graphics& g, int i, const RectF& tile) {
  // An empty name means that the entry has no shortcut to show.
  const CString text = m_view->GetHistoryBookmarkName(i);
  if (text.IsEmpty()) return;
  auto font = NavFont(31, 8.0f);
  CGraphicsQualityScope quality(&g, true);
  if (font) DrawTextInRect(&g, NavGrown(tile, -2.0f), text, font.get(), GetUiThemeValue(470).m_argb, 2, 2, false);
}

void CNavigationPanel::DrawParentArrow(Gdiplus::Graphics& g, int i) {
  RectF r = ChildRect(i);
  if (IsEmptyNavRect(r)) return;
  const RectF tile = ScreenTileRect(i);
  r.X += tile.X;
  r.Y += tile.Y;
  // Half the longer side makes a circle as wide as that side; the centre is rounded so that the
  // arrow's line falls on a whole pixel.
  const float radius = std::max(r.Width, r.Height) / 2.0f;
  const PointF c(std::round(r.X + r.Width / 2.0f), std::round(r.Y + r.Height / 2.0f));
  {
    // The clip keeps a circle near the edge inside its tile and ends with the block, since the
    // arrow has to leave the tile.
    CClipScope clip(&g, tile, Gdiplus::CombineModeIntersect);
    CGraphicsQualityScope quality(&g, false);
    Gdiplus::SolidBrush fill(NavUi(465));
    Gdiplus::Pen pen(NavUi(466), 1.0f);
    const RectF circle(c.X - radius, c.Y - radius, 2 * radius, 2 * radius);
    g.FillEllipse(&fill, circle);
    g.DrawEllipse(&pen, circle);
  }
  const float end = ScreenTileRect(i + 1).X;
  Gdiplus::Pen arrow(NavUi(467), 1.0f);
  g.DrawLine(&arrow, c.X + radius, c.Y, end, c.Y);
  // The head is 3 pixels long and 3 high, with its tip on the next tile's left edge.
  const PointF cap[3] = {PointF(end, c.Y), PointF(end - 3.0f, c.Y - 1.5f), PointF(end - 3.0f, c.Y + 1.5f)};
  Gdiplus::SolidBrush capFill(NavUi(467));
  g.FillPolygon(&capFill, cap, 3);
}

void CNavigationPanel::DrawWirelessMarker(Gdiplus::Graphics& g, int i) {
  // A tile gets one mark at most: the partner goes first, and the origin is tried only when the
  // partner is not in this tile.
  bool partner = true;
  RectF r = WirelessRect(i, true);
  if (IsEmptyNavRect(r)) {
    partner = false;
    r = WirelessRect(i, false);
  }
  if (IsEmptyNavRect(r)) return;
  const RectF tile = ScreenTileRect(i);
  const float d = std::max(r.Width, r.Height);
  const RectF circle(tile.X + r.X + r.Width / 2.0f - d / 2.0f, tile.Y + r.Y + r.Height / 2.0f - d / 2.0f, d, d);
  CClipScope clip(&g, tile, Gdiplus::CombineModeIntersect);
  CGraphicsQualityScope quality(&g, false);
  Gdiplus::SolidBrush fill(NavUi(partner ? 472 : 473));
  Gdiplus::Pen pen(NavUi(471), 1.0f);
  g.FillEllipse(&fill, circle);
  g.DrawEllipse(&pen, circle);
}

// Searches all entries, not just the visible ones, so the line still runs towards an end that is
// scrolled out. Each tile counts once, so two components in the same tile get no line.
void CNavigationPanel::DrawWirelessLink(Gdiplus::Graphics& g) {
  RectF ends[2];
  int found = 0;
  for (int i = 0; i < EntryCount() && found < 2; ++i) {
    RectF r = WirelessRect(i, false);
    if (IsEmptyNavRect(r)) r = WirelessRect(i, true);
    if (IsEmptyNavRect(r)) continue;
    const RectF tile = ScreenTileRect(i);
    r.X += tile.X;
    r.Y += tile.Y;
    ends[found++] = r;
  }
  if (found < 2) return;
  Gdiplus::GraphicsPath circles;
  PointF centres[2];
  for (int k = 0; k < 2; ++k) {
    const float radius = std::max(ends[k].Width, ends[k].Height) / 2.0f;
    centres[k] = PointF(ends[k].X + ends[k].Width / 2.0f, ends[k].Y + ends[k].Height / 2.0f);
    circles.AddEllipse(RectF(centres[k].X - radius, centres[k].Y - radius, 2 * radius, 2 * radius));
  }
  // The line goes from centre to centre; leaving both circles out of the clip makes it stop at
  // their rims.
  CClipScope clip(&g, &circles, Gdiplus::CombineModeExclude);
  CGraphicsQualityScope quality(&g, false);
  Gdiplus::Pen pen(NavUi(471), 1.0f);
  g.DrawLine(&pen, centres[0], centres[1]);
}

// Only meaningful for the current entry, whose module the view's visible rectangle refers to. At
// scale 0.5 with the tile at 10, 15, a visible area at 20, 10 of 100 x 60 becomes 19, 19 of 52 x
// 32 with the margin.
void CNavigationPanel::DrawViewArea(Gdiplus::Graphics& g, int i) {
  const RectF visible = m_view->GetVisibleRect();
  const float s = TileScale(i);
  const RectF tile = ScreenTileRect(i);
  const RectF area = NavGrown(RectF(visible.X * s + tile.X, visible.Y * s + tile.Y, visible.Width * s, visible.Height * s), 1.0f);
  {
    CClipScope clip(&g, tile, Gdiplus::CombineModeIntersect);
    {
      // Shades the tile around the area. This clip must end before the outline is drawn, because
      // the outline lies inside the area left out.
      CClipScope outside(&g, area, Gdiplus::CombineModeExclude);
      Gdiplus::SolidBrush shade(NavUi(468));
      g.FillRectangle(&shade, tile);
    }
    Gdiplus::Pen pen(NavUi(469), 1.0f);
    g.DrawRectangle(&pen, RectF(area.X, area.Y, area.Width - 1.0f, area.Height - 1.0f));
  }
  // Drawn after the clip has ended, as it lies outside the tile; it covers the plain border from
  // Render with the current tile's colour.
  Gdiplus::Pen border(NavUi(463), 1.0f);
  g.DrawRectangle(&border, RectF(tile.X - 1.0f, tile.Y - 1.0f, tile.Width + 1.0f, tile.Height + 1.0f));
}
