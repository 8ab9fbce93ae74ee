#pragma once
// The connector-list popup: a borderless top-most window opened by a right click on a connector
// whose type may change. It offers the connector's allowed data types as a grid of icon buttons
// in groups, and for components whose connectors the user adds and removes, a column of five
// action buttons (add, delete, rename, move up, move down). A type click retypes the connector, an
// action click sends a connector command; either goes to the schematic window as an undoable edit
// and closes the popup, as do Tab, Return, Escape and a click outside. While open it holds the
// mouse and the keyboard.
#include <memory>
#include <vector>

#include "editor/dialogs/IOModifierButtons.h"
#include "editor/handle/InstHandle.h"
#include "platform/mfc/CString.h"
#include "platform/ui/window/Window.h"

class CToolTip;

// What the popup needs of the schematic window that opened it.
class IConnectorPopupOwner {
 public:
  virtual ~IConnectorPopupOwner() = default;
  virtual Window* GetWindow() const = 0;
  virtual void ChangeConnectorType(const CInstHandle& h, int pin, int dataType) = 0;
  virtual void DoConnectorCommand(const CInstHandle& h, int pin, const CString& command) = 0;
  virtual void RedrawAll() = 0;
};

class CIOModifierWnd : public IWindowHandler {
 public:
  // The data types in display order; 0 ends a group.
  static const std::vector<int>& DisplayOrder();
  // The tooltip and hint text of an action button.
  static CString ActionLabel(EIOModifierButton kind);
  // The popup that is open now, or null.
  static CIOModifierWnd* Current();

  // Builds the buttons for the connector (pin: inputs first, then outputs) and selects its type.
  CIOModifierWnd(const CInstHandle& h, int pin);
  ~CIOModifierWnd() override;
  CIOModifierWnd(const CIOModifierWnd&) = delete;
  CIOModifierWnd& operator=(const CIOModifierWnd&) = delete;

  // Opens the window at a screen point, moved so that it lies inside the screen; false when the
  // window cannot be made. From then on the window owns this object: closing deletes it.
  bool Create(IConnectorPopupOwner* owner, CPoint screen);
  // Destroys the window, and with it this object.
  void Close();

  void SelectType(int type);
  // Hover, tooltip and hint for a point in client coordinates.
  void UpdateHover(CPoint client);
  void SendHint(const CString& text, const CString& title);

  Window* GetWindow() const;
  const std::vector<std::unique_ptr<CGOIOModifierBtn>>& GetButtons() const { return m_buttons; }
  const std::vector<float>& GetSeparators() const { return m_separators; }
  bool IsEditable() const { return m_editable; }
  int GetCurrentType() const { return m_currentType; }
  int GetConnectorIndex() const { return m_pin; }
  // The window's size: the buttons' extent and a margin of 5.
  CSize GetSize() const;
  // What the tooltip was last asked to show ("" once hidden).
  const CString& GetToolTipText() const { return m_toolTipText; }

  bool OnMessage(Window& window, const Message& message, LRESULT* result) override;
  void OnPaint(Window& window, Gdiplus::Graphics& graphics, const CRect& dirty) override;

 private:
  void BuildButtons();
  CGOIOModifierBtn* ButtonAt(CPoint client) const;
  void OnLButtonDown(CPoint client);
  void OnLButtonUp(CPoint client);
  void Release(CGOIOModifierBtn* button);

  IConnectorPopupOwner* m_owner = nullptr;
  CInstHandle m_handle;
  int m_pin;
  bool m_editable = false;
  std::vector<std::unique_ptr<CGOIOModifierBtn>> m_buttons;  // action buttons first, then types
  std::vector<float> m_separators;
  int m_currentType = 0;
  std::unique_ptr<CToolTip> m_toolTip;
  CString m_toolTipText;
  CGOIOModifierBtn* m_pressed = nullptr;
  Window* m_wnd = nullptr;
};

// Opens the popup for a component's connector at a screen point, with the keyboard focus and the
// mouse; nothing when its window cannot be made.
void ShowIOModifierPopup(IConnectorPopupOwner* owner, CPoint screen, const CInstHandle& h, int pin);
