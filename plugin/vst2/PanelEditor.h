#pragma once
// The front-panel editor of an exported plug-in: a window of the window layer that shows the root
// module's front panel at the editor zoom, as a child of the host's window when the host passes
// one (else a top-level window of its own). It is the engine's schematic window while it is open:
// it runs the GUI events and queued redraws every 10 ms and the idle tasks every 20 ms, paints the
// panel's View chain with the panel's grid origin at pixel (0, 0), passes the mouse on and shows
// the cursor of the item under the mouse.
#include <memory>

#include "engine/moduletypes/SchematicControlParent.h"
#include "engine/moduletypes/SchematicWindow.h"
#include "platform/ui/Window.h"
#include "platform/vst2/AEffEditor.h"
#include "theme/OffscreenBuffer.h"

struct FileDragInfo;
class CSynth;
class CInstCustom;
class CInstModuleGui;
class CConnectorOut;
class CVst2Synth;
class IVst2Engine;

class CPanelEditor : public AEffEditor, public ISchematicWindow, public ISchematicControlParent, public IWindowHandler {
 public:
  static constexpr UINT_PTR kEventTimer = 101;  // GUI events and redraws, 10 ms
  static constexpr UINT_PTR kIdleTimer = 100;   // idle tasks, 20 ms

  // module: the plug-in's root module, whose front panel the editor shows.
  CPanelEditor(AudioEffect* effect, CSynth* engine, CInstCustom* module);
  ~CPanelEditor() override;

  // AEffEditor
  bool getRect(ERect** rect) override;
  bool open(void* ptr) override;
  void close() override;
  bool isOpen() override { return m_window != nullptr; }
  void idle() override;

  // ISchematicWindow
  // The editor's window hosts the pop-up windows and menus of the panel's controls.
  ISchematicControlParent* GetControlParent() override { return this; }
  CRect GetClientRect() override;
  void RedrawRect(const CRect& rect) override;
  bool IsVisible() override;
  void RepaintView() override;
  void RepaintInstance(CInst* inst) override;
  void RepaintInstanceRect(CInst* inst, const CRect& rect) override;
  void CaptureMouse() override;
  void TakeFocus() override;
  CInstModuleGui* GetPanelShownAlone(float* zoom) override;

  // ISchematicControlParent
  unsigned TrackPopupMenu(CPoint clientPoint, const Menu& menu) override;
  Window* GetWnd() override { return m_window; }

  // IWindowHandler
  bool OnMessage(Window& window, const Message& message, LRESULT* result) override;
  void OnPaint(Window& window, Gdiplus::Graphics& graphics, const CRect& dirty) override;

  Window* GetWindow() const { return m_window; }
  // Pixels per grid unit: the editor zoom (the engine's top module's zoom).
  float GetZoom() const;
  // Draws the panel into g: background, then the panel's View chain (clip: pixels of g; null: all).
  void Render(Gdiplus::Graphics* g, const CRect* clip);
  // Drops the cached picture so that the next paint renders the panel again.
  void Invalidate();

 private:
  CInstModuleGui* Panel() const;
  // wheelDelta: WM_MOUSEWHEEL's delta (120 a notch), else 0.
  void OnMouse(UINT message, int x, int y, int wheelDelta);
  // One event of a press down the panel's chain.
  void SendPanelEvent(CInstModuleGui* panel, CConnectorOut* out, int32_t kind, int x, int y);
  // The pointer left the window: a move at the pointer, then a move far outside every item, so
  // that whatever tracks the pointer over the panel sees it go.
  void OnMouseLeave();
  // Files dragged from the desktop: kinds 11 (over), 12 (left) and 13 (dropped, then 12).
  void OnFileDrag(WPARAM step, const FileDragInfo& info);
  void ShowCursorOfItemAt(CInstModuleGui* panel, int x, int y);

  CSynth* m_engine;
  CInstCustom* m_module;
  Window* m_window = nullptr;
  ERect m_rect{};
  COffscreenBuffer m_buffer;
  bool m_pictureValid = false;
  bool m_trackingLeave = false;  // a leave notification has been asked for
};

// The editor factory of the plug-in instance: a panel editor when the engine runs a schematic.
AEffEditor* MakePanelEditor(CVst2Synth* synth, IVst2Engine* engine);
