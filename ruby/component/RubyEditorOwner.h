#pragma once
// The code editors of a Ruby component: the view editor that paints the code into the body, and
// the in-place editor that opens over the code area when the user clicks there. The owner answers
// the editors' questions (font height, colours, parser) for its component and turns a finished
// edit into the schematic window's code-edit notice, from which the window makes an undo step.
#include <cstdint>

#include "platform/gdiplus/classes/Gdiplus.h"
#include "ruby/component/RubyParser.h"
#include "codeedit/editor/MultiLineEditor.h"

class CInstRubyEdit;

class CRubyEditorOwner : public IMultiLineEditorOwner {
 public:
  // Control id of the in-place editor window.
  static constexpr UINT kEditorControlId = 4;

  explicit CRubyEditorOwner(CInstRubyEdit* component) : m_component(component), m_parser(component) {}
  // Closes an open in-place editor without telling the component, which is going away.
  ~CRubyEditorOwner() override;

  CMultiLineEditor& ViewEditor() { return m_view; }
  CMultiLineEditor& InPlaceEditor() { return m_inPlace; }
  bool IsInPlaceOpen() const { return m_inPlace.GetWindow() != nullptr; }
  // Both editors take the component's code state.
  void ReloadEditors();
  // The view editor takes the component's state when its text or first line differs (before painting).
  void SyncViewEditor();

  // Opens the in-place editor over the code area; with a point (module grid units, both
  // coordinates positive) the caret goes where the user clicked. Nothing while it is open or
  // without a schematic window.
  void OpenEditor(const Gdiplus::PointF* point);
  // After the error line changed: the open editor moves to the error line; the body repaints.
  void RefreshEditor();

  // IMultiLineEditorOwner
  CMultiLineEditorParser* GetParser() override;
  float GetFontHeight() override;
  void OnEditorTextChanged() override;
  void OnEditorClosed(CMultiLineStateData* before, CMultiLineStateData* after) override;
  uint32_t GetEditorColour(int index) override;

 private:
  CInstRubyEdit* m_component;
  CRubyParser m_parser;  // colours the code through the script
  CMultiLineEditor m_view{this};
  CMultiLineEditor m_inPlace{this};
  // An error outline was showing when the in-place editor opened.
  bool m_errorOutlineShown = false;
  bool m_destroying = false;
};

// The schematic theme entry of an editor colour index (0 to 24); 0 for any other index.
int RubyEditorColourId(int index);
