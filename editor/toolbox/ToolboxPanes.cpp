// The toolbox's panes (search bar, tag bar, filter pane) and the arrangement of its child windows,
// with the short animation when the tag bar or the filter pane changes size.
#include "editor/toolbox/ToolboxPanes.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "editor/toolbox/Toolbox.h"
#include "editor/toolbox/ToolboxList.h"
#include "plugin/base/AppSettings.h"
#include "platform/gdiplus/classes/Brush.h"
#include "platform/gdiplus/classes/Font.h"
#include "platform/gdiplus/classes/Pen.h"
#include "platform/ui/window/UiLoop.h"
#include "theme/drawing/DrawingScopes.h"
#include "theme/drawing/DrawingText.h"
#include "theme/themes/Theme.h"
#include "theme/themes/ThemeFont.h"

using Gdiplus::PointF;
using Gdiplus::RectF;

namespace {

constexpr UiThemeId kTagBarBackground = 297, kFilterBackground = 176, kSearchBackground = 124;
constexpr ThemeFontRole kPaneTextRole = 23;
// CToolbox::Layout moves the panes in at most 16 steps and handles up to 50 waiting messages after
// a step, so the animation has a fixed upper bound.
constexpr int kLayoutPasses = 16, kPumpedMessages = 50;
constexpr UINT kSearchEditId = 1;

Gdiplus::ARGB PaneUi(UiThemeId id) { return GetUiThemeValue(id).m_argb; }

void PaneFillClient(Gdiplus::Graphics& g, Window* window, Gdiplus::ARGB colour) {
  const CRect client = window->GetClientRect();
  Gdiplus::SolidBrush brush{Gdiplus::Color(colour)};
  g.FillRectangle(&brush, RectF(0, 0, static_cast<float>(client.Width()), static_cast<float>(client.Height())));
}

// Paints a pane through its back buffer, rendering first when the buffer has no content.
template <class Render>
void PanePaintBuffered(COffscreenBuffer& buffer, Window* window, Gdiplus::Graphics& target, Render render) {
  const CRect client = window->GetClientRect();
  if (client.Width() <= 0 || client.Height() <= 0) return;
  // The size is set before the first DrawTo, which returns true when the buffer still holds an
  // image. In that case render is not called, so whoever changes what a pane shows must release
  // the buffer first, as the Redraw methods do.
  buffer.SetSize(client.Width(), client.Height());
  if (buffer.DrawTo(&target)) return;
  if (Gdiplus::Graphics* g = buffer.GetGraphics()) render(*g);
  buffer.DrawTo(&target);
}

// The connector data types the filter pane offers, with their button texts.
struct SPaneFilterType {
  int type;
  const char* text;
};
// The order here is the order of the buttons in the pane. The number becomes the button's value,
// and Toggle copies it into the filter's m_connectorTypes.
const SPaneFilterType kPaneFilterTypes[] = {{2, "F"},  {3, "I"},  {1, "S"},   {15, "B"}, {9, "T"},   {6, "M"},    {5, "P"},
                                    {39, "~"}, {4, "Mi"}, {7, "V"},   {16, "Bm"}, {13, "C"}, {23, "F[]"}, {33, "S[]"}};

}  // namespace

// --- Text buttons ----------------------------------------------------------------------------------

CGOToolboxTextButton::CGOToolboxTextButton(const CString& text, int value, float width, float height)
    : m_text(text), m_value(value) {
  // The button starts at the origin; the owning pane's Layout gives it its place later.
  m_rect = RectF(0, 0, width, height);
}

// A text of exactly "---" is a separator without a label, while "---Extra" is a separator labelled
// "Extra".
bool CGOToolboxTextButton::IsSeparator() const { return m_text.GetLength() >= 3 && m_text.Left(3) == "---"; }

CString CGOToolboxTextButton::GetLabel() const {
  CString label = IsSeparator() ? m_text.Mid(3) : m_text;
  label.Trim();
  return label;
}

