/*
 * Runs one opening of an in-place edit as a message handler over the styled edit. WM_CREATE starts
 * an opening, gaining focus records the start text and takes the mouse, and each way of closing
 * goes through Finish, which reports to the owner once the window is destroyed.
 */
#include "theme/controls/EditAutoClose.h"

void CEditAutoClose::NotifyFinished(const CString& text, bool tab, bool clickedOutside) {
  if (m_owner) m_owner->OnEditFinished(m_startText, text, tab, clickedOutside);
}

void CEditAutoClose::NotifyChanged() {
  if (m_owner) m_owner->OnEditChanged(GetText());
}

bool CEditAutoClose::OnReflectedChange() {
  NotifyChanged();
  return true;
}

// The order matters: the text must be read while the window exists, and m_closing must be set
// before DestroyWindow, since the focus loss calls Finish again. WM_CREATE clears the flag for the
// next opening.
void CEditAutoClose::Finish(bool tab, bool clickedOutside) {
  // The focus loss that the window's own destruction causes comes back here and is ignored.
  if (m_closing) return;
  m_closing = true;
  const CString text = GetWindow() ? CString(GetText()) : CString();
  DestroyWindow();
  NotifyFinished(text, tab, clickedOutside);
}

bool CEditAutoClose::WindowProc(const Message& m, LRESULT* result) {
  WindowSystem& system = WindowSystem::Instance();
  *result = 0;
  switch (m.message) {
    case WM_CREATE:
      m_closing = false;
      return CEditStyled::WindowProc(m, result);
    case WM_SETFOCUS: {
      CEditStyled::WindowProc(m, result);
      m_startText = GetText();
      // A click anywhere then comes to the edit.
      if (Window* w = GetWindow()) system.SetCapture(w);
      return true;
    }
    case WM_KEYDOWN:
      switch (m.wParam) {
        case VK_RETURN:
          if (GetStyle() & ES_MULTILINE) return CEditStyled::WindowProc(m, result);
          if (CanFinish()) Finish(false, false);
          return true;
        case VK_TAB:
          if (CanFinish()) Finish(true, false);
          return true;
        // The start text is put back first, so Finish reads it as the final text; CanFinish is not
        // asked.
        case VK_ESCAPE:
          SetText(m_startText.str());
          Finish(false, false);
          return true;
        default:
          return CEditStyled::WindowProc(m, result);
      }
    case WM_CHAR:
      // These keys were already handled as WM_KEYDOWN, so their characters are kept from the edit.
      if (m.wParam == VK_TAB || m.wParam == VK_ESCAPE || (m.wParam == VK_RETURN && !(GetStyle() & ES_MULTILINE))) {
        system.ReleaseCapture();
        return true;
      }
      return CEditStyled::WindowProc(m, result);
    case WM_LBUTTONDOWN: {
      CEditStyled::WindowProc(m, result);
      Window* w = GetWindow();
      // With the capture held, presses elsewhere arrive here too. PtInRect excludes the right and
      // bottom edges: in a client 100 wide, x = 100 closes the edit.
      if (w && !w->GetClientRect().PtInRect(m.point)) Finish(false, true);
      return true;
    }
    case WM_LBUTTONUP: {
      CEditStyled::WindowProc(m, result);
      // The control lets the capture go after a selection drag; take it back.
      if (Window* w = GetWindow()) system.SetCapture(w);
      return true;
    }
    case WM_MOUSEWHEEL:
      return true;
    case WM_KILLFOCUS:
      CEditStyled::WindowProc(m, result);
      Finish(false, false);
      return true;
    case WM_COMMAND:
      // A high word of 1 marks an accelerator.
      if (HIWORD(m.wParam) == 1) {
        Window* w = GetWindow();
        const UINT id = LOWORD(m.wParam);
        if (w && id == kCutCommand) w->SendMessage(WM_CUT);
        if (w && id == kCopyCommand) w->SendMessage(WM_COPY);
        if (w && id == kPasteCommand) w->SendMessage(WM_PASTE);
      }
      return CEditStyled::WindowProc(m, result);
    default:
      return CEditStyled::WindowProc(m, result);
  }
}
