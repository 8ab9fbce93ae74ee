#pragma once
// The code editor that components embed: an edit view with a text buffer of its own, colours from
// its owner, each line drawn from the span list (or the compact colours) its owner's parser made, a monospaced font sized by
// the owner, drawing into a component's face while it has no window, and state records through
// which the owner turns everything typed between focus-in and focus-out into one undo step.
#include <vector>

#include "codeedit/text/ColorSpanList.h"
#include "codeedit/view/CrystalEditView.h"
#include "codeedit/text/CrystalTextBuffer.h"
#include "codeedit/text/LineColours.h"
#include "codeedit/text/MultiLineStateData.h"
#include "platform/gdiplus/classes/Gdiplus.h"

class CMultiLineEditorParser;

class IMultiLineEditorOwner {
 public:
  virtual ~IMultiLineEditorOwner() = default;
  // The colouring parser; null: no colouring.
  virtual CMultiLineEditorParser* GetParser() { return nullptr; }
  // Font height of the editor in pixels.
  virtual float GetFontHeight() = 0;
  // After every completed edit of the text.
  virtual void OnEditorTextChanged() = 0;
  // The editor lost the focus: the state at focus-in and the state now (the owner copies what
  // it keeps).
  virtual void OnEditorClosed(CMultiLineStateData* before, CMultiLineStateData* after) = 0;
  // ARGB colour of an editor colour index 0..24; alpha 0 means the view's own colour.
  virtual uint32_t GetEditorColour(int index) = 0;
};

class CMultiLineEditor : public CCrystalEditView {
 public:
  explicit CMultiLineEditor(IMultiLineEditorOwner* owner);
  ~CMultiLineEditor() override;

  CCrystalTextBuffer* LocateTextBuffer() override { return &m_buffer; }
  COLORREF GetColor(int index) override;
  void DrawSingleLine(CDC* dc, CPoint& origin, const CRect& clip, int line, COLORREF lineBk, COLORREF lineText) override;
  bool HasLinesBelow() override;
  void OnEditOperation(int action, const char* text) override;
  void OnEditPaste() override;
  void OnEditCut() override;
  void OnEditUndo() override;
  void OnEditRedo() override;

  // Paints the text from the top row into rect (device pixels) at scale pixels per grid unit;
  // nothing while the editor has a window.
  virtual void DrawWithoutWindow(Gdiplus::Graphics& graphics, const CRect& rect, float scale);
  // Replaces the text; the undo history goes, the top row stays.
  virtual bool SetText(const CString& text);
  virtual void GetText(CString& out);
  using CCrystalTextView::GetText;
  virtual void RestoreState(const CMultiLineStateData& state);
  virtual void SaveState(CMultiLineStateData& state);
  // The owner's parser fills the compact colours where it can, else the span lists (and may flag
  // lines).
  virtual void Recolour();

  // Drops the colours: every line is drawn in the text colour until the next Recolour.
  void ClearColours();
  // The span list of every coloured line (from the compact colours, their runs of one colour).
  std::vector<CColorSpanList> GetLineSpans() const;
  const CMultiLineStateData& GetFocusState() const { return m_focusState; }

 protected:
  void OnSetFocus() override;
  void OnKillFocus() override;
  int OnCreate() override;

 private:
  IMultiLineEditorOwner* m_pOwner;
  CCrystalTextBuffer m_buffer;
  std::vector<CColorSpanList> m_lineSpans;
  CLineColours m_colours;  // in use while it has lines; then m_lineSpans is empty
  CMultiLineStateData m_focusState;
  bool m_bHasLinesBelowCache = false;
  // The focus went to one of the view's own dialogs, so the edit has not ended.
  bool m_bFocusWithOwnDialog = false;
  // The font last set for window-less drawing, so that it is made once per size.
  int m_nNoWindowFontHeight = 0;
};