void CGOToolboxTextButton::Draw(Gdiplus::Graphics* g, float scale, PointF offset) {
  if (!m_visible) return;
  const RectF r(m_rect.X * scale + offset.X, m_rect.Y * scale + offset.Y, m_rect.Width * scale, m_rect.Height * scale);
  if (IsSeparator()) {
    Gdiplus::Pen line{Gdiplus::Color(0xFFA0A0A0u), 1.0f};
    g->DrawLine(&line, r.X + 2, r.Y + r.Height / 2, r.X + r.Width - 2, r.Y + r.Height / 2);
    // A blank separator is finished once its line is drawn; one with a label goes on to draw the
    // text over that line.
    if (GetLabel().IsEmpty()) return;
  } else {
    // Hover is tested last and replaces the fill of a pressed button, but an active button keeps
    // m_activeFill so that its white text stays readable.
    Gdiplus::ARGB fill = IsActive() || IsPressed() ? m_activeFill : m_fill;
    if (IsHover() && !IsActive()) fill = 0xFFE6EEF8u;
    Gdiplus::SolidBrush brush{Gdiplus::Color(fill)};
    Gdiplus::Pen border{Gdiplus::Color(0xFFB4B4B4u), 1.0f};
    // One pixel is left free above and below, which keeps buttons stacked without a gap from
    // touching.
    g->FillRectangle(&brush, RectF(r.X, r.Y + 1, r.Width - 1, r.Height - 2));
    g->DrawRectangle(&border, RectF(r.X, r.Y + 1, r.Width - 1, r.Height - 2));
  }
  // The text is 60 percent of the row height but at most 9: a row of 16 would give 9.6 and gets 9,
  // a row of 10 gets 6.
  std::unique_ptr<Gdiplus::Font> font(CreateThemeFont(kPaneTextRole, std::min(9.0f, r.Height * 0.6f)));
  if (font)
    DrawTextInRect(g, r, GetLabel(), font.get(), IsActive() && !IsSeparator() ? 0xFFFFFFFFu : m_textColour, 1, 1,
                   false);
}

// --- Panes -------------------------------------------------------------------------------------------

CToolboxPane::~CToolboxPane() {
  if (Window::IsWindow(m_hWnd)) m_hWnd->Destroy();
}

bool CToolboxPane::Create(Window* parent, const CRect& rect, UINT id) {
  WindowCreateParams params;
  params.title = "Toolbox pane";
  params.rect = rect;
  params.parent = parent;
  params.id = id;
  // Passing this makes the pane the handler of its window. m_hWnd is still unset while
  // Window::Create runs, so the tests against m_hWnd in the OnMessage methods fail for a message
  // that arrives that early.
  m_hWnd = Window::Create(params, this);
  return m_hWnd != nullptr;
}

// --- Search bar ---------------------------------------------------------------------------------------

CToolboxSearchBar::~CToolboxSearchBar() {
  // This runs before the base destructor, so the edit control goes before the pane window that is
  // its parent.
  if (m_edit) m_edit->DestroyWindow();
}

// Empties the field and hides the edit control. While m_state is not 1, OnTextChanged ignores the
// change notification that emptying the control can raise, so no search starts from here. The
// toolbox's own search text is untouched; the caller has to clear it and rebuild the list.
void CToolboxSearchBar::Reset(int state) {
  m_state = state;
  m_text.Empty();
  m_clear.SetVisible(false);
  if (m_edit && m_edit->GetWindow()) {
    m_edit->SetText("");
    m_edit->GetWindow()->Show(false);
    m_editActive = false;
  }
  if (Window* w = GetWindow()) {
    w->Invalidate();
    w->UpdateWindow();
  }
  // From here on typing counts again, whichever state was passed in.
  m_state = 1;
}

void CToolboxSearchBar::BeginEdit() {
  Window* w = GetWindow();
  if (!w) return;
  const CRect client = w->GetClientRect();
  // The right edge is held at 29 or more so that a narrow pane still gives a box one pixel wide. A
  // pane 200 wide gives 28 to 170. WM_SIZE repeats this formula, and the two must stay the same.
  const CRect box(28, 9, std::max(29, client.Width() - 30), 30);
  // The control is created at the first click and then kept, since Reset merely hides it. A new
  // one takes over m_text; if it can't be created, the bar goes on painting the text itself.
  if (!m_edit || !m_edit->GetWindow()) {
    m_edit = std::make_unique<EditControl>();
    if (!m_edit->Create(ES_LEFT | ES_AUTOHSCROLL, box, w, kSearchEditId)) {
      m_edit.reset();
      return;
    }
    m_edit->SetColours(0xFFFFFFFFu, 0xFF303030u);
    m_edit->SetText(m_text.str());
  } else {
    m_edit->GetWindow()->Move(box);
  }
  m_edit->GetWindow()->Show(true);
  // While this is set, OnPaint leaves the text to the edit control.
  m_editActive = true;
  WindowSystem::Instance().SetFocus(m_edit->GetWindow());
  Repaint();
}

