#pragma once
// The edit view: the text view made into an editor. Typing (insert and overwrite), Enter with
// auto-indent, tab and untab of blocks, delete and backspace, word and line deletion, duplication,
// cut, paste, undo and redo, the replace command, and text dropped onto the view. Every change goes
// through the attached buffer with its action, so it lands in the undo history and every view
// follows it.
#include "codeedit/view/CrystalTextView.h"

// Command ids of the edit view.
enum : UINT {
  ID_EDIT_PASTE = 3001,
  ID_EDIT_CUT = 3002,
  ID_EDIT_DELETE = 3004,
  ID_EDIT_DELETE_BACK = 3005,
  ID_EDIT_TAB = 3007,
  ID_EDIT_UNTAB = 3008,
  ID_EDIT_SWITCH_OVRMODE = 3009,
  ID_EDIT_UNDO = 3010,
  ID_EDIT_REDO = 3011,
  ID_EDIT_REPLACE = 3039,
  ID_EDIT_DELETE_WORD_RIGHT = 3070,
  ID_EDIT_DELETE_WORD_LEFT = 3071,
  ID_EDIT_DELETE_LINE = 3072,
  ID_EDIT_DUPLICATE = 3073,
};

class CCrystalEditView;

// The view's drop target: takes CF_TEXT, Ctrl asking for a copy.
class CEditDropTargetImpl : public IDropTarget {
 public:
  explicit CEditDropTargetImpl(CCrystalEditView* view) : m_pView(view) {}
  DROPEFFECT OnDragEnter(Window& window, const DragData& data, UINT keyState, CPoint point) override;
  DROPEFFECT OnDragOver(Window& window, const DragData& data, UINT keyState, CPoint point) override;
  void OnDragLeave(Window& window) override;
  bool OnDrop(Window& window, const DragData& data, DROPEFFECT effect, CPoint point) override;
  // Scrolls when the pointer is near an edge; the effect the drag keeps.
  DROPEFFECT OnDragScroll(UINT keyState, CPoint point);

 private:
  CCrystalEditView* m_pView;
};

class CCrystalEditView : public CCrystalTextView {
 public:
  CCrystalEditView();
  ~CCrystalEditView() override;

  bool OnMessage(Window& window, const Message& message, LRESULT* result) override;
  bool OnCommand(UINT id) override;
  bool OnUpdateCommand(CCmdUI* cmdUI) override;

  void ResetView() override;
  DROPEFFECT GetDropEffect() override;
  void OnDropSource(DROPEFFECT effect) override;
  void UpdateView(CTextBufferView* source, CUpdateContext* context, uint32_t flags, int line) override;
  void OnEditOperation(int action, const char* text) override;

  virtual bool IsEditable();
  virtual void OnEditPaste();
  virtual void OnUpdateEditCut(CCmdUI* cmdUI);
  virtual void OnEditCut();
  virtual void OnUpdateEditPaste(CCmdUI* cmdUI);
  virtual void OnEditDelete();
  virtual void OnEditDeleteWordRight();
  virtual void OnEditDeleteWordLeft();
  virtual void OnEditDeleteLine();
  virtual void OnEditDuplicate();
  virtual void OnChar(UINT character);
  virtual void OnEditDeleteBack();
  virtual void OnEditUntab();
  virtual void OnEditTab();
  virtual void OnEditToggleOverwrite();
  virtual void OnUpdateEditToggleOverwrite(CCmdUI* cmdUI);
  virtual void OnEditReplace();
  virtual void OnUpdateEditUndo(CCmdUI* cmdUI);
  virtual void OnEditUndo();
  virtual void OnUpdateEditRedo(CCmdUI* cmdUI);
  virtual void OnEditRedo();

  bool DeleteSelection();
  bool CutSelection();
  // Replaces the selection with text and selects the insertion (used by the replace dialog).
  bool ReplaceSelection(const char* text);
  bool DropText(const DragData& data, CPoint point);
  void ShowDropCaret(CPoint point);
  void HideDropCaret();
  void ScrollWhileDragging(CPoint point);

  bool GetOverwriteMode() const { return m_bOverwrite; }
  void SetOverwriteMode(bool on) { m_bOverwrite = on; }
  bool GetAutoIndent() const { return m_bAutoIndent; }
  void SetAutoIndent(bool on) { m_bAutoIndent = on; }
  bool IsDropCaretShown() const { return m_bDropCaretShown; }
  CPoint GetDropPos() const { return m_ptDropPos; }

 protected:
  int OnCreate() override;
  void OnDestroy() override;
  // Anchor, both selection ends and caret at pos, scrolled into view.
  void PlaceCaret(const CPoint& pos);
  // The buffer's insertion at pos; the position after the inserted text.
  CPoint Insert(const CPoint& pos, const char* text, int action, CTextBufferView* source);
  void Delete(const CPoint& start, const CPoint& end, int action);
  // The block of a selection that spans lines, with the selection widened to whole lines;
  // false when the selection lies within one line.
  bool BlockOfSelection(int& first, int& last);

  bool m_bOverwrite = false;
  bool m_bDropCaretShown = false;
  CPoint m_ptCaretBeforeDrop;
  CPoint m_ptDropPos;
  bool m_bReplaceSelSaved = false;
  CPoint m_ptReplaceSelStart, m_ptReplaceSelEnd;
  bool m_bAutoIndent = true;
  CEditDropTargetImpl* m_pDropTarget = nullptr;
};
