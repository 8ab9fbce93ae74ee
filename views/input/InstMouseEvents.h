#pragma once
// Mouse event components: the mouse area passes the events that fall inside its Area on to its
// Mouse output and answers hit queries with a tooltip; the capture component turns drag moves and
// the capture end behind it into plain moves and a plain left-up; the one-event components turn
// the events of one kind into coordinates and a trigger; the mouse-over component reports whether
// the pointer is inside an Area; the wheel component reports wheel notches.
#include "engine/core/GuiMouseEvent.h"
#include "engine/component/Inst.h"

// 65 CInstMouseArea
namespace MouseAreaPins {
namespace In { enum : int { kView, kArea, kTooltip }; }
namespace Out { enum : int { kMouse }; }
}  // namespace MouseAreaPins

// 426 CInstMouseCapture
namespace MouseCapturePins {
namespace In { enum : int { kMouse, kCapture, kRelease }; }
namespace Out { enum : int { kMouse }; }
}  // namespace MouseCapturePins

// 89, 213, 209, 333, 334, 335 (click components) and 222 CInstMouseMove (no trigger output)
namespace MouseClickPins {
namespace In { enum : int { kMouse }; }
namespace Out { enum : int { kX, kY, kTrigger }; }
}  // namespace MouseClickPins

// 225 (View input) and 499 (Mouse input) CInstMouseOver
namespace MouseOverPins {
namespace In { enum : int { kMouse, kArea }; }
namespace Out { enum : int { kOver }; }
}  // namespace MouseOverPins

// 1111 CInstMouseWheel
namespace MouseWheelPins {
namespace In { enum : int { kMouse }; }
namespace Out { enum : int { kWheel }; }
}  // namespace MouseWheelPins

namespace mouseinput {

// Half-open test for events: left and top edges inside, right and bottom outside.
bool Inside(const Gdiplus::RectF& area, float x, float y);
// Makes the component the engine's capture holder, appends it to the capture list and sends the
// capture request up its input 0.
void TakeMouse(CInst* inst);
// Clears the capture holder, takes the component off the capture list and sends the release up
// its input 0.
void GiveBackMouse(CInst* inst);
// Fires an output with a fresh trigger id (nothing for a missing output).
void Fire(CInst* inst, int output);
void Fire(CInst* inst, int output, TriggerId id);
// A float as a 32-bit int, truncated toward zero, saturated at the int range; NaN gives 0.
int32_t TruncateToInt(float value);

}  // namespace mouseinput

class CInstMouseArea : public CInst {
 public:
  CInstMouseArea(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  void R2L_CaptureMouse(TriggerId id, CLink* link, int i) override;
  int32_t R2L_ReleaseMouse(TriggerId id, int i) override;
  CMousePositionInfo* L2R_GetMousePositionInfo(TriggerId id, Gdiplus::PointF point, int i) override;
  void L2R_TriggerId3(TriggerId id, CGuiMouseEvent* event, int i) override;

 private:
  GuiHitInfo m_hit;
};

class CInstMouseCapture : public CInst {
 public:
  CInstMouseCapture(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  void L2R_TriggerId(TriggerId id, int i) override;
  void L2R_TriggerId3(TriggerId id, CGuiMouseEvent* event, int i) override;
  bool IsCapturing() const { return m_capturing != 0; }

 private:
  TriggerId m_lastId = -1;
  uint8_t m_capturing = 0;
};

// A component that stores the position of events of its kinds and fires its outputs.
class CInstMouseOneEvent : public CInst {
 public:
  CInstMouseOneEvent(int typeId, CSynth* synth, CInstCustom* parent, int x, int y, int kindA, int kindB,
                     int nameId, int helpId, bool takesEvent);
  CString GetTypeName() override;
  CString GetTypeHelp() override;
  float R2L_GetFloat(TriggerId id, int i) override;
  void L2R_TriggerId3(TriggerId id, CGuiMouseEvent* event, int i) override;

 protected:
  float m_x = 0.0f;
  float m_y = 0.0f;

 private:
  int m_kindA, m_kindB;
  int m_nameId, m_helpId;
  bool m_takesEvent;
};

class CInstMouseLDown : public CInstMouseOneEvent {
 public:
  CInstMouseLDown(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
};
class CInstMouseLUp : public CInstMouseOneEvent {
 public:
  CInstMouseLUp(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
};
class CInstMouseRDown : public CInstMouseOneEvent {
 public:
  CInstMouseRDown(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
};
class CInstMouseRUp : public CInstMouseOneEvent {
 public:
  CInstMouseRUp(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
};
class CInstMouseLDoubleClick : public CInstMouseOneEvent {
 public:
  CInstMouseLDoubleClick(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
};
class CInstMouseRDoubleClick : public CInstMouseOneEvent {
 public:
  CInstMouseRDoubleClick(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
};
class CInstMouseMove : public CInstMouseOneEvent {
 public:
  CInstMouseMove(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  int32_t R2L_GetInt(TriggerId id, int i) override;
};

class CInstMouseOver : public CInst {
 public:
  CInstMouseOver(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  bool R2L_GetBoolean(TriggerId id, int i) override;
  void L2R_TriggerId3(TriggerId id, CGuiMouseEvent* event, int i) override;

 private:
  uint8_t m_over = 0;
};

class CInstMouseWheel : public CInst {
 public:
  CInstMouseWheel(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  int32_t R2L_GetInt(TriggerId id, int i) override;
  float R2L_GetFloat(TriggerId id, int i) override;
  void L2R_TriggerId3(TriggerId id, CGuiMouseEvent* event, int i) override;

 private:
  float m_wheel = 0.0f;
};
