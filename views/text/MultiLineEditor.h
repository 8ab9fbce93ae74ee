#pragma once
// CMultiLineEditor: the multi-line text editor of the components that keep a block of text in the
// schematic. This is a plain form of it: without a window it paints the text from its first
// visible line and tells whether more lines lie below; with a window it is a multi-line in-place
// edit that reports every change and its closing to its owner.
#include <memory>

#include "codeedit/MultiLineStateData.h"
#include "theme/EditAutoClose.h"

class IMultiLineEditorOwner {
 public:
  virtual ~IMultiLineEditorOwner() = default;
  // The parser that colours the text; null: no colouring.
  virtual void* GetParser() = 0;
  // Height in pixels of the editor window's font.
  virtual int GetFontHeight() = 0;
  // After every editing operation in the window.
  virtual void OnTextChanged() = 0;
  // The window lost the focus: the state last restored and the state now.
  virtual void OnEditorClosed(const CMultiLineStateData& before, const CMultiLineStateData& after) = 0;
  // ARGB colour of an editor colour index (0 background, 1 text ...).
  virtual uint32_t GetEditorColor(int index) = 0;
};

class CMultiLineEditor : public IEditorOwner {
 public:
  // Window style of the editor: a visible multi-line child.
  static constexpr UINT kWindowStyle = 0x50000044;

  explicit CMultiLineEditor(IMultiLineEditorOwner* owner);
  ~CMultiLineEditor() override;

  bool Create(const CRect& rect, Window* parent, UINT id);
  void DestroyWindow();
  Window* GetWindow() const;

  void RestoreState(const CMultiLineStateData& state);
  void SaveState(CMultiLineStateData& state) const;
  CString GetText() const;
  int GetFirstVisibleLine() const { return m_state.topLine; }

  // Paints the text from the first visible line into the pixel rectangle (left, top, right,
  // bottom) at the scale (lines 2 × scale pixels high); nothing while there is a window.
  void DrawWithoutWindow(Gdiplus::Graphics* g, const CRect& rect, float scale);
  // True when the last painting left lines below the rectangle.
  bool HasLinesBelow() const { return m_linesBelow; }

 private:
  void OnEditChanged(const CString& text) override;
  void OnEditFinished(const CString& startText, const CString& finalText, bool tab, bool clickedOutside) override;

  IMultiLineEditorOwner* m_owner;
  CMultiLineStateData m_state;     // the text as loaded or as edited
  CMultiLineStateData m_restored;  // the state last restored
  std::unique_ptr<CEditAutoClose> m_window;
  bool m_linesBelow = false;
};