void CToolboxSearchBar::OnTextChanged() {
  if (m_state != 1 || !m_edit) return;  // a reset empties the field itself
  m_text = CString(m_edit->GetText().c_str());
  m_clear.SetVisible(!m_text.IsEmpty());
  m_owner->SearchTyped(m_text);
  Repaint();
}

void CToolboxSearchBar::Repaint() {
  if (Window* w = GetWindow()) {
    w->Invalidate();
    w->UpdateWindow();
  }
}

void CToolboxSearchBar::CClearButton::Draw(Gdiplus::Graphics* g, float scale, PointF origin) {
  if (!m_visible) return;
  const RectF r(m_rect.X * scale + origin.X, m_rect.Y * scale + origin.Y, m_rect.Width * scale, m_rect.Height * scale);
  CGraphicsQualityScope quality(g, false);
  Gdiplus::Pen pen{Gdiplus::Color(PaneUi(360)), 1.5f};
  g->DrawLine(&pen, r.X + 3, r.Y + 3, r.X + r.Width - 3, r.Y + r.Height - 3);
  g->DrawLine(&pen, r.X + r.Width - 3, r.Y + 3, r.X + 3, r.Y + r.Height - 3);
}

void CToolboxSearchBar::OnPaint(Window& window, Gdiplus::Graphics& g, const CRect&) {
  PaneFillClient(g, &window, PaneUi(kSearchBackground));
  const CRect client = window.GetClientRect();
  // The field leaves six pixels free at both sides: in a pane 200 wide it runs from 6 to 194.
  const RectF box(6, 7, static_cast<float>(client.Width()) - 12, 25);
  Gdiplus::SolidBrush field{Gdiplus::Color(0xFFFFFFFFu)};
  Gdiplus::Pen border{Gdiplus::Color(0xFFB4B4B4u), 1.0f};
  g.FillRectangle(&field, box);
  g.DrawRectangle(&border, box);
  {
    // A magnifier at the left of the field.
    CGraphicsQualityScope quality(&g, false);
    Gdiplus::Pen lens{Gdiplus::Color(0xFF808080u), 1.5f};
    g.DrawEllipse(&lens, RectF(11, 12, 10, 10));
    g.DrawLine(&lens, 19.5f, 20.5f, 24, 25);
  }
  // Without an active edit control the bar draws the text itself, or a grey "Search" when there is
  // none.
  if (!m_editActive) {
    std::unique_ptr<Gdiplus::Font> font(CreateThemeFont(kPaneTextRole, 11.0f));
    const bool empty = m_text.IsEmpty();
    if (font)
      DrawTextInRect(&g, RectF(28, 7, box.Width - 50, 25), empty ? CString("Search") : m_text, font.get(),
                     empty ? 0xFFA0A0A0u : 0xFF303030u, 0, 1, false);
  }
  // The clear button gets its place during painting, so a click is tested against the last painted
  // position. In a pane 200 wide it covers 174 to 190, just right of the edit control, which ends
  // at 170.
  m_clear.SetRect(RectF(box.X + box.Width - 20, 11, 16, 16));
  m_clear.Draw(&g, 1.0f, PointF(0, 0));
}

