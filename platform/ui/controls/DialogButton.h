#pragma once
// The dialog's button-family controls and its static text: push and default push buttons, check
// boxes and radio buttons. A click (mouse, Space, a mnemonic or BM_CLICK) toggles a check box,
// checks a radio button and clears the others of its group, and sends WM_COMMAND with BN_CLICKED
// to the parent. Captions show their "&" mnemonic underlined.
#include <string>

#include "platform/ui/controls/DialogTemplate.h"
#include "platform/ui/window/Window.h"

enum : UINT { BN_CLICKED = 0, BM_GETCHECK = 0x00F0, BM_SETCHECK = 0x00F1, BM_CLICK = 0x00F5 };
enum : int { BST_UNCHECKED = 0, BST_CHECKED = 1 };

class DialogButton : public IWindowHandler {
 public:
  explicit DialogButton(DialogItemKind kind) : m_kind(kind) {}
  // Creates the control as a child of the dialog window; null when it cannot be made.
  Window* Create(Window* parent, const DialogItemTemplate& item);
  Window* GetWindow() const { return Window::IsWindow(m_window) ? m_window : nullptr; }
  DialogItemKind Kind() const { return m_kind; }
  bool StartsGroup() const { return m_group; }
  bool IsChecked() const { return m_checked; }
  void SetCheck(bool checked);
  // What a click does, then the notice to the parent (nothing while disabled).
  void Click();

  bool OnMessage(Window& window, const Message& message, LRESULT* result) override;
  void OnPaint(Window& window, Gdiplus::Graphics& graphics, const CRect& dirty) override;

  // Paints a caption with its mnemonic underlined (shared with the dialog's own texts).
  static void DrawCaption(Gdiplus::Graphics& graphics, const std::string& caption, const Gdiplus::RectF& rect,
                          bool centred, bool enabled);
  // Paints the box of a check box (square) or radio button (round), filled with a dot when on.
  static void DrawMark(Gdiplus::Graphics& graphics, const Gdiplus::RectF& box, bool round, bool on,
                       const Gdiplus::Brush& paper, const Gdiplus::Brush& ink, const Gdiplus::Pen& border);

 private:
  bool IsButtonKind() const { return m_kind != DialogItemKind::Static; }

  DialogItemKind m_kind;
  Window* m_window = nullptr;
  bool m_group = false;
  bool m_checked = false;
  bool m_pressed = false;
};

// The button handler of a dialog control window (null for other windows).
DialogButton* DialogButtonOf(const Window* window);
