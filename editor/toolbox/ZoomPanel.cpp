// The zoom panel: its layout from the right, the slider's mapping of grid sizes, its empty state
// without a view, and its mouse input, which zooms the attached view.
#include "editor/toolbox/ZoomPanel.h"

#include <algorithm>
#include <cmath>

#include "editor/view/SchematicView.h"
#include "engine/component/Inst.h"
#include "engine/runtime/SynthAudio.h"
#include "engine/synth/Synth.h"
#include "platform/gdiplus/classes/Brush.h"
#include "platform/gdiplus/classes/Pen.h"
#include "theme/controls/HintNotify.h"
#include "theme/themes/Theme.h"

using Gdiplus::PointF;
using Gdiplus::RectF;

namespace {

// The two slider formulas reach this same limit through their factor 199, so all three have to
// change together.
constexpr float kZoomPanelMaxGrid = 200.0f;
constexpr UiThemeId kZoomPanelBackground = 458;  // the navigator's background: the two panels sit together
constexpr UiThemeId kZoomPanelBorder = 460;

}  // namespace

CZoomPanel::~CZoomPanel() { Destroy(); }

bool CZoomPanel::Create(Window* parent, const CRect& rect) {
  WindowCreateParams params;
  params.title = "zoom panel";
  params.rect = rect;
  params.parent = parent;
  m_window = Window::Create(params, this);
  if (!m_window) return false;
  // A view may have been attached before the window existed; its layout could not be done until
  // now.
  if (m_view) {
    UpdateTexts();
    Layout();
  } else {
    ShowEmpty();
  }
  return true;
}

void CZoomPanel::Destroy() {
  if (m_view) {
    CSchematicView* view = m_view;
    // Cleared before the view is told, so that a call back into SetView with null finds nothing to
    // change.
    m_view = nullptr;
    if (view->GetZoomPanel() == this) view->SetZoomPanel(nullptr);
  }
  if (m_window && Window::IsWindow(m_window)) m_window->Destroy();
  m_window = nullptr;
}

// The inverse of GridSizeAt, a logarithm to base 100: grid size 1 gives 0, 8 gives about 0.33 and
// 200 gives 1.
float CZoomPanel::SliderPosition(float g) {
  const float p = std::log(1.0f + (g - 1.0f) * 99.0f / 199.0f) / std::log(100.0f);
  // The negated test also catches a NaN, for which every comparison is false.
  if (!(p > 0.0f)) return 0.0f;  // also below 1, where the logarithm has no value
  return std::min(p, 1.0f);
}

// The curve is exponential, which leaves more of the track to small grid sizes: position 0.5 gives
// 1 + 9 * 199 / 99, about 19, and position 1 gives 200.
float CZoomPanel::GridSizeAt(float position) {
  const float p = std::clamp(position, 0.0f, 1.0f);
  return 1.0f + (std::pow(100.0f, p) - 1.0f) * 199.0f / 99.0f;
}

void CZoomPanel::SetView(CSchematicView* view) {
  if (view == m_view) return;
  CSchematicView* old = m_view;
  // Set before either view is told, so that a nested call with the same view returns at the test
  // above.
  m_view = view;
  if (old && old->GetZoomPanel() == this) old->SetZoomPanel(nullptr);
  if (view) {
    if (view->GetZoomPanel() != this) view->SetZoomPanel(this);  // the view then calls SetZoom
    // Telling the view may have led to another SetView call; that call has then already set up the
    // panel.
    if (m_view != view) return;
    m_icon.SetIconOn(true);
    // Read before the loop enables the parts, since it decides whether the panel must be redrawn
    // below.
    const bool wasDisabled = m_slider.IsDisabled(CGOZoomSlider::RightIcon);
    for (int part = 0; part < CGOZoomSlider::PartCount; ++part) m_slider.SetDisabled(part, false);
    UpdateTexts();
    Layout();
    if (wasDisabled) Repaint();
    return;
  }
  ShowEmpty();
}

// Also works before Create: the hint, the layout and the repaint each do nothing without a window.
void CZoomPanel::ShowEmpty() {
  SendHint(CString(), CString());
  m_icon.SetIconOn(false);
  m_percent.SetValue(-1.0f);
  m_percent.SetZoomText(CString());
  m_text.SetTwoLines(false);
  m_text.SetTexts(CString(), CString());
  for (int part = 0; part < CGOZoomSlider::PartCount; ++part) m_slider.SetDisabled(part, true);
  Layout();
  Repaint();
}