bool CToolboxSearchBar::OnMessage(Window& window, const Message& message, LRESULT* result) {
  switch (message.message) {
    case WM_COMMAND:
      if (HIWORD(message.wParam) == EN_CHANGE && LOWORD(message.wParam) == kSearchEditId) OnTextChanged();
      *result = 0;
      return true;
    case WM_LBUTTONDOWN: {
      const PointF p(static_cast<float>(message.point.x), static_cast<float>(message.point.y));
      if (m_clear.HitTest(p)) {
        // Reset deals with the field alone, so the toolbox's search text is emptied next, and the
        // list is rebuilt last, when both agree.
        Reset();
        m_owner->SetSearchText(CString());
        m_owner->RebuildList(true);
      } else {
        BeginEdit();
      }
      *result = 0;
      return true;
    }
    case WM_SIZE:
      if (m_edit && m_edit->GetWindow() && &window == m_hWnd)
        m_edit->GetWindow()->Move(CRect(28, 9, std::max(29, window.GetClientRect().Width() - 30), 30));
      return false;
    default:
      return false;
  }
}

// --- Tag bar ---------------------------------------------------------------------------------------------

void CToolboxTagBar::RebuildButtons() {
  // Only selected is copied from the filter; tags starts empty and collects the distinct tags of
  // the whole catalogue. The selection thus survives the replacement of the buttons.
  std::vector<CString> tags, selected = m_owner->Filter().m_tags;
  for (CGOToolboxItem* item : m_owner->GetCatalogue())
    for (const CString& tag : item->GetTags())
      if (std::find(tags.begin(), tags.end(), tag) == tags.end()) tags.push_back(tag);
  // The sort ignores case; tags that compare equal that way keep the order in which the catalogue
  // first showed them.
  std::stable_sort(tags.begin(), tags.end(), [](const CString& a, const CString& b) { return a.CompareNoCase(b) < 0; });
  // m_held can point at one of the buttons about to be destroyed, so it is cleared first.
  m_held = nullptr;
  m_buttons.clear();
  for (const CString& tag : tags) {
    // The height of 16 is provisional, as Layout sets the real one. A tag that begins with "---"
    // becomes a separator and can't be clicked.
    auto button = std::make_unique<CGOToolboxTextButton>(tag, 0, m_columnWidth, 16.0f);
    if (std::find(selected.begin(), selected.end(), tag) != selected.end()) button->SetActive(true);
    m_buttons.push_back(std::move(button));
  }
  Layout(true, false);
}

// Finds the tallest row, from 16 to 24, that keeps the number of columns needed at height 16. Two
// places are added to the count, one of them taken by m_extra. With 40 buttons and a height of
// 500, n is 42, 672 / 500 rounds up to 2 columns, these need 21 rows, and 500 / 21 is cut to 23. A
// height of zero or less gives 16.
float CToolboxTagBar::ButtonHeightFor(float clientHeight, int buttons) {
  if (!(clientHeight > 0.0f)) return 16.0f;
  const float n = static_cast<float>(buttons + 2);
  const float columns = std::ceil(16.0f * n / clientHeight);
  const float rows = std::ceil(n / columns);
  return std::clamp(std::trunc(clientHeight / rows), 16.0f, 24.0f);
}

// The height the bar lays out for: below the search bar in the toolbox.
static float PaneTagBarHeight(CToolbox* owner) {
  // The height comes from the toolbox and not from the bar's own window, because the bar is laid
  // out before CToolbox::Layout moves that window.
  Window* toolbox = owner->GetWindow();
  return toolbox ? static_cast<float>(toolbox->GetClientRect().Height() - CToolbox::kSearchBarHeight) : 0.0f;
}

float CToolboxTagBar::ButtonHeight() const {
  return ButtonHeightFor(PaneTagBarHeight(m_owner), static_cast<int>(m_buttons.size()));
}

