// The in-place rename of a component's label or of a connector's name: the edit opened over the
// label, and its end, which renames through an action when the text changed and with Tab goes on
// to the next connector of the component or the next component of the shown module.
#include <algorithm>
#include <cmath>

#include "editor/undo/ComponentRename.h"
#include "editor/undo/ConnectorActions.h"
#include "editor/window/SchematicWnd.h"
#include "engine/core/RunMode.h"
#include "platform/ui/controls/EditControl.h"
#include "theme/themes/Theme.h"

using Gdiplus::RectF;

namespace {

// WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, and the edit's control id.
constexpr UINT kRenameEditStyle = 0x50000080;
constexpr UINT kRenameEditId = 2;
constexpr int kColorLabelEditBackground = 93, kColorLabelEditText = 96;
constexpr int kColorConnectorEditBackground = 55, kColorConnectorEditText = 58;

Gdiplus::ARGB RenameColour(int id) { return GetSchematicThemeValue(id).m_argb; }

}  // namespace

// While an edit is open the component it renames stays the one renamed: a second start would
// otherwise hand the open edit's text to another component.
void CSchematicWnd::RenameSelected() {
  if (!IsEditorRunMode() || m_view.GetSelection().empty() || m_edit.GetWindow()) return;
  m_renameHandle = m_view.GetSelection().front();
  StartRename();
}

void CSchematicWnd::StartRename() {
  if (m_edit.GetWindow() || m_renameHandle.IsEmpty() || !Window::IsWindow(m_hWnd)) return;
  const float g = m_view.GetGridSize();
  const float m = std::max(g / 8.0f, 1.0f);
  // The edit sits inside the label's rounded box, by the label's own arithmetic.
  RectF area;
  if (m_renameConnectorIndex == -1) {
    Gdiplus::Bitmap measure(1, 1, Gdiplus::PixelFormat32bppPARGB);
    Gdiplus::Graphics text(&measure);
    const RectF r = m_renameHandle.GetLabelRect(&text, g);
    area.X = r.X + 0.3f * g;
    area.Width = r.Width - 0.6f * g;
    area.Y = r.Y + 0.23f * g + 2.0f * m - 2.0f;
    area.Height = r.Height - 2.0f * (0.23f * g + m - 1.0f);
  } else {
    if (!m_view.IsSelected(m_renameHandle)) {
      m_view.SetSelected(m_renameHandle, true);
      RedrawAll();
    }
    const RectF r = m_view.GetConnectorLabelRect(m_renameHandle, m_renameConnectorIndex);
    if (m_renameConnectorIndex < m_renameHandle.GetInputCount()) {
      area.X = r.X + r.Height / 3.25f;
      area.Width = r.Width - r.Height / 3.25f;
    } else {
      area.X = r.X + r.Height / 8.0f;
      area.Width = r.Width - r.Height / 3.0f;
    }
    const float n = std::max(8.0f / g, 1.0f);
    area.Y = r.Y + 0.2f * g + m + n - 2.0f;
    area.Height = r.Height - 2.0f * (0.2f * g + m - 1.0f);
  }
  m_renameHover = true;
  // The active highlight is the overlay drawn while the edit is open.
  RedrawRenameLabel();
  const RectF client = m_view.SchematicRectToClient(area);
  const int x = static_cast<int>(std::lround(client.X)), y = static_cast<int>(std::lround(client.Y));
  const int w = static_cast<int>(std::lround(client.Width)), h = static_cast<int>(std::lround(client.Height));
  CString text;
  if (m_renameConnectorIndex == -1) {
    m_edit.m_backColor = RenameColour(kColorLabelEditBackground);
    m_edit.m_textColor = RenameColour(kColorLabelEditText);
    text = m_renameHandle.GetDisplayLabel();
  } else {
    m_edit.m_backColor = RenameColour(kColorConnectorEditBackground);
    m_edit.m_textColor = RenameColour(kColorConnectorEditText);
    text = m_renameHandle.GetPinName(m_renameConnectorIndex);
  }
  if (!m_edit.Create(kRenameEditStyle, CRect(x, y, x + w, y + h), m_hWnd, kRenameEditId)) return;
  m_edit.SetText(text.GetString());
  if (Window* edit = m_edit.GetWindow()) WindowSystem::Instance().SetFocus(edit);
  m_edit.SetSel(0, -1);
}

// The edit itself never asks for the hover to be rebuilt.
void CSchematicWnd::OnEditFinished(const CString& startText, const CString& finalText, bool tab, bool clickedOutside) {
  (void)startText, (void)clickedOutside;
  FinishRename(finalText, tab, false);
}

void CSchematicWnd::FinishRename(const CString& newText, bool tab, bool refreshHover) {
  const CInstHandle h = m_renameHandle;
  if (h.IsEmpty()) {
    RedrawAll();
    return;
  }
  const bool connector = m_renameConnectorIndex != -1;
  const bool back = WindowSystem::Instance().IsKeyDown(VK_SHIFT);
  const CString current = connector ? h.GetPinName(m_renameConnectorIndex) : h.GetLabel();
  if (newText != current) {
    if (connector)
      ExecuteAction(new CActionRenameConnector(&m_view, h, m_renameConnectorIndex, newText));
    else
      ExecuteAction(new CActionRenameComponent(&m_view, h, newText));
  }
  if (connector) {
    m_captureHandle = CInstHandle();
    if (tab) {
      m_renameHandle = h;
      const int count = h.GetConnectorCount();
      if (back)
        m_renameConnectorIndex = m_renameConnectorIndex <= 0 ? count - 1 : m_renameConnectorIndex - 1;
      else
        m_renameConnectorIndex = m_renameConnectorIndex + 1 >= count ? 0 : m_renameConnectorIndex + 1;
      RedrawAll();
      StartRename();
    } else {
      m_renameConnectorIndex = -1;
      m_renameHover = false;
      RedrawAll();
    }
  } else {
    m_renameHandle = CInstHandle();
    if (tab) {
      m_captureHandle = CInstHandle();
      m_renameHandle = back ? m_view.GetPreviousChild(h) : m_view.GetNextChild(h);
      RedrawAll();
      StartRename();
    } else if (refreshHover) {
      m_captureHandle = CInstHandle();
      m_renameHover = false;
      RedrawAll();
      RefreshHover();
    } else {
      RedrawAll();
    }
  }
  // The keyboard comes back to the schematic once no edit follows.
  if (!m_edit.GetWindow() && Window::IsWindow(m_hWnd) && !WindowSystem::Instance().GetFocus())
    WindowSystem::Instance().SetFocus(m_hWnd);
}
