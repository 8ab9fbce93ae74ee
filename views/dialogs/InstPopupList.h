#pragma once
// The popup list: a front-panel control that shows the current choice as text in its area; a
// left press on it opens the list window (PopupListWindow.h) with the current choice lying over
// the control, and releasing the button on a row chooses it (output 1 the text, output 2 its
// index). Items are plain texts separated by commas or line breaks. Stores the current choice.
#include <vector>

#include "engine/core/GuiMouseEvent.h"
#include "views/base/InstViewBase.h"
#include "views/dialogs/PopupListWindow.h"

// 194 CInstGuiPopupList
namespace PopupListPins {
namespace In { enum : int { kView, kArea, kFont, kTextColour, kBackColour, kItems, kMaxRows, kSelect }; }
namespace Out { enum : int { kView, kText, kIndex }; }
}  // namespace PopupListPins

class CInstGuiPopupList : public CInstViewBase, public IPopupListOwner {
 public:
  CInstGuiPopupList(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstGuiPopupList() override;
  void LoadState(CArchive& ar, int version) override;
  void SaveState(CArchive& ar) override;
  void RefreshLinks() override;
  int32_t R2L_GetInt(TriggerId id, int i) override;
  CString R2L_GetString(TriggerId id, int i) override;
  CMousePositionInfo* L2R_GetMousePositionInfo(TriggerId id, Gdiplus::PointF point, int i) override;
  void L2R_TriggerId(TriggerId id, int i) override;
  void L2R_TriggerId3(TriggerId id, CGuiMouseEvent* event, int i) override;
  void L2R_TriggerId4(int32_t stamp, Gdiplus::Graphics* g, float x, float y, float scale, int i,
                      const Gdiplus::RectF* clip) override;

  // Opens the list window over the control (nothing without an engine, an area, a window area or
  // a schematic window, or while it is open).
  void OpenPopup();
  void CommitSelection() override;

  const CString& GetSelectedText() const { return m_selectedText; }
  const std::vector<CString>& GetItems() const { return m_items; }
  CVKGuiPopupList& GetList() { return m_list; }

 private:
  void ReadItems(TriggerId id);
  // The control's area in grid units, pulled with the id; false without one.
  bool PullArea(TriggerId id, Gdiplus::RectF* area);

  GuiHitInfo m_hitInfo;
  CVKGuiPopupList m_list;
  CString m_selectedText;
  std::vector<CString> m_items;
};