// Fills columns from top to bottom, then to the right, with m_extra last. With notify set, the
// toolbox is arranged again if the right edge moved or force is set. CToolbox::Layout calls this
// with notify false, otherwise the two would call each other.
void CToolboxTagBar::Layout(bool notify, bool force) {
  if (!GetWindow() || !CAppSettings::Instance().m_showTagBar || m_buttons.empty()) return;
  const RectF before = BoundingRect();
  const float h = ButtonHeight();
  const float limit = PaneTagBarHeight(m_owner) - h;
  float x = 0.0f, y = 0.0f;
  auto place = [&](CGOToolboxTextButton* b) {
    // A separator without a label takes a low row of 10, unless it is m_special.
    const float rowHeight = b->IsSeparator() && b->GetLabel().IsEmpty() && b != m_special ? 10.0f : h;
    b->SetRect(RectF(x + 2.0f, y, m_columnWidth, rowHeight));
    y += rowHeight;
    // The column ends when the next full row would not fit. With a height of 500 and rows of 23
    // the limit is 477: the 21st button starts at 460 and leaves y at 483, so the 22nd opens the
    // next column.
    if (y > limit) {
      y = 0.0f;
      x += m_columnWidth + 2.0f;
    }
  };
  for (auto& b : m_buttons) place(b.get());
  place(&m_extra);
  const RectF after = BoundingRect();
  if (notify && (force || before.X + before.Width != after.X + after.Width)) m_owner->Layout();
}

// A hidden bar gives an empty rectangle and so a width of 0. Otherwise the union starts with
// m_extra, which is not in m_buttons.
RectF CToolboxTagBar::BoundingRect() const {
  if (!CAppSettings::Instance().m_showTagBar) return RectF();
  RectF bound = m_extra.GetRect();
  for (const auto& b : m_buttons) RectF::Union(bound, bound, b->GetRect());
  return bound;
}

int CToolboxTagBar::Width() {
  const RectF r = BoundingRect();
  // The right edge is used rather than the width, so the two pixels at the left count too: two
  // columns of 60 end at 124.
  return static_cast<int>(r.X + r.Width);
}

// Resets the buttons but not the toolbox's filter; OnMessage empties m_tags itself before calling
// this.
void CToolboxTagBar::ClearSelection() {
  for (auto& b : m_buttons) {
    if (b->IsActive()) b->SetActive(false);
    if (b->m_second) b->m_second = false;
  }
  Redraw();
}

void CToolboxTagBar::Paint(Gdiplus::Graphics& g) {
  if (!GetWindow()) return;
  PaneFillClient(g, m_hWnd, PaneUi(kTagBarBackground));
  CGraphicsQualityScope quality(&g, true);
  for (auto& b : m_buttons)
    if (b.get() != m_held && b->IsVisible()) b->Draw(&g, 1.0f, PointF(0, 0));
  // The held button is drawn after the other tag buttons so that it lies on top where they
  // overlap.
  if (m_held && m_held->IsVisible()) m_held->Draw(&g, 1.0f, PointF(0, 0));
  if (m_extra.IsVisible()) m_extra.Draw(&g, 1.0f, PointF(0, 0));
}

void CToolboxTagBar::Redraw() {
  // Without this release the old image would be shown again. A hidden bar is not painted now; its
  // empty buffer makes the next OnPaint render afresh.
  m_buffer.Release();
  if (Window* w = GetWindow())
    if (w->IsVisible()) w->DrawNow(nullptr, [this, w](Gdiplus::Graphics& g) {
      PanePaintBuffered(m_buffer, w, g, [this](Gdiplus::Graphics& b) { Paint(b); });
    });
}

void CToolboxTagBar::OnPaint(Window& window, Gdiplus::Graphics& graphics, const CRect&) {
  PanePaintBuffered(m_buffer, &window, graphics, [this](Gdiplus::Graphics& b) { Paint(b); });
}

bool CToolboxTagBar::OnMessage(Window& window, const Message& message, LRESULT* result) {
  if (message.message == WM_SIZE) {
    if (&window == m_hWnd) m_buffer.Release();
    return false;
  }
  if (message.message != WM_LBUTTONDOWN) return false;
  const PointF p(static_cast<float>(message.point.x), static_cast<float>(message.point.y));
  if (m_extra.HitTest(p)) {
    m_owner->Filter().m_tags.clear();
    ClearSelection();
    m_owner->RebuildList(true);
  } else {
    for (auto& b : m_buttons)
      if (b->HitTest(p) && !b->IsSeparator()) {
        b->SetActive(!b->IsActive());
        std::vector<CString>& tags = m_owner->Filter().m_tags;
        // The tag list is built anew from the active buttons, so it follows button order and can't
        // hold a tag twice through repeated clicks.
        tags.clear();
        for (auto& t : m_buttons)
          if (t->IsActive()) tags.push_back(t->GetText());
        Redraw();
        m_owner->RebuildList(true);
        // Leaving the loop here means it doesn't depend on m_buttons staying the same during
        // RebuildList.
        break;
      }
  }
  *result = 0;
  return true;
}

