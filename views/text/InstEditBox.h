#pragma once
// CInstGuiEdit: a text field on a front panel. Between edits it draws its text in its area; a
// press on it or a trigger opens an edit control over the area (single-line, multi-line or
// password) with the panel's font and colours. The text leaves on output 1 at every change, or
// once when editing ends; output 2 tells whether the control is open.
#include "engine/core/GuiMouseEvent.h"
#include "theme/controls/EditAutoClose.h"
#include "views/base/InstViewBase.h"

namespace GuiEditPins {
namespace In {
enum : int { kView, kArea, kFont, kTextColour, kBackColour, kText, kSendOnFinish, kStartEdit, kMultiLine, kPassword };
}
namespace Out { enum : int { kView, kText, kEditing }; }
}  // namespace GuiEditPins

class CInstGuiEdit : public CInstViewBase, public IEditorOwner {
 public:
  static constexpr int kTypeId = 193;
  static constexpr UINT kControlId = 4;
  // Window styles: child and visible, then the edit styles of each form.
  static constexpr UINT kMultiLineStyle = 0x50000044;
  static constexpr UINT kPasswordStyle = 0x500000A0;
  static constexpr UINT kSingleLineStyle = 0x50000080;

  CInstGuiEdit(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstGuiEdit() override;

  void LoadState(CArchive& ar, int version) override;
  void SaveState(CArchive& ar) override;
  bool R2L_GetBoolean(TriggerId id, int i) override;
  CString R2L_GetString(TriggerId id, int i) override;
  CMousePositionInfo* L2R_GetMousePositionInfo(TriggerId id, Gdiplus::PointF point, int i) override;
  void L2R_TriggerId(TriggerId id, int i) override;
  void L2R_TriggerId3(TriggerId id, CGuiMouseEvent* event, int i) override;
  void L2R_TriggerId4(int32_t stamp, Gdiplus::Graphics* g, float x, float y, float scale, int i,
                      const Gdiplus::RectF* clip) override;
  // Output 1 fires with a new id unless changes are held back.
  virtual void NotifyTextChanged();

  void OnEditChanged(const CString& text) override;
  void OnEditFinished(const CString& startText, const CString& finalText, bool tab, bool clickedOutside) override;

  // An undo or redo of a finished edit: the text as it was, or as the edit left it.
  void SetStateData(CStateData* state) override;

  const CString& GetText() const { return m_text; }
  CEditAutoClose& GetEdit() { return m_edit; }
  bool IsEditing() const;

 private:
  void OpenEdit();
  bool ReadBool(int input, TriggerId id);

  TriggerId m_lastTextTrigger = -1;
  GuiHitInfo m_hitInfo;
  CEditAutoClose m_edit{this};
  CString m_text;
  bool m_suppressChange = false;
  bool m_sendOnFinish = false;
  bool m_finished = true;
};
