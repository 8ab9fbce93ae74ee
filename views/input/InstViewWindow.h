#pragma once
// View window: a top-level window of its own that heads a View chain. What is linked to its View
// output is drawn in the window at 8 pixels per grid unit; the window's mouse input goes down the
// chain as mouse events, files dragged onto it as file events; controls on the chain open their
// menus and windows over it. A trigger on any input
// shows, hides, titles and sizes the window; the close box only hides it.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GuiMouseEvent.h"
#include "engine/component/Inst.h"
#include "engine/moduletypes/SchematicControlArea.h"
#include "engine/moduletypes/SchematicControlParent.h"
#include "platform/ui/window/Window.h"

// 1189 CInstViewWindow
namespace ViewWindowPins {
namespace In { enum : int { kShow, kWidth, kHeight, kResizable, kTitle }; }
namespace Out { enum : int { kView, kShown }; }
}  // namespace ViewWindowPins

class CInstViewWindow : public CInst {
 public:
  static constexpr float kScale = 8.0f;  // pixels per grid unit

  CInstViewWindow(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstViewWindow() override;
  bool TriggerOnLinkChange(int i) override;
  void R2L_CaptureMouse(TriggerId id, CLink* link, int i) override;
  int32_t R2L_ReleaseMouse(TriggerId id, int i) override;
  bool R2L_GetBoolean(TriggerId id, int i) override;
  void R2L_RedrawView(TriggerId id, int i) override;
  void R2L_RedrawViewArea(TriggerId id, Gdiplus::RectF* area, int i) override;
  void L2R_TriggerId(TriggerId id, int i) override;
  CWndArea* R2L_GetWndArea(TriggerId id, Gdiplus::RectF* rect, float scale, int i) override;
  Gdiplus::RectF* R2L_GetViewArea(TriggerId id, int i) override;

  Window* GetWindow() const { return m_window; }
  bool IsShown() const { return m_visible; }

 private:
  // The window's handler and the host of control windows over it.
  class CViewWindow : public IWindowHandler, public ISchematicControlParent {
   public:
    explicit CViewWindow(CInstViewWindow* owner) : m_owner(owner) {}
    bool OnMessage(Window& window, const Message& message, LRESULT* result) override;
    void OnPaint(Window& window, Gdiplus::Graphics& graphics, const CRect& dirty) override;
    unsigned TrackPopupMenu(CPoint clientPoint, const Menu& menu) override;
    Window* GetWnd() override;

   private:
    CInstViewWindow* m_owner;
  };

  void Apply(TriggerId id);
  void SendMouse(int kind, CPoint client, float wheel = 0.0f, const std::vector<std::string>* files = nullptr);
  void OnFileDrag(WPARAM step, CPoint client, const std::vector<std::string>& files);
  void ShowCursorAt(CPoint client);
  void OnShown(bool shown);

  bool m_visible = false;
  Gdiplus::RectF m_viewArea;
  CViewWindow m_handler{this};
  Window* m_window = nullptr;
  CSchematicControlArea m_area{this};
  CLink* m_captureLink = nullptr;
};