// The only place here that moves the slider; ZoomTo changes the view's grid size and leaves the
// slider to this call.
void CZoomPanel::SetZoom(float g) {
  m_slider.SetPosition(SliderPosition(g));
  UpdateTexts();
  Repaint();
}

void CZoomPanel::UpdateTexts() {
  if (!m_view) return;
  CSynth* engine = m_view->GetEngine();
  // A value of -1 stands for no load to show, as in ShowEmpty.
  m_percent.SetValue(engine ? engine->GetAudio().GetCpuLoadMeter().GetLoad() : -1.0f);
  CString zoom;
  // Grid size 8 counts as 100%, so 1 shows as 13% (12.5 rounded) and 200 as 2500%.
  zoom.Format("%d%%", static_cast<int>(std::lround(m_view->GetGridSize() * 100.0f / 8.0f)));
  m_percent.SetZoomText(zoom);
  // The path of the shown module from the root, by labels.
  CString path;
  const auto& history = m_view->GetHistory();
  // Entries after the current index are not part of the path. A null module or one without a
  // parent shows as "Schematic", so a module labelled "Filter" below the root reads "Schematic /
  // Filter".
  for (int i = 0; i <= m_view->GetHistoryIndex() && i < static_cast<int>(history.size()); ++i) {
    CInst* module = history[i]->module;
    if (!path.IsEmpty()) path += " / ";
    path += module && module->GetParent() ? (module->GetLabel().IsEmpty() ? CString("Module") : module->GetLabel())
                                          : CString("Schematic");
  }
  m_text.SetTwoLines(true);
  m_text.SetTexts("Module", path);
  if (m_window) m_text.SetRect(m_text.GetRect());
}

void CZoomPanel::Layout() {
  if (!m_window) return;
  const CRect client = m_window->GetClientRect();
  RectF box(client.left + 10.0f, client.top + 2.0f, client.Width() - 20.0f, client.Height() - 3.0f);
  // The width still free, used up from the right with a gap of 10 after each element; absent ones
  // take nothing. In a client 800 wide with an icon 20 wide, the icon starts at 770, the percent
  // block at 550 and the slider at 408, and the text gets 10 to 398.
  float width = box.Width;
  if (m_iconPresent) {
    const Gdiplus::SizeF s = m_icon.GetSize(nullptr);
    m_icon.SetRect(RectF(box.X + width - s.Width, box.Y + (box.Height - s.Height) / 2.0f, s.Width, s.Height));
    width -= s.Width + 10.0f;
  }
  if (m_percentPresent) {
    m_percent.SetRect(RectF(box.X + width - 210.0f, box.Y, 210.0f, box.Height - 2.0f));
    width -= 220.0f;
  }
  if (m_sliderPresent) {
    m_slider.SetRect(RectF(box.X + width - 132.0f, box.Y + (box.Height - 18.0f) / 2.0f, 132.0f, 18.0f));
    width -= 142.0f;
  }
  m_text.SetRect(RectF(box.X, box.Y, width, box.Height));
}

void CZoomPanel::SendHint(const CString& text, const CString& title) {
  if (m_window) CHintNotify::Send(m_window, title, text);
}

void CZoomPanel::Repaint() {
  if (!m_window) return;
  m_window->DrawNow(nullptr, [this](Gdiplus::Graphics& g) { Paint(g); });
}

// Needs m_window to be set, which Repaint tests first. The elements drawn must be those Layout
// places, so both go by the same present flags.
void CZoomPanel::Paint(Gdiplus::Graphics& g) {
  const CRect client = m_window->GetClientRect();
  Gdiplus::SolidBrush background(Gdiplus::Color(GetUiThemeValue(kZoomPanelBackground).m_argb));
  g.FillRectangle(&background, RectF(0, 0, static_cast<float>(client.Width()), static_cast<float>(client.Height())));
  Gdiplus::Pen border(Gdiplus::Color(GetUiThemeValue(kZoomPanelBorder).m_argb), 1.0f);
  g.DrawLine(&border, 0.0f, 0.5f, static_cast<float>(client.Width()), 0.5f);
  const PointF origin(0, 0);
  m_text.Draw(&g, 1.0f, origin);
  if (m_sliderPresent) m_slider.Draw(&g, 1.0f, origin);
  if (m_percentPresent) m_percent.Draw(&g, 1.0f, origin);
  if (m_iconPresent) m_icon.Draw(&g, 1.0f, origin);
}