// --- Filter pane -----------------------------------------------------------------------------------------

CToolboxFilterPane::CToolboxFilterPane(CToolbox* owner) : CToolboxPane(owner) {
  const struct {
    const char* text;
    int bit;
  } kinds[] = {{"P", TKB_Primitives}, {"M", TKB_Modules}, {"G", TKB_PanelModules}};
  // The value of an upper button is a bit for the filter's m_kindMask, unlike a lower button,
  // whose value is a connector type.
  for (const auto& k : kinds) m_upper.push_back(std::make_unique<CGOToolboxTextButton>(k.text, k.bit, 18.0f, 16.0f));
  for (const SPaneFilterType& t : kPaneFilterTypes)
    m_lower.push_back(std::make_unique<CGOToolboxTextButton>(t.text, t.type, 18.0f, 16.0f));
  m_slider.SetPosition(CAppSettings::Instance().m_toolboxScale / 10.0f);
}

void CToolboxFilterPane::Layout(int width) {
  // A negative width stands for the present client width. With no window or no width the method
  // returns and m_height keeps its last value.
  const float a = width < 0 && GetWindow() ? static_cast<float>(m_hWnd->GetClientRect().Width()) : static_cast<float>(width);
  if (!GetWindow() || a <= 0.0f) return;
  const int ai = static_cast<int>(a);
  // Buttons sit in steps of 22, and the width left over is shared between the sides. For a width
  // of 200, 180 % 22 is 4, so c is 24 / 2 = 12 and right is 188, which leaves room for 8 buttons
  // in a row.
  const float c = std::floor(static_cast<float>((ai - 20) % 22 + 20) / 2.0f);
  const float right = a - c;
  float x = 0.0f, y = 0.0f;
  auto group = [&](std::vector<std::unique_ptr<CGOToolboxTextButton>>& buttons) {
    for (auto& b : buttons) {
      // Hidden buttons take no place, so the following ones close up.
      if (!b->IsVisible()) continue;
      const RectF r = b->GetRect();
      if (x + c + r.Width > right) {
        y += 22.0f;
        x = 0.0f;
      }
      b->SetRect(RectF(x + c, y + 5.0f, r.Width, r.Height));
      x += 22.0f;
    }
  };
  group(m_upper);
  y += 27.0f;
  x = 0.0f;
  group(m_lower);
  const RectF t = m_trailing.GetRect();
  m_trailing.SetRect(RectF(x + c, y + 5.0f, t.Width, t.Height));
  y += 22.0f;
  if (m_slider.IsVisible()) {
    RectF last;
    for (auto& b : m_upper)
      if (b->IsVisible()) last = b->GetRect();
    // The slider goes beside the last visible upper button if at least 80 pixels are free, and
    // grows to 150 at most. With three upper buttons, a width of 200 leaves 188 - (74 + 20) = 94
    // and it fits; a width of 180 leaves 72, so it gets a line of its own below.
    const float free = right - (last.X + last.Width + 20.0f);
    if (free < 80.0f) {
      m_slider.SetRect(RectF(c + 5.0f, y + 10.0f, right - (c + 5.0f), 18.0f));
      y += 23.0f;
    } else {
      const float s = std::min(free, 150.0f);
      m_slider.SetRect(RectF(right - s, last.Y + 2.0f, s, 18.0f));
    }
  }
  // CToolbox::Layout reads this height right after the call. At a width of 200 with all buttons
  // shown, y goes from 27 to 49 for the second lower row and to 71 after it, which gives 88.
  m_height = static_cast<int>(y) + 17;
}

// Changes the buttons alone; the toolbox's filter keeps its values and the list is not rebuilt.
void CToolboxFilterPane::DeselectAll(bool repaint) {
  for (auto& b : m_lower) b->SetActive(false);
  for (auto& b : m_upper) b->SetActive(false);
  if (repaint) Redraw();
}

