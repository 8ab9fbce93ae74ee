#pragma once
// Deferred GUI actions: work a script asks for on its own thread (fire an output, show a message
// box, show or hide the cursor, open a drop list or an edit box, resize or show a front panel,
// refresh its code editor) travels as timed events on the engine's GUI heap and runs on the main
// thread. The window work of the script component itself is reached through IScriptGuiWork,
// which the script subsystem installs.
#include <cstdint>
#include <vector>

#include "engine/component/TimedEventBase.h"
#include "engine/core/TriggerId.h"
#include "platform/gdiplus/base/Color.h"
#include "platform/mfc/CString.h"

namespace Gdiplus {
class Font;
}
class CConnectorIn;

// The script component's main-thread work. Without an installed implementation the events that
// need it do nothing.
class IScriptGuiWork {
 public:
  virtual ~IScriptGuiWork() = default;
  virtual void ShowMessageBox(CInst* script, int32_t handle, const CString& text, const CString& caption,
                              int32_t style) = 0;
  virtual void ShowDropList(CInst* script, int32_t viewInput, int32_t handle, float x, float y, const CString& items,
                            int32_t selected, const std::vector<int32_t>& indices, const CString& secondText) = 0;
  virtual void ShowEdit(CInst* script, int32_t a, int32_t b, const int32_t rect[4], const CString& text,
                        Gdiplus::Font* font, Gdiplus::ARGB colour1, Gdiplus::ARGB colour2, uint8_t flag1,
                        uint8_t flag2) = 0;
  // Sets an output value on the script thread and returns when it is set.
  virtual void SetOutValue(CInst* script, int outputIndex, int32_t word0, int32_t word1) = 0;
  virtual void RefreshEditor(CInst* script) = 0;
};

// Installs the work (null: none) and returns the previous one.
IScriptGuiWork* SetScriptGuiWork(IScriptGuiWork* work);

class CTimedEventGuiAction : public CTimedEventBase {
 public:
  using CTimedEventBase::CTimedEventBase;
  int32_t GetTypeCode() const override { return TET_GuiAction; }
};

class CTimedEventTrigger : public CTimedEventGuiAction {
 public:
  CTimedEventTrigger() = default;
  CString GetTypeName() const override { return "Trigger"; }
  void Execute() override;
  CConnectorIn* input = nullptr;
  int32_t word0 = 0;
  int32_t word1 = 0;
};

class CTimedEventMessageBox : public CTimedEventGuiAction {
 public:
  static constexpr int32_t kMbOk = 0;
  CTimedEventMessageBox() = default;
  CString GetTypeName() const override { return "MessageBox"; }
  void Execute() override;
  int32_t handle = 0;
  CString text;
  CString caption;
  int32_t style = kMbOk;
  CInst* script = nullptr;
};

class CTimedEventShowCursor : public CTimedEventGuiAction {
 public:
  CTimedEventShowCursor(double time, bool show) : CTimedEventGuiAction(nullptr, time), m_show(show) {}
  CString GetTypeName() const override { return "ShowCursor"; }
  void Execute() override;

 private:
  bool m_show;
};

class CTimedEventCreateDropList : public CTimedEventGuiAction {
 public:
  CTimedEventCreateDropList() = default;
  CString GetTypeName() const override { return "CreateDropList"; }
  void Execute() override;
  int32_t viewInput = 0;
  int32_t handle = 0;
  float x = 0.0f, y = 0.0f;
  CString items;
  int32_t selected = -1;
  std::vector<int32_t> indices;
  CString secondText;
  CInst* script = nullptr;
};

class CTimedEventCreateEdit : public CTimedEventGuiAction {
 public:
  CTimedEventCreateEdit() = default;
  // An event that never ran still owns its font.
  ~CTimedEventCreateEdit() override;
  CString GetTypeName() const override { return "CreateEdit"; }
  void Execute() override;
  // Takes the font over.
  void SetFont(Gdiplus::Font* font);
  Gdiplus::Font* GetFont() const { return m_font; }
  int32_t a = 0, b = 0;
  int32_t rect[4] = {0, 0, 0, 0};
  CString text;
  Gdiplus::ARGB colour1 = 0xff000000;
  Gdiplus::ARGB colour2 = 0xff000000;
  uint8_t flag1 = 0, flag2 = 0;
  CInst* script = nullptr;

 private:
  Gdiplus::Font* m_font = nullptr;
};

class CTimedEventSetViewSize : public CTimedEventGuiAction {
 public:
  CTimedEventSetViewSize(double time, CConnectorIn* view, TriggerId viewData, float width, float height)
      : CTimedEventGuiAction(nullptr, time), m_view(view), m_viewData(viewData), m_width(width), m_height(height) {}
  CString GetTypeName() const override { return "SetViewSize"; }
  void Execute() override;

 private:
  CConnectorIn* m_view;
  TriggerId m_viewData;
  float m_width, m_height;
};

class CTimedEventSetShowInParent : public CTimedEventGuiAction {
 public:
  CTimedEventSetShowInParent(double time, CConnectorIn* view, TriggerId viewData, bool show)
      : CTimedEventGuiAction(nullptr, time), m_view(view), m_viewData(viewData), m_show(show) {}
  CString GetTypeName() const override { return "SetShowInParent"; }
  void Execute() override;

 private:
  CConnectorIn* m_view;
  TriggerId m_viewData;
  bool m_show;
};

class CTimedEventRefreshRubyEditor : public CTimedEventBase {
 public:
  explicit CTimedEventRefreshRubyEditor(CInst* script) : CTimedEventBase(script, 0.0) {}
  int32_t GetTypeCode() const override { return TET_ScriptWork; }
  CString GetTypeName() const override { return "RunRuby"; }
  void Execute() override;
};
