#pragma once
// Window controls: zoom, full screen, quit and leaving focus mode act on the application window
// that shows the schematic, through the hosting application's IAppHost or, in the editing
// application, notifications to its main window. In the plug-in without a host interface they
// do nothing. Also the superseded front-panel and properties-panel components (types 16 and 400),
// kept so that older schematics load: a panel with two Float inputs that move it inside its
// parent view and two Float outputs that report the size of its view.
#include "engine/component/Inst.h"
#include "engine/modules/InstModuleGui.h"
#include "engine/moduletypes/EditorMainWindow.h"
#include "platform/ui/window/WindowMessages.h"

// 557 CInstExeZoom
namespace ExeZoomPins {
namespace In { enum : int { kLevel, kTrigger }; }
}  // namespace ExeZoomPins

// 485 CInstFullScreen, 558 CInstQuitExe, 1067 CInstFocusMode
namespace WindowActionPins {
namespace In { enum : int { kTrigger }; }
}  // namespace WindowActionPins

// 16 (front panel) and 400 (properties panel) CInstModuleGuiSupersed
namespace PanelSupersedPins {
namespace In { enum : int { kView, kOffsetX, kOffsetY, kFirstBoolean, kSecondBoolean }; }
namespace Out { enum : int { kView, kViewWidth, kViewHeight }; }
}  // namespace PanelSupersedPins

class CInstExeZoom : public CInst {
 public:
  CInstExeZoom(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstExeZoom() override;
  void L2R_TriggerId(TriggerId id, int i) override;
  // Levels 0 to 6 give 0.25 to 2.0; any other level 0.
  static float FactorOfLevel(int level);
};

class CInstFullScreen : public CInst {
 public:
  CInstFullScreen(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstFullScreen() override;
  void L2R_TriggerId(TriggerId id, int i) override;
};

class CInstQuitExe : public CInst {
 public:
  CInstQuitExe(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstQuitExe() override;
  void L2R_TriggerId(TriggerId id, int i) override;
};

class CInstFocusMode : public CInst {
 public:
  CInstFocusMode(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstFocusMode() override;
  bool TriggerOnLinkChange(int i) override;
  void L2R_TriggerId(TriggerId id, int i) override;
};

class CInstModuleGuiSupersed : public CInstModuleGui {
 public:
  CInstModuleGuiSupersed(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstModuleGuiSupersed() override;
  float R2L_GetFloat(TriggerId id, int i) override;
  void L2R_TriggerId(TriggerId id, int i) override;
  bool IsPropertiesPanel() override;
  bool PassesMouseMoves() override;
  bool HasFrame() override;
  void ResizePanel(const Gdiplus::RectF& rect, bool notify) override;
  void UpdatePanelArea() override;

 private:
  bool IsOldPropertiesPanel() const { return m_oldTypeId == 400; }
  void AnnounceViewSize();
  int m_oldTypeId;
};