void CToolboxFilterPane::Paint(Gdiplus::Graphics& g) {
  if (!GetWindow()) return;
  PaneFillClient(g, m_hWnd, PaneUi(kFilterBackground));
  CGraphicsQualityScope quality(&g, false);
  for (auto& b : m_upper)
    if (b->IsVisible()) b->Draw(&g, 1.0f, PointF(0, 0));
  for (auto& b : m_lower)
    if (b->IsVisible()) b->Draw(&g, 1.0f, PointF(0, 0));
  if (m_trailing.IsVisible()) m_trailing.Draw(&g, 1.0f, PointF(0, 0));
  if (m_slider.IsVisible()) m_slider.Draw(&g, 1.0f, PointF(0, 0));
}

void CToolboxFilterPane::Redraw() {
  // As in the tag bar, the released buffer forces a new rendering, now if the pane is visible or
  // else at its next paint.
  m_buffer.Release();
  if (Window* w = GetWindow())
    if (w->IsVisible()) w->DrawNow(nullptr, [this, w](Gdiplus::Graphics& g) {
      PanePaintBuffered(m_buffer, w, g, [this](Gdiplus::Graphics& b) { Paint(b); });
    });
}

void CToolboxFilterPane::OnPaint(Window& window, Gdiplus::Graphics& graphics, const CRect&) {
  PanePaintBuffered(m_buffer, &window, graphics, [this](Gdiplus::Graphics& b) { Paint(b); });
}

// Flips one button, then derives that group's part of the filter from all of its buttons. With the
// first and third upper buttons active the mask is TKB_Primitives | TKB_PanelModules; with none
// active it is 0, and the lower group likewise gives an empty list.
void CToolboxFilterPane::Toggle(CGOToolboxTextButton* button, bool kind) {
  button->SetActive(!button->IsActive());
  SToolboxFilter& filter = m_owner->Filter();
  if (kind) {
    filter.m_kindMask = 0;
    for (auto& b : m_upper)
      if (b->IsActive()) filter.m_kindMask |= b->GetValue();
  } else {
    filter.m_connectorTypes.clear();
    for (auto& b : m_lower)
      if (b->IsActive()) filter.m_connectorTypes.push_back(b->GetValue());
  }
  Redraw();
  m_owner->RebuildList(true);
}

void CToolboxFilterPane::SetScaleFromSlider(float x) {
  // Nothing more happens when SetPosition returns false, which spares the list a new layout.
  if (!m_slider.SetPosition(m_slider.PositionAt(x))) return;
  Redraw();
  if (CToolboxList* list = m_owner->GetList()) {
    list->SetPictureScale(ScaleAt(m_slider.GetPosition()));
    // The order matters: rows are laid out with the new scale, then setting the same offset clamps
    // it to the changed content height, then previews are updated for the rows now near the
    // visible area, and the painting comes last.
    list->LayoutItems();
    list->SetScrollOffset(list->GetScrollOffset());
    list->UpdatePreviews();
    list->Redraw(false);
  }
}

bool CToolboxFilterPane::OnMessage(Window& window, const Message& message, LRESULT* result) {
  const PointF p(static_cast<float>(message.point.x), static_cast<float>(message.point.y));
  switch (message.message) {
    case WM_SIZE:
      if (&window == m_hWnd) m_buffer.Release();
      return false;
    case WM_LBUTTONDOWN:
      if (m_slider.PartAt(p) == CGOZoomSlider::Track) {
        m_sliding = true;
        // With the mouse captured, the drag goes on when the pointer leaves the pane.
        WindowSystem::Instance().SetCapture(m_hWnd);
        SetScaleFromSlider(p.X);
      } else if (m_trailing.HitTest(p)) {
        for (auto& b : m_lower) b->SetActive(false);
        m_owner->Filter().m_connectorTypes.clear();
        Redraw();
        m_owner->RebuildList(true);
      } else {
        // A hit returns at once, so the loop doesn't go on over the buttons after Toggle has
        // rebuilt the list.
        for (auto& b : m_upper)
          if (b->HitTest(p)) return Toggle(b.get(), true), *result = 0, true;
        for (auto& b : m_lower)
          if (b->HitTest(p)) return Toggle(b.get(), false), *result = 0, true;
      }
      *result = 0;
      return true;
    case WM_MOUSEMOVE:
      if (m_sliding) SetScaleFromSlider(p.X);
      return true;
    case WM_LBUTTONUP:
      if (m_sliding) {
        m_sliding = false;
        // The capture is released only if this pane still holds it, so that another window's
        // capture is left alone.
        if (WindowSystem::Instance().GetCapture() == m_hWnd) WindowSystem::Instance().ReleaseCapture();
      }
      return true;
    default:
      return false;
  }
}