void CZoomPanel::OnPaint(Window&, Gdiplus::Graphics& graphics, const CRect&) { Paint(graphics); }

void CZoomPanel::ZoomTo(float g) {
  if (!m_view || !m_view->GetEngine()) return;
  // Only whole grid sizes from 1 to 200 are set. Zooming out at 1 asks for 0, is clamped back to 1
  // and changes nothing; small drag moves within one step are dropped in the same way.
  g = std::clamp(std::round(g), 1.0f, kZoomPanelMaxGrid);
  if (g != m_view->GetGridSize()) m_view->SetGridSize(g, true);
}

void CZoomPanel::OnMouse(UINT message, CPoint p) {
  const PointF at(static_cast<float>(p.x), static_cast<float>(p.y));
  const bool enabled = m_view && !m_slider.IsDisabled(CGOZoomSlider::Track);
  // The part is -1 without a view or with the slider disabled, so the cases below may use m_view
  // once a part matches.
  const int part = m_sliderPresent && enabled ? m_slider.PartAt(at) : -1;
  switch (message) {
    case WM_LBUTTONDOWN:
      if (part == CGOZoomSlider::LeftIcon) ZoomTo(m_view->GetGridSize() - 1.0f);
      if (part == CGOZoomSlider::RightIcon) ZoomTo(m_view->GetGridSize() + 1.0f);
      if (part == CGOZoomSlider::Track) {
        m_dragging = true;
        // The capture keeps the moves coming when the pointer leaves the window during a drag.
        WindowSystem::Instance().SetCapture(m_window);
        ZoomTo(GridSizeAt(m_slider.PositionAt(at.X)));
      }
      return;
    case WM_LBUTTONUP:
      if (m_dragging) {
        m_dragging = false;
        if (WindowSystem::Instance().GetCapture() == m_window) WindowSystem::Instance().ReleaseCapture();
      }
      return;
    case WM_MOUSEMOVE:
      // A drag goes by the horizontal position alone, even off the track, and leaves the hint as
      // it is.
      if (m_dragging && enabled) {
        ZoomTo(GridSizeAt(m_slider.PositionAt(at.X)));
        return;
      }
      // Acts only when the part changes. The initial -2 differs from every part and from -1, so
      // the first move always sends a hint, if only an empty one.
      if (part != m_hintPart) {
        m_hintPart = part;
        m_slider.SetHotPart(part);
        Repaint();
        if (part == CGOZoomSlider::LeftIcon) SendHint("Zoom out one step", "Zoom");
        else if (part == CGOZoomSlider::RightIcon) SendHint("Zoom in one step", "Zoom");
        else if (part == CGOZoomSlider::Track) SendHint("Drag to zoom the schematic", "Zoom");
        else SendHint(CString(), CString());
        // Asks for the WM_MOUSELEAVE that clears the highlight and the hint below.
        if (part >= 0) WindowSystem::Instance().TrackMouseLeave(m_window);
      }
      return;
    case WM_MOUSELEAVE:
      if (m_hintPart >= 0) {
        m_hintPart = -1;
        m_slider.SetHotPart(-1);
        Repaint();
        SendHint(CString(), CString());
      }
      return;
    default:
      return;
  }
}

bool CZoomPanel::OnMessage(Window& window, const Message& message, LRESULT* result) {
  switch (message.message) {
    case WM_SIZE:
      // A size message that arrives before Create has stored the window is passed over; Create
      // does the layout itself afterwards.
      if (&window == m_window) Layout();
      return false;
    case WM_DESTROY:
      // Detaches from the view as Destroy does, for a window that is destroyed from elsewhere.
      // When Destroy started it, m_view is already null and only the window pointer is cleared.
      if (&window == m_window) {
        if (m_view && m_view->GetZoomPanel() == this) {
          CSchematicView* view = m_view;
          m_view = nullptr;
          view->SetZoomPanel(nullptr);
        }
        m_window = nullptr;
      }
      return false;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_MOUSEMOVE:
    case WM_MOUSELEAVE:
      OnMouse(message.message, message.point);
      *result = 0;
      return true;
    default:
      return false;
  }
}
