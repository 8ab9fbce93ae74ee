#pragma once
// The Ruby component on front panels: the panel's draw call, mouse events, hit queries and view
// size notices arrive through its View inputs and become calls of the script's draw and mouse
// methods; every view-chain operation also passes on to the components behind its View outputs.
// Everything but RunDraw runs on the GUI thread; RunDraw runs on the Ruby thread.
#include <cstdint>
#include <mutex>

#include "engine/core/GuiMouseEvent.h"
#include "engine/core/ProtocolTypes.h"
#include "platform/base/Geometry.h"
#include "platform/mfc/CString.h"

namespace Gdiplus { class Graphics; }
class CInstRubyEdit;
class CGuiItemList;

// The cursor kind of a name that mouseCursor answers (any case); 0 for a name not in the table.
int32_t RubyCursorKindFromName(const CString& name);

class CRubyPanelEvents {
 public:
  explicit CRubyPanelEvents(CInstRubyEdit* inst) : m_inst(inst) {}

  // L2R_TriggerId4: the script draws, then every View output gets the call unchanged.
  void Draw(int32_t stamp, Gdiplus::Graphics* g, float x, float y, float scale, int input, const Gdiplus::RectF* clip);
  // L2R_TriggerId3: the View outputs first, then the script's method for the event.
  void MouseEvent(TriggerId id, CGuiMouseEvent* event, int input);
  // L2R_GetMousePositionInfo: the View outputs from the last, then isInMousePoint.
  CMousePositionInfo* PositionInfo(TriggerId id, Gdiplus::PointF point, int input);
  // L2R_ViewAreaChanged: viewSize, then the View outputs.
  void ViewAreaChanged(TriggerId id, int input);
  void PassGuiItems(TriggerId id, CGuiItemList* items);
  void PassWirelessOuts(TriggerId id, WirelessOutList* list);

  // Ruby thread: the draw item's routine. Calls the script's draw with a View over a copy of the
  // draw context; the View's graphics is cleared when draw returns.
  void RunDraw(int input, const CString& name);

  bool IsDragOverActive() const { return m_dragOver; }

 private:
  struct SDrawContext {
    Gdiplus::Graphics* graphics = nullptr;
    float scale = 8.0f;
    Gdiplus::RectF view;  // origin x, y in pixels; width, height in grid units
  };

  // Calls a script method with the usual answer rule: true for an Int 1 or a Boolean true.
  bool CallAnswering(const char* name, const std::vector<struct SRubyValueRecord>& args);
  void FilesEvent(TriggerId id, CGuiMouseEvent* event, int input);
  void CheckEnterLeave(TriggerId id, CGuiMouseEvent* event, int input);
  // The view area of View input i for a trigger id; false when there is none.
  bool InputViewArea(TriggerId id, int input, Gdiplus::RectF& area);

  CInstRubyEdit* m_inst;
  // Written by the GUI thread around a draw, read by the Ruby thread in RunDraw; the mutex keeps a
  // late-running draw item from taking graphics that its poster has already given back.
  std::mutex m_drawMutex;
  SDrawContext m_draw;
  bool m_dragOver = false;
  bool m_mouseInside = false;
};
