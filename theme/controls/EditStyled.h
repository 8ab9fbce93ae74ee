#pragma once
// An edit control with its own font, background and text colours that takes all keys.
#include <memory>

#include "platform/mfc/CString.h"
#include "platform/ui/controls/EditControl.h"

class CEditStyled : public EditControl {
 public:
  CEditStyled() = default;
  ~CEditStyled() override = default;

  // Stores the background colour (ARGB) and repaints with it.
  void SetBackColor(Gdiplus::ARGB colour);
  // A font of the face at (int)(height + 0.5) pixels (0: the client height), bold for style 1,
  // italic for style 2, else regular.
  void SetStyledFont(const CString& face, int style, float height);

  // Owners write the colours (ARGB) before the control is shown.
  Gdiplus::ARGB m_backColor = 0xFFFFFFFF;
  Gdiplus::ARGB m_textColor = 0xFF000000;

 protected:
  bool WindowProc(const Message& message, LRESULT* result) override;
  void GetPaintColours(Gdiplus::ARGB* background, Gdiplus::ARGB* text) override;

 private:
  std::unique_ptr<Gdiplus::Font> m_styledFont;
};