// --- The toolbox's arrangement ---------------------------------------------------------------------------

void CToolbox::Layout() {
  const CAppSettings& settings = CAppSettings::Instance();
  // This is done once, before the passes, because they need the bar's final width as their target.
  // It must not notify, or it would call back into this method.
  m_tagBar->Layout(false, false);
  for (int pass = kLayoutPasses - 1; pass >= 0; --pass) {
    // The window is fetched again in each pass, since messages handled after the previous one may
    // have destroyed it.
    Window* window = GetWindow();
    if (!window) return;
    // A pass covers three quarters of the remaining way; the last one covers all of it, so the
    // panes end at their targets.
    const float factor = pass == 0 ? 1.0f : 0.75f;
    bool moved = false;
    const CRect client = window->GetClientRect();
    const bool empty = client.IsRectEmpty();
    if (!empty) {
      const int W = client.Width(), H = client.Height();
      // Returns the next size between present and target. From 0 to 120 the passes give 90, 112,
      // 118, 119 and 120; in the fifth the step is 0.75, so the target is taken and moved stays
      // false. Cutting toward zero makes shrinking work the same way.
      auto animate = [&](int target, int present) {
        const float d = static_cast<float>(target - present) * factor;
        if (std::fabs(d) > 1.0f) {
          moved = true;
          return present + static_cast<int>(std::trunc(d));
        }
        return target;
      };
      Window* tagWnd = m_tagBar->GetWindow();
      Window* paneWnd = m_filterPane->GetWindow();
      // A pane switched off in the settings has the target 0 and so shrinks away step by step.
      const int tagTarget = settings.m_showTagBar ? m_tagBar->Width() : 0;
      const int tagWidth = animate(tagTarget, tagWnd ? tagWnd->GetRect().Width() : 0);
      // The filter pane wraps its buttons to the width the tag bar leaves in this pass, so its
      // height can differ from pass to pass and must be read after this call.
      m_filterPane->Layout(W - tagWidth);
      m_filterPaneHeight = m_filterPane->GetHeight();
      const int paneTarget = settings.m_showFilterPane ? m_filterPaneHeight : 0;
      const int paneHeight = animate(paneTarget, paneWnd ? paneWnd->GetRect().Height() : 0);
      auto place = [](Window* w, const CRect& r) {
        if (!w) return;
        w->Move(r);
        // A pane whose width or height has reached 0 is hidden, and shown again once it has an
        // area.
        w->Show(!r.IsRectEmpty());
        w->Invalidate();
      };
      place(tagWnd, CRect(0, kSearchBarHeight, tagWidth, H));
      if (Window* search = m_searchBar->GetWindow()) search->Move(CRect(0, 0, W, kSearchBarHeight));
      place(paneWnd, CRect(tagWidth, kSearchBarHeight, W, kSearchBarHeight + paneHeight));
      place(m_list->GetWindow(), CRect(tagWidth, kSearchBarHeight + paneHeight, W, H));
      // Redrawing at once, not waiting for paint messages, makes each pass a visible frame.
      m_tagBar->Redraw();
      m_filterPane->Redraw();
      m_list->Redraw(false);
    }
    // Other handlers run between the passes; one of them may destroy this toolbox.
    UiLoop& loop = UiLoop::Instance();
    // Messages are taken one at a time so that IsAlive can be asked after each, before another
    // member is touched. The loop ends early when none is waiting.
    for (int k = 0; k < kPumpedMessages && loop.IsRunning() && loop.IsUiThread(); ++k)
      if (loop.RunPending(1) == 0 || !IsAlive(this)) break;
    // The passes end when the toolbox is gone, has no client area, or both sizes took their target
    // directly.
    if (!IsAlive(this) || empty || !moved) return;
  }
}
