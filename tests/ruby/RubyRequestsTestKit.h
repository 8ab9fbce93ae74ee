#pragma once
// What the GUI-request, Kernel and snippet tests of the Ruby component share: a schematic window
// that hosts controls in a headless window, tracks menus through the menu service and keeps the
// code-edit notices sent to it; a View source that answers window areas over that window; and a
// menu recorder that keeps each menu tree with its check marks and greyed items.
#include <memory>
#include <string>
#include <vector>

#include "codeedit/text/MultiLineStateData.h"
#include "engine/component/Inst.h"
#include "engine/component/ConnectorOut.h"
#include "engine/moduletypes/SchematicControlArea.h"
#include "engine/moduletypes/SchematicControlParent.h"
#include "engine/moduletypes/SchematicWindow.h"
#include "platform/ui/menus/Menu.h"
#include "platform/ui/window/Window.h"
#include "views/text/InstMultiLineEdit.h"

namespace rubyrequests {

class CFakeSchematicWindow : public ISchematicWindow, public ISchematicControlParent, public IWindowHandler {
 public:
  struct Notice {
    unsigned id;
    int flag;
    CInst* component;
    std::string before, after;
  };
  ~CFakeSchematicWindow() override {
    if (m_window && Window::IsWindow(m_window)) m_window->Destroy();
  }
  ISchematicControlParent* GetControlParent() override { return this; }
  CRect GetClientRect() override { return CRect(0, 0, 400, 300); }
  void RedrawRect(const CRect&) override {}
  void RepaintView() override { ++repaints; }

  unsigned TrackPopupMenu(CPoint clientPoint, const Menu& menu) override {
    menuPoints.push_back(clientPoint);
    return ::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, clientPoint, nullptr);
  }
  Window* GetWnd() override {
    if (!m_window) {
      WindowCreateParams p;
      p.rect = CRect(0, 0, 400, 300);
      p.id = 7;
      m_window = Window::Create(p, static_cast<IWindowHandler*>(this));
    }
    return m_window;
  }
  bool OnMessage(Window&, const Message& message, LRESULT* result) override {
    if (message.message != WM_NOTIFY) return false;
    const auto* record = reinterpret_cast<const SCodeEditNotify*>(message.lParam);
    notices.push_back({static_cast<unsigned>(message.wParam), record->flag, record->component,
                       record->before ? record->before->text.GetString() : "",
                       record->after ? record->after->text.GetString() : ""});
    *result = 0;  // the sender frees the two states
    return true;
  }

  int repaints = 0;
  std::vector<CPoint> menuPoints;
  std::vector<Notice> notices;

 private:
  Window* m_window = nullptr;
};

// A View output whose window area is the view rectangle at 8 pixels per unit plus (3.4, 5.6) in
// the fake schematic window.
class CWindowAreaSource : public CInst {
 public:
  CWindowAreaSource(CInstCustom* parent, CFakeSchematicWindow* window) : CInst(0, parent->GetSynth(), parent, 0, 0), m_area(this) {
    m_area.SetParent(window);
    m_area.SetScale(8.0f);
    auto* out = new CConnectorOut(this, 0, 4, 1);
    out->SetDataType(7);  // View
    Outputs().push_back(out);
  }
  bool TriggerOnLinkChange(int) override { return false; }
  CWndArea* R2L_GetWndArea(TriggerId, Gdiplus::RectF* rect, float scale, int) override {
    asked.push_back(*rect);
    scales.push_back(scale);
    if (!answer) return nullptr;
    m_area.SetRect(Gdiplus::RectF(rect->X * 8 + 3.4f, rect->Y * 8 + 5.6f, rect->Width * 8, rect->Height * 8));
    return &m_area;
  }
  bool answer = true;
  std::vector<Gdiplus::RectF> asked;
  std::vector<float> scales;

 private:
  CSchematicControlArea m_area;
};

// A menu tree as text: items of a level in brackets, "-" for separators, ids after '#', "*" after a
// checked item, "~" after a greyed one.
inline std::string DescribeMenu(const Menu& menu) {
  std::string out = "[";
  bool first = true;
  for (const Menu::Item& item : menu.Items()) {
    if (!first) out += ' ';
    first = false;
    if (item.flags & MF_SEPARATOR) {
      out += "-";
    } else if (item.popup) {
      out += item.text + DescribeMenu(*item.popup);
    } else {
      out += item.text + (item.id ? "#" + std::to_string(item.id) : std::string()) +
             (item.flags & MF_CHECKED ? "*" : "") + (item.flags & MF_GRAYED ? "~" : "");
    }
  }
  return out + "]";
}

class CMenuTreeRecorder : public MenuRecorder {
 public:
  UINT Track(const Menu& menu, CPoint screen, HWND owner) override {
    trees.push_back(DescribeMenu(menu));
    return MenuRecorder::Track(menu, screen, owner);
  }
  std::vector<std::string> trees;
};

}  // namespace rubyrequests
