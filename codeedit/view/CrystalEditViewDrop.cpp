// Text dropped onto the edit view: the drop caret, scrolling near the edges while a drag hovers,
// and the insertion (a copy with Ctrl, else a move whose source deletes its range).
#include <cstring>
#include <string>

#include "codeedit/view/CrystalEditView.h"
#include "codeedit/text/CrystalTextBuffer.h"
#include "platform/ui/window/Cursor.h"
#include "platform/ui/window/WindowMessages.h"

namespace {

// Width in pixels of the strip along each edge where a hovering drag scrolls the view. With a
// client area 200 pixels high, y below 5 scrolls up and y from 195 on scrolls down.
constexpr int kScrollBand = 5;

DROPEFFECT EffectFor(UINT keyState) { return (keyState & MK_CONTROL) ? DROPEFFECT_COPY : DROPEFFECT_MOVE; }

}  // namespace

// ---- The drop target ----

DROPEFFECT CEditDropTargetImpl::OnDragEnter(Window&, const DragData& data, UINT keyState, CPoint point) {
  if (!data.Has(CF_TEXT)) {
    m_pView->HideDropCaret();
    return DROPEFFECT_NONE;
  }
  m_pView->ShowDropCaret(point);
  return EffectFor(keyState);
}

DROPEFFECT CEditDropTargetImpl::OnDragOver(Window& window, const DragData& data, UINT keyState, CPoint point) {
  // Asked again on each hover, so a view that stops being editable during a drag takes its drop
  // caret down and refuses.
  if (!m_pView->IsEditable()) {
    m_pView->HideDropCaret();
    return DROPEFFECT_NONE;
  }
  // The drag loop has no scroll callback of its own: hovering is where the view scrolls.
  if (data.Has(CF_TEXT)) OnDragScroll(keyState, point);
  // Hovering gives the same answer as entering, so the caret follows the pointer and pressing or
  // releasing Ctrl in mid-drag changes the effect.
  return OnDragEnter(window, data, keyState, point);
}

void CEditDropTargetImpl::OnDragLeave(Window&) { m_pView->HideDropCaret(); }

bool CEditDropTargetImpl::OnDrop(Window&, const DragData& data, DROPEFFECT, CPoint point) {
  // Goes before the insertion: hiding writes the saved position back into m_ptCaret, which would
  // undo the caret placement DropText makes.
  m_pView->HideDropCaret();
  if (!m_pView->IsEditable() || !data.Has(CF_TEXT)) return false;
  return m_pView->DropText(data, point);
}

DROPEFFECT CEditDropTargetImpl::OnDragScroll(UINT keyState, CPoint point) {
  m_pView->ScrollWhileDragging(point);
  return EffectFor(keyState);
}

// ---- The view's side ----

bool CCrystalEditView::DropText(const DragData& data, CPoint point) {
  const auto found = data.formats.find(CF_TEXT);
  if (found == data.formats.end() || !IsEditable()) return false;
  // The text ends at its first zero byte, or with the data.
  const std::vector<uint8_t>& bytes = found->second;
  const auto* chars = reinterpret_cast<const char*>(bytes.data());
  const std::string text(chars, strnlen(chars, bytes.size()));
  const CPoint pos = PointToTextPos(point);
  // A drag from this view that ends inside its own selection changes no text. It places the caret
  // there, and false reports that nothing was inserted.
  if (m_bDragSource && IsPosSelected(pos)) {
    PlaceCaret(pos);
    return false;
  }
  // The buffer's insertion can shift the caret and selection through UpdateView, so they are set
  // afterwards, from pos to the returned end, which leaves the dropped text selected.
  const CPoint end = Insert(pos, text.c_str(), ActionDragDrop, this);
  SetAnchor(pos);
  SetSelection(pos, end);
  SetCaretTextPos(end);
  ScrollIntoView(end.x, end.y);
  return true;
}

void CCrystalEditView::ShowDropCaret(CPoint point) {
  Window* window = GetWindow();
  if (!window) return;
  // The first call of a hover saves the real caret and makes the drop caret; later calls just move
  // it.
  if (!m_bDropCaretShown) {
    SuppressCaret();
    m_ptCaretBeforeDrop = m_ptCaret;
    m_bDropCaretShown = true;
    CreateCaret(window, 2, GetRowHeight());
  }
  m_ptDropPos = PointToTextPos(point);
  // A position scrolled off to the left would put the caret over the margin, so it is hidden
  // instead. Hides are counted, and the test for 0 keeps repeated hovers from piling them up.
  if (GetColumnOfChar(m_ptDropPos.y, m_ptDropPos.x) < m_nFirstCol) {
    if (GetCaretState().hideCount == 0) HideCaret(window);
    return;
  }
  const CPoint at = TextPosToPoint(m_ptDropPos);
  SetCaretPos(at.x, at.y);
  // Each ShowCaret undoes one hide, so as many calls are made as hides are pending.
  for (int hidden = GetCaretState().hideCount; hidden > 0; --hidden) ShowCaret(window);
}

void CCrystalEditView::HideDropCaret() {
  // Callers need not know whether a drop caret is up; without one this leaves the real caret
  // alone.
  if (!m_bDropCaretShown) return;
  m_ptCaret = m_ptCaretBeforeDrop;
  m_bDropCaretShown = false;
  RestoreCaret();
}

void CCrystalEditView::ScrollWhileDragging(CPoint point) {
  Window* window = GetWindow();
  if (!window) return;
  const CRect rect = GetClientRect();
  void (CCrystalEditView::*scroll)() = nullptr;
  // The tests run in order, so in a corner vertical scrolling wins over horizontal. The left strip
  // begins after the margin, which makes the whole margin count as part of it.
  if (point.y < rect.top + kScrollBand) {
    scroll = &CCrystalEditView::ScrollUp;
  } else if (point.y >= rect.bottom - kScrollBand) {
    scroll = &CCrystalEditView::ScrollDown;
  } else if (point.x < rect.left + GetMarginWidth() + kScrollBand) {
    scroll = &CCrystalEditView::ScrollLeft;
  } else if (point.x >= rect.right - kScrollBand) {
    scroll = &CCrystalEditView::ScrollRight;
  }
  if (!scroll) return;
  // The drop caret comes down for the scroll and goes up again after the repaint, because the
  // scroll puts a different text position under the same point.
  HideDropCaret();
  (this->*scroll)();
  window->UpdateWindow();
  ShowDropCaret(point);
}
