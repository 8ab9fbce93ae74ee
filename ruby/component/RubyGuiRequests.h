#pragma once
// What a Ruby component does on the GUI thread for its script's requests: message boxes, drop-list
// menus and the in-place edit box, each reporting back to the script's messageBoxFinished,
// dropListFinished / dropListCanceled, editChanged and editFinished when the script defines them.
// The deferred GUI actions of the engine reach these through the script GUI work installed here.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gdiplus/base/Color.h"
#include "platform/mfc/CString.h"
#include "theme/controls/EditAutoClose.h"

class CInstRubyEdit;
namespace Gdiplus {
class Font;
}

// Window styles of the edit box (all WS_CHILD; shown after it is set up).
inline constexpr UINT kRubyEditMultiLineStyle = 0x40000044;  // ES_MULTILINE | ES_AUTOVSCROLL
inline constexpr UINT kRubyEditPasswordStyle = 0x400000A0;   // ES_PASSWORD | ES_AUTOHSCROLL
inline constexpr UINT kRubyEditSingleLineStyle = 0x40000080; // ES_AUTOHSCROLL
inline constexpr UINT kRubyEditControlId = 4;
// Password wins over multi-line.
UINT RubyEditStyle(bool multiLine, bool password);
// The script's name of a message-box result ("ok", "cancel", ... ; "" for others).
const char* MessageBoxResultName(int result);

class CRubyGuiRequests : public IEditorOwner {
 public:
  explicit CRubyGuiRequests(CInstRubyEdit* owner);
  ~CRubyGuiRequests() override;

  void ShowMessageBox(int32_t id, const CString& text, const CString& caption, int32_t style);
  void ShowDropList(int viewInput, int32_t id, float x, float y, const CString& items, int32_t check,
                    const CString& layout, const std::vector<int32_t>& disabled);
  // area: x, y, width, height in grid units of the view. True when the edit box opened.
  bool ShowEdit(int viewInput, int32_t id, const float area[4], const CString& text, const Gdiplus::Font* font,
                Gdiplus::ARGB textColour, Gdiplus::ARGB backColour, bool multiLine, bool password);
  // index: the chosen command id - 64000, negative when the menu closed without a choice.
  void OnDropListResult(int index);

  void OnEditChanged(const CString& text) override;
  void OnEditFinished(const CString& startText, const CString& finalText, bool tab, bool clickedOutside) override;

  int32_t GetRequestId() const { return m_requestId; }
  CEditAutoClose* GetEdit() const { return m_edit.get(); }

 private:
  CInstRubyEdit* m_owner;
  int32_t m_requestId = 0;
  CString m_dropListText;
  std::unique_ptr<CEditAutoClose> m_edit;
  bool m_editBeingCreated = false;
  bool m_closing = false;
};

// Ruby thread: queues a message box for the component on the host's GUI list (the event answers
// the component as its target, so the component's removal purges it).
void QueueRubyMessageBox(CInstRubyEdit* inst, int32_t id, const CString& text, const CString& caption, int32_t style);
// Installs the engine's script GUI work for Ruby components (once per process).
void InstallRubyGuiWork();
