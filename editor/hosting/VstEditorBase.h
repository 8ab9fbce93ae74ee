#pragma once
// The part of a plug-in's editor that owns the schematic window showing the root module's front
// panel. The window is made once and then moves between the host's editor window (open, shown)
// and the screen (closed, hidden).
#include <cstdint>
#include <memory>

class CInstCustom;
class CSchematicWnd;
class CSynth;

class CVstEditorBase {
 public:
  // engine: the plug-in's engine; root: its root module (a child of the engine's top module),
  // whose front panel shows.
  CVstEditorBase(CSynth* engine, CInstCustom* root);
  virtual ~CVstEditorBase();
  CVstEditorBase(const CVstEditorBase&) = delete;
  CVstEditorBase& operator=(const CVstEditorBase&) = delete;

  // The front panel's area times the editor zoom, truncated (0, 0 without a front panel).
  void GetSize(int* width, int* height) const;
  // Shows the window as a visible child of the parent (a window of the window system; 0: the
  // screen) at 0, 0. False, the window left hidden, when the parent is no window.
  bool Open(uintptr_t parent);
  // Hides the window and takes it out of its parent; its timers rest until the next open.
  void Close();
  // The window made hidden and without a parent, its first drawing left to the first open or
  // paint.
  void MakeHidden();
  // The engine goes: the window lets go of it first (timers stopped, the engine's pointers to it
  // cleared); the editor shows nothing after.
  void DetachEngine();

  CSchematicWnd* GetSchematicWindow() const { return m_pWnd.get(); }

 private:
  // The window made, or made again, in the parent (0: the screen); the engine told the editor is
  // open and the repaint timer restarted. False when the parent is no window.
  bool Place(uintptr_t parent);
  // Hidden, out of its parent, the engine told the editor is closed.
  void Hide();

  std::unique_ptr<CSchematicWnd> m_pWnd;
  // Drawn since it was made: set by the first open.
  bool m_drawn = false;
  CInstCustom* m_pRootModule;
  CSynth* m_pSynth;
};
