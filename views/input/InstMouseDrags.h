#pragma once
// Mouse drag components: they take the mouse at a left-down behind a Mouse input so that the
// panel routes the drag moves and the capture end to them. The plain drag reports the pointer
// position, the absolute drag the position without output of its own state; the accumulating
// drags move one or two values by a scale per grid unit of travel, clamped to a range, and may
// hide the pointer and bring it back to its start at the edges of the monitor's work area so that
// a drag never runs out of screen.
#include "engine/core/GuiMouseEvent.h"
#include "engine/component/Inst.h"
#include "platform/base/Geometry.h"

// 55 CInstMouseDrag
namespace MouseDragPins {
namespace In { enum : int { kMouse, kCursorMode }; }
namespace Out { enum : int { kX, kY, kDragging, kTrigger }; }
}  // namespace MouseDragPins

// 102 CInstMouseDragAbs
namespace MouseDragAbsPins {
namespace In { enum : int { kMouse }; }
namespace Out { enum : int { kX, kY }; }
}  // namespace MouseDragAbsPins

// 110 CInstMouseDragAcuX, 108 CInstMouseDragAcuY
namespace MouseDragAcuPins {
namespace In { enum : int { kMouse, kMinimum, kMaximum, kScale, kSetValue, kCursorMode }; }
namespace Out { enum : int { kValue, kBeforeMove, kAfterMove, kEnded, kDragging }; }
}  // namespace MouseDragAcuPins

// 111 CInstMouseDragAcuXY
namespace MouseDragAcuXYPins {
namespace In {
enum : int { kMouse, kMinimumX, kMaximumX, kScaleX, kSetX, kMinimumY, kMaximumY, kScaleY, kSetY, kCursorMode };
}
namespace Out { enum : int { kValueX, kValueY, kBeforeMove, kAfterMove, kEnded, kDragging }; }
}  // namespace MouseDragAcuXYPins

// The pointer handling the capturing drags share: hide at the start, show again at the end.
class CDragCursor {
 public:
  // Saves the pointer position, reads the cursor mode and hides the pointer unless it is 0.
  void Hide(CInst* inst, int modeInput);
  // Shows the pointer unless the mode was 0, and with mode 1 puts it back where the drag began.
  void Unhide();
  int Mode() const { return m_mode; }
  // Mode 1: when the pointer reached an edge of the work area, puts it back and answers true.
  bool RecentreAtEdge(const CRect& workArea, bool horizontal, bool vertical);

 private:
  CPoint m_saved;
  int m_mode = 0;
};

class CInstMouseDrag : public CInst {
 public:
  CInstMouseDrag(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  bool R2L_GetBoolean(TriggerId id, int i) override;
  int32_t R2L_GetInt(TriggerId id, int i) override;
  float R2L_GetFloat(TriggerId id, int i) override;
  void L2R_TriggerId3(TriggerId id, CGuiMouseEvent* event, int i) override;

 private:
  CDragCursor m_cursor;
  float m_x = 0.0f, m_y = 0.0f;
  uint8_t m_dragging = 0;
};

// Takes the mouse at its left-down like the plain drag, so that drag moves reach it.
class CInstMouseDragAbs : public CInst {
 public:
  CInstMouseDragAbs(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  int32_t R2L_GetInt(TriggerId id, int i) override;
  float R2L_GetFloat(TriggerId id, int i) override;
  void L2R_TriggerId3(TriggerId id, CGuiMouseEvent* event, int i) override;

 private:
  uint8_t m_active = 0;
  float m_x = 0.0f, m_y = 0.0f;
};

// One accumulated value along x (type 110) or y (type 108).
class CInstMouseDragAcu : public CInst {
 public:
  CInstMouseDragAcu(int typeId, CSynth* synth, CInstCustom* parent, int x, int y, bool vertical);
  CString GetTypeName() override;
  CString GetTypeHelp() override;
  void LoadState(CArchive& ar, int version) override;
  void SaveState(CArchive& ar) override;
  bool R2L_GetBoolean(TriggerId id, int i) override;
  int32_t R2L_GetInt(TriggerId id, int i) override;
  float R2L_GetFloat(TriggerId id, int i) override;
  void L2R_TriggerId(TriggerId id, int i) override;
  void L2R_TriggerId3(TriggerId id, CGuiMouseEvent* event, int i) override;
  float GetValue() const { return m_value; }

 private:
  float Along(const CGuiMouseEvent& event) const { return m_vertical ? event.position.Y : event.position.X; }

  bool m_vertical;
  CDragCursor m_cursor;
  float m_startValue = 0.0f;
  float m_value = 0.0f;
  float m_startPosition = 0.0f;
  float m_scale = 0.0f;
  TriggerId m_lastId = -1;
  uint8_t m_dragging = 0;
  CRect m_workArea;
};

class CInstMouseDragAcuX : public CInstMouseDragAcu {
 public:
  CInstMouseDragAcuX(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
};
class CInstMouseDragAcuY : public CInstMouseDragAcu {
 public:
  CInstMouseDragAcuY(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
};

class CInstMouseDragAcuXY : public CInst {
 public:
  CInstMouseDragAcuXY(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  void LoadState(CArchive& ar, int version) override;
  void SaveState(CArchive& ar) override;
  bool R2L_GetBoolean(TriggerId id, int i) override;
  int32_t R2L_GetInt(TriggerId id, int i) override;
  float R2L_GetFloat(TriggerId id, int i) override;
  void L2R_TriggerId(TriggerId id, int i) override;
  void L2R_TriggerId3(TriggerId id, CGuiMouseEvent* event, int i) override;

 private:
  CDragCursor m_cursor;
  float m_startValueX = 0.0f, m_startValueY = 0.0f;
  float m_valueX = 0.0f, m_valueY = 0.0f;
  float m_startX = 0.0f, m_startY = 0.0f;
  float m_scaleX = 0.0f, m_scaleY = 0.0f;
  TriggerId m_lastIdX = -1, m_lastIdY = -1;
  uint8_t m_dragging = 0;
  CRect m_workArea;
};
