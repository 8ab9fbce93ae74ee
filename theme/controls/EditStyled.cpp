/*
 * Gives the edit control its own font and colours: the font is made when the window is created and
 * dropped when it is destroyed, while the base class does the editing and asks GetPaintColours for
 * the colours.
 */
#include "theme/controls/EditStyled.h"

using namespace Gdiplus;

void CEditStyled::SetBackColor(ARGB colour) {
  m_backColor = colour;
  if (Window* w = GetWindow()) w->Invalidate();
}

void CEditStyled::SetStyledFont(const CString& face, int style, float height) {
  m_styledFont.reset();
  Window* w = GetWindow();
  // Height 0 takes the client height if there is a window. The sum below rounds halves up: 12.5
  // gives 13.
  if (height == 0 && w) height = static_cast<float>(w->GetClientRect().Height());
  const int gdiStyle = style == 1 ? FontStyleBold : style == 2 ? FontStyleItalic : FontStyleRegular;
  m_styledFont = CreateFontForCellHeight(face.str(), static_cast<int>(height + 0.5f), gdiStyle);
  SetFont(m_styledFont.get(), true);
}

bool CEditStyled::WindowProc(const Message& message, LRESULT* result) {
  switch (message.message) {
    case WM_CREATE: {
      const bool handled = EditControl::WindowProc(message, result);
      // A result of -1 means creation was refused, so no font is set up.
      if (handled && *result == -1) return true;
      Window* w = GetWindow();
      if (!w) return handled;
      const CRect client = w->GetClientRect();
      m_styledFont = CreateFontForCellHeight("Arial", client.Height(), FontStyleRegular);
      SetFont(m_styledFont.get(), true);
      SetFormatRect(client);
      w->SetClassCursor(IDC_IBEAM);
      *result = 0;
      return true;
    }
    case WM_DESTROY:
      m_styledFont.reset();
      return EditControl::WindowProc(message, result);
    // Asks a dialog to leave Tab, Enter and Escape to the control.
    case WM_GETDLGCODE:
      *result = DLGC_WANTALLKEYS;
      return true;
    default:
      return EditControl::WindowProc(message, result);
  }
}

void CEditStyled::GetPaintColours(ARGB* background, ARGB* text) {
  *background = m_backColor;
  *text = m_textColor;
}
